#pragma once
// The application object: builds the one AppModel, registers the global
// hotkey, puts the mark in the tray with the popover behind it, and runs the
// launch tasks once when the mark is first shown. The process lives on with
// no window open; only Quit ends it.

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <memory>
#include <optional>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Platform/FileOperations.h"
#include "Parvelle/Platform/FileRevealing.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Platform/ProcessLauncher.h"
#include "Parvelle/Platform/Trash.h"
#include "Parvelle/Platform/TrayPresence.h"

class QMenu;
class QSystemTrayIcon;

namespace Parvelle {

class MenuBarLabel;
class PopoverController;
class SingleInstance;
class VoiceWindowController;
class SettingsWindow;
class TrayIcon;

// Runs the launch tasks the first time the tray mark is shown; later showings
// only refresh its model reference. Closing the last window never ends the process.
class AppDelegate {
public:
    void attach(AppModel* model);
    bool shouldTerminateAfterLastWindowClosed() const { return false; }
    bool didRunLaunchTasks() const { return m_didRunLaunchTasks; }
    AppModel* model() const { return m_model; }

    std::function<void(AppModel&)> launchTasks;

private:
    QPointer<AppModel> m_model;
    bool m_didRunLaunchTasks = false;
};

class ParvelleApp : public QObject {
    Q_OBJECT
public:
    // What the app runs on; production() gives the real desktop, tests hand in fakes.
    struct Platform {
        std::unique_ptr<QSettings> settings;  // holds the preferences and the stored shortcut
        std::unique_ptr<PreferencesStore> preferencesStore;
        std::shared_ptr<const TextCleaning> cleaner;
        std::unique_ptr<AccessibilityService> accessibility;
        std::unique_ptr<Pasteboard> pasteboard;
        std::unique_ptr<KeySynthesizing> keys;
        std::unique_ptr<FrontmostApplicationProviding> frontmost;
        std::unique_ptr<ScreenLockQuerying> screenLock;
        std::unique_ptr<LoginItemService> loginItem;
        // The continue notices under the tray icon; none: no notices.
        std::shared_ptr<ContinueNoticePresenting> continueNoticePresenter;
        HotkeyGrabbing* grabber = nullptr;  // handed to the shortcut component, which owns it
        // Started by an earlier copy on its way out (after the move): how long
        // a hotkey that another client holds is tried again before it is
        // reported as taken. 0: reported at once.
        int earlierCopyPatienceMs = 0;
        // "Show in Files"; none: the desktop's file manager.
        std::unique_ptr<FileRevealing> fileRevealer;
        // Whether the desktop has a tray, watched for the session; none: the desktop's own.
        std::unique_ptr<TrayPresence> tray;
        // How long a tray may be gone before the app falls back to window mode.
        int trayLossGraceMs = 1500;
        // The move into ~/Applications works through these; without all three it is never offered.
        std::unique_ptr<FileOperations> files;
        std::unique_ptr<Trash> trash;
        std::unique_ptr<ProcessLauncher> launcher;
        // This copy's claim as the one running copy, handed to the new copy on a move.
        SingleInstance* instance = nullptr;
        // The voice feature's model server client and this machine's memory;
        // none: the application model's defaults.
        std::shared_ptr<VoiceRuntime::OllamaClient> voiceClient;
        std::optional<std::uint64_t> physicalMemory;

        static std::unique_ptr<Platform> production();
    };

    explicit ParvelleApp(std::unique_ptr<Platform> platform, QObject* parent = nullptr);
    ~ParvelleApp() override;

    // Shows the tray mark (or, without a tray, the popover as a window) and
    // attaches the delegate, which runs the launch tasks once.
    void start();
    // Another launch asked for the popover: under the tray icon, or as a window.
    void showPopover();
    // Ends the process (the popover's Quit).
    void quit();

    AppModel& model() { return *m_model; }
    AppDelegate& delegate() { return m_delegate; }
    GlobalShortcuts& shortcuts() { return *m_shortcuts; }
    PopoverController& popover() { return *m_popover; }
    // The Voice window's owner (the window itself is built when first opened).
    VoiceWindowController& voiceWindow() { return *m_voiceWindow; }
    // The settings window's owner; the window is built when first opened.
    SettingsWindow& settingsWindow() { return *m_settingsWindow; }
    MenuBarLabel* label() const { return m_label; }
    // The tray's context menu: Open, Settings, Clean on copy, Launch at login, Quit.
    QMenu* menu() const { return m_menu; }
    // The icon in the tray; null until a tray first came.
    QSystemTrayIcon* tray() const;
    bool hasTray() const { return m_hasTray; }
    // Why the hotkey could not be grabbed, as the status line says it; empty when it was.
    QString hotkeyError() const { return m_model->hotkeyProblem().value_or(QString()); }

private:
    void buildMenu();
    std::optional<RelocationCoordinator::Environment> relocationEnvironment();
    // Hands the state of the hotkey's grab to the model's status line.
    void reportHotkeyRegistration();
    // A tray came (the mark goes into it, the window gives way) or went for good (window mode).
    void followTray(bool present);

    std::unique_ptr<Platform> m_platform;
    AppDelegate m_delegate;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<PopoverController> m_popover;
    std::unique_ptr<VoiceWindowController> m_voiceWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    TrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    MenuBarLabel* m_label = nullptr;
    bool m_hasTray = false;
};

}  // namespace Parvelle
