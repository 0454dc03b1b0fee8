#include "Parvelle/App/ParvelleApp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>

#include "Parvelle/App/MenuBarLabel.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/App/SingleInstance.h"
#include "Parvelle/App/TrayIcon.h"
#include "Parvelle/Install/Relaunch.h"
#include "Parvelle/Preferences/AppPaths.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Settings/SettingsView.h"
#include "Parvelle/Platform/FileRevealing.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceServerAddress.h"
#include "VoiceRuntime/OllamaClient.h"
#include "Parvelle/Voice/VoiceWindowController.h"

namespace Parvelle {

void AppDelegate::attach(AppModel* model) {
    m_model = model;
    if (m_didRunLaunchTasks || !model) return;
    m_didRunLaunchTasks = true;
    if (launchTasks) launchTasks(*model);
}

std::unique_ptr<ParvelleApp::Platform> ParvelleApp::Platform::production() {
    auto platform = std::make_unique<Platform>();
    platform->settings = std::make_unique<QSettings>(QStringLiteral("Parvelle"), QStringLiteral("Parvelle"));
    platform->preferencesStore = std::make_unique<PreferencesStore>(
        platform->settings.get(), AppPaths::preferencesPath());
    platform->cleaner = TextCleanerFactory::live();
    platform->accessibility = std::make_unique<AccessibilityService>();
    platform->pasteboard = std::make_unique<ClipboardPasteboard>(QGuiApplication::clipboard());
    platform->keys = std::make_unique<SystemKeySynthesizer>();
    platform->frontmost = std::make_unique<X11FrontmostApplication>();
    platform->screenLock = std::make_unique<ScreenLock>();
    platform->loginItem = std::make_unique<XdgAutostartLoginItem>();
    platform->continueNoticePresenter = std::make_shared<ContinueNoticePanel>();
    platform->grabber = new X11HotkeyGrabber;
    if (QCoreApplication::arguments().contains(Relaunch::argument))
        platform->earlierCopyPatienceMs = Relaunch::earlierCopyPatienceMs;
    platform->files = std::make_unique<LocalFileOperations>();
    platform->trash = std::make_unique<FreedesktopTrash>();
    platform->launcher = std::make_unique<SystemProcessLauncher>();
    platform->voiceClient =
        std::make_shared<VoiceRuntime::OllamaClient>(VoiceServerAddress::fromEnvironment(), 600.0);
    platform->fileRevealer = std::make_unique<FileManagerRevealer>();
    return platform;
}

ParvelleApp::ParvelleApp(std::unique_ptr<Platform> platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)) {
    // The tray mark stays when every window is closed.
    QApplication::setQuitOnLastWindowClosed(m_delegate.shouldTerminateAfterLastWindowClosed());

    AppModel::Services services;
    services.preferencesStore = m_platform->preferencesStore.get();
    services.cleaner = m_platform->cleaner;
    services.accessibility = m_platform->accessibility.get();
    services.pasteboard = m_platform->pasteboard.get();
    services.keys = m_platform->keys.get();
    services.frontmost = m_platform->frontmost.get();
    services.screenLock = m_platform->screenLock.get();
    services.loginItem = m_platform->loginItem.get();
    services.continueNoticePresenter = m_platform->continueNoticePresenter;
    services.relocation = relocationEnvironment();
    services.updater = ParvelleUpdater::release(m_platform->settings.get());
    services.voiceClient = m_platform->voiceClient;
    services.physicalMemory = m_platform->physicalMemory;
    services.fileRevealer = m_platform->fileRevealer.get();
    m_model = std::make_unique<AppModel>(std::move(services));

    HotkeyGrabbing* grabber = m_platform->grabber ? m_platform->grabber : new FakeHotkeyGrabber;
    m_platform->grabber = nullptr;
    m_shortcuts = std::make_unique<GlobalShortcuts>(grabber, m_platform->settings.get());
    m_popover = std::make_unique<PopoverController>(*m_model, m_shortcuts.get());
    connect(m_popover.get(), &PopoverController::quitRequested, this, &ParvelleApp::quit);
    m_voiceWindow = std::make_unique<VoiceWindowController>(VoiceWindowController::environmentOf(*m_model));
    m_model->setVoiceWindow(m_voiceWindow.get());
    m_settingsWindow = std::make_unique<SettingsWindow>(*m_model, m_shortcuts.get());
    connect(m_popover.get(), &PopoverController::settingsRequested, m_settingsWindow.get(), &SettingsWindow::open);

    m_delegate.launchTasks = [this](AppModel& model) {
        // Without a feed in the build this does nothing and says so (false).
        model.updater().start();
        // The offer to move comes before onboarding; onboarding waits for its
        // decline (relocationDeclined) and follows at once when no offer is due.
        const bool offered = model.offerRelocationIfNeeded();
        // Without a tray there is nothing to click, so the popover opens as a window.
        if (!m_hasTray) m_popover->showWindow();
        // An unfinished setup opens onboarding at its saved step.
        if (!offered) model.showOnboardingIfNeeded();
    };
    connect(m_model.get(), &AppModel::relocationDeclined, m_model.get(), &AppModel::showOnboardingIfNeeded);
    m_model->onboardingWindow().setShortcuts(m_shortcuts.get());

    // The hotkey is registered last, once the model exists. The handler does
    // nothing when the model is gone.
    // A refused grab (another program holds the keys) is said in the status line.
    QPointer<AppModel> weak(m_model.get());
    connect(m_shortcuts.get(), &GlobalShortcuts::registrationChanged, this, &ParvelleApp::reportHotkeyRegistration);
    // A new shortcut the desktop refused (Settings keeps the old one) is said there too.
    connect(m_shortcuts.get(), &GlobalShortcuts::shortcutRefused, this,
            [this](const QString& name, const Shortcut& refused, GrabRefusal refusal) {
                m_model->shortcutChangeRefused(
                    AppStrings::Shortcut::refused(refused.description(), refusal, m_shortcuts->description(name)));
            });
    // The earlier copy that started this one lets go of the keys as it ends.
    if (m_platform->earlierCopyPatienceMs > 0) m_shortcuts->awaitEarlierCopy(m_platform->earlierCopyPatienceMs);
    m_shortcuts->onKeyUp(GlobalShortcuts::cleanSelection, [weak] {
        if (weak) weak->handleHotkey();
    });
}

void ParvelleApp::reportHotkeyRegistration() {
    const QString name = GlobalShortcuts::cleanSelection;
    if (const auto refusal = m_shortcuts->refusal(name))
        m_model->setHotkeyProblem(AppStrings::Status::hotkeyRefused(m_shortcuts->description(name), *refusal));
    else
        m_model->setHotkeyProblem(std::nullopt);
}

ParvelleApp::~ParvelleApp() {
    m_model->setVoiceWindow(nullptr);
    m_voiceWindow.reset();
    m_settingsWindow.reset();
    m_popover.reset();
    delete m_label;
    delete m_tray;
    m_tray = nullptr;
    delete m_menu;
}

void ParvelleApp::start() {
    if (!m_tray) {
        m_tray = new TrayIcon(std::move(m_platform->tray), m_platform->trayLossGraceMs, this);
        connect(m_tray, &TrayIcon::clicked, this, [this](const QRect& geometry) { m_popover->toggleUnder(geometry); });
        connect(m_tray, &TrayIcon::presenceChanged, this, &ParvelleApp::followTray);
    }
    m_hasTray = m_tray->isPresent();
    m_popover->setPopupMode(m_hasTray);
    if (!m_menu) {
        m_menu = new QMenu;
        buildMenu();
    }
    m_tray->setContextMenu(m_menu);
    if (auto* panel = dynamic_cast<ContinueNoticePanel*>(m_platform->continueNoticePresenter.get()))
        panel->setAnchorProvider([this] { return m_tray->geometry(); });
    if (!m_label) {
        m_label = new MenuBarLabel(*m_model, SystemAppearance::instance(), nullptr);
        auto mark = [this] { m_tray->setMark(m_label->icon(), m_label->accessibilityText()); };
        connect(m_label, &MenuBarLabel::iconChanged, m_tray, mark);
        connect(m_tray, &TrayIcon::panelForegroundChanged, m_label,
                [this] { m_label->setPanelForeground(m_tray->panelForeground()); });
        m_label->setPanelForeground(m_tray->panelForeground());
        mark();
    }
    m_tray->show();
    // The mark is showing: the delegate takes the model and runs the launch tasks once.
    m_delegate.attach(m_model.get());
}

void ParvelleApp::followTray(bool present) {
    if (present == m_hasTray) return;
    m_hasTray = present;
    // The open popover closes; with a tray it opens under the mark from now on,
    // without one as a window, as at a start without a tray.
    m_popover->hide();
    m_popover->setPopupMode(present);
    if (!present) m_popover->showWindow();
}

QSystemTrayIcon* ParvelleApp::tray() const { return m_tray ? m_tray->systemIcon() : nullptr; }

std::optional<RelocationCoordinator::Environment> ParvelleApp::relocationEnvironment() {
    if (!m_platform->files || !m_platform->trash || !m_platform->launcher) return std::nullopt;
    RelocationCoordinator::Environment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.homeDirectory = QDir::homePath();
    environment.files = m_platform->files.get();
    environment.trash = m_platform->trash.get();
    environment.loginItem = m_platform->loginItem.get();
    environment.relaunch.launcher = m_platform->launcher.get();
    if (SingleInstance* instance = m_platform->instance) {
        environment.relaunch.releaseInstance = [instance] { instance->release(); };
        environment.relaunch.reclaimInstance = [instance] { instance->claim(); };
        const QString name = instance->serverName();
        environment.relaunch.newCopyAnswers = [name] { return SingleInstance::answers(name); };
    }
    // The new copy grabs the hotkey as it starts: this copy lets go of it first.
    environment.relaunch.releaseShortcuts = [this] { m_shortcuts->releaseGrabs(); };
    environment.relaunch.reclaimShortcuts = [this] { m_shortcuts->reclaimGrabs(); };
    environment.quit = [this] { quit(); };
    return environment;
}

void ParvelleApp::buildMenu() {
    // The tray's context menu: the popover, the settings window, and the two
    // switches reached for most. It wears the app's palette and font.
    Theme::followSystem(m_menu);
    m_menu->setFont(Fonts::ui(Tokens::tBody));
    m_menu->addAction(QStringLiteral("Open Parvelle"), this, [this] { showPopover(); });
    m_menu->addAction(QStringLiteral("Settings..."), m_settingsWindow.get(), &SettingsWindow::open)
        ->setObjectName(QStringLiteral("settingsAction"));
    m_menu->addSeparator();
    QAction* cleanOnCopy = m_menu->addAction(QStringLiteral("Clean on copy"));
    cleanOnCopy->setObjectName(QStringLiteral("cleanOnCopyAction"));
    cleanOnCopy->setCheckable(true);
    QAction* login = m_menu->addAction(QStringLiteral("Launch at login"));
    login->setObjectName(QStringLiteral("launchAtLoginAction"));
    login->setCheckable(true);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Parvelle"), this, &ParvelleApp::quit);

    // The check marks always show the preferences, also after a refused change.
    auto follow = [this, cleanOnCopy, login] {
        const QSignalBlocker blockCopy(cleanOnCopy);
        const QSignalBlocker blockLogin(login);
        cleanOnCopy->setChecked(m_model->preferences().cleanOnCopyEnabled);
        login->setChecked(m_model->preferences().launchAtLogin);
    };
    connect(cleanOnCopy, &QAction::triggered, this, [this, follow](bool on) {
        m_model->updatePreferences([on](Preferences& p) { p.cleanOnCopyEnabled = on; });
        follow();
    });
    connect(login, &QAction::triggered, this, [this, follow](bool on) {
        m_model->setLaunchAtLogin(on);
        follow();
    });
    connect(m_model.get(), &AppModel::preferencesChanged, m_menu, follow);
    m_model->refreshLaunchAtLogin();
    follow();
}

void ParvelleApp::showPopover() {
    if (m_hasTray && m_tray)
        m_popover->showUnder(m_tray->geometry().value_or(QRect()));
    else
        m_popover->showWindow();
}

// Nothing delays the end: the document work is cancelled, and a step still
// running is left behind (main ends the process without waiting for it).
void ParvelleApp::quit() {
    m_model->documents().cancelAll();
    QCoreApplication::quit();
}

}  // namespace Parvelle
