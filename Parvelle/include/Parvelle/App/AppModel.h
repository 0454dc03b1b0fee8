#pragma once
// App: the process entry, the single running copy, the central model that owns
// every service, the tray label and the popover's controller.
//
// The one central object of the running app: it owns every long-lived service
// (undo stack, clean pulse, permission request, hotkey clean, clean-on-copy),
// holds the state the popover shows (preferences, paste box, last clean,
// status line, unfolded sections, prose-habits report, trust flags) and offers
// the user's actions. Everything runs on the main thread.
//
// Each property has its own change signal; a write of an equal value is stored
// silently. Every effective change of the preferences is saved at once and
// brings clean-on-copy in line with its switch.

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Parvelle/Cleaning/CleanOnCopyMonitor.h"
#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Design/MenuBarBadge.h"
#include "Parvelle/Install/RelocationCoordinator.h"
#include "Parvelle/Updates/ParvelleUpdater.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/KeySynthesizing.h"
#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/Pasteboard.h"
#include "Parvelle/Platform/SystemState.h"
#include "Parvelle/Preferences/Preferences.h"
#include "Parvelle/Preferences/PreferencesStore.h"
#include "Parvelle/Cleaning/ProseHabits.h"
#include "Parvelle/Cleaning/TextCleaning.h"

namespace VoiceRuntime {
class OllamaClient;
}

namespace Parvelle {

class UpdateResultPresenter;
class VoiceCoordinator;
class VoiceWindowPresenting;
class OnboardingContinuity;
class OnboardingWindowController;
class TryoutCoordinator;
class BatchCleaner;
class BatchWindowController;
class FileRevealing;

class AppModel : public QObject {
    Q_OBJECT
public:
    // The collaborators the model works through; none is owned and each must
    // outlive the model.
    struct Services {
        PreferencesStore* preferencesStore = nullptr;
        std::shared_ptr<const TextCleaning> cleaner;
        AccessibilityService* accessibility = nullptr;
        Pasteboard* pasteboard = nullptr;  // the general clipboard
        KeySynthesizing* keys = nullptr;
        const FrontmostApplicationProviding* frontmost = nullptr;
        const ScreenLockQuerying* screenLock = nullptr;
        LoginItemService* loginItem = nullptr;
        // Delayed main-thread work of the hotkey clean (the clipboard restore);
        // empty: the main event loop.
        CleanSelectionCoordinator::Schedule schedule;
        // The current time; empty: the clock.
        std::function<QDateTime()> now;
        // Shows the continue notices under the tray icon; none: no notices.
        std::shared_ptr<ContinueNoticePresenting> continueNoticePresenter;
        // The voice feature: the model server client (none: 127.0.0.1:11434,
        // 600 s), its folder (empty: AppPaths::voiceDirectory()) and this
        // machine's memory (none: MemTotal).
        std::shared_ptr<VoiceRuntime::OllamaClient> voiceClient;
        QString voiceDirectory;
        std::optional<std::uint64_t> physicalMemory;
        // Where this copy runs and what moving it into ~/Applications works
        // through; none: the move is never offered.
        std::optional<RelocationCoordinator::Environment> relocation;
        // The update checks; none: the release updater, keeping its entries in memory.
        std::shared_ptr<ParvelleUpdater> updater;
        // "Show in Files" of a cleaned copy; none: the desktop's file manager.
        FileRevealing* fileRevealer = nullptr;
        // A ready-made clean-files queue the model adopts; none: a queue of its
        // own that reads and writes the files with the current clean options.
        std::shared_ptr<BatchCleaner> documents;
    };

    static constexpr int undoCapacity = 10;
    static constexpr double cleanOnCopyInterval = 0.5;
    static constexpr double accessibilityAnswerWait = 20.0;

    struct VisibleClean {
        std::string original;
        CleanResult result;
        bool operator==(const VisibleClean&) const = default;
    };

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // --- state ---
    const Preferences& preferences() const { return m_preferences; }
    // An equal value is stored silently; any other is saved and re-syncs clean-on-copy.
    void setPreferences(const Preferences& preferences);
    // Changes one field through the setter above.
    void updatePreferences(const std::function<void(Preferences&)>& change);

    std::shared_ptr<const TextCleaning> cleaner() const { return m_cleaner; }
    // Always notifies; the next clean uses the new cleaner.
    void setCleaner(std::shared_ptr<const TextCleaning> cleaner);

    QString pasteBoxText() const { return QString::fromStdString(m_pasteBox->text()); }
    void setPasteBoxText(const QString& text) { m_pasteBox->setText(text.toStdString()); }
    const std::optional<CleanResult>& pasteBoxResult() const { return m_pasteBox->result(); }
    const std::optional<std::string>& pasteBoxOriginal() const { return m_pasteBox->original(); }
    const std::optional<CleanRecord>& lastRecord() const { return m_lastRecord; }
    const std::optional<QString>& status() const { return m_status; }
    bool isShowingFindings() const { return m_isShowingFindings; }
    void setShowingFindings(bool showing);
    bool isShowingHabits() const { return m_isShowingHabits; }
    void setShowingHabits(bool showing);
    const std::optional<ProseHabitsReport>& proseHabits() const { return m_proseHabits; }
    bool isAccessibilityTrusted() const { return m_isAccessibilityTrusted; }
    bool isAwaitingAccessibilityAnswer() const { return m_isAwaitingAccessibilityAnswer; }
    bool isShowingOnboarding() const { return m_isShowingOnboarding; }

    // --- services ---
    UndoStack& undoStack() { return m_undoStack; }
    const UndoStack& undoStack() const { return m_undoStack; }
    CleanPulse& cleanPulse() { return m_cleanPulse; }
    AccessibilityPermissionRequest& permission() { return m_permission; }
    CleanSelectionCoordinator& coordinator() { return *m_coordinator; }
    // The paste box's state and actions (its section in the popover shows it).
    PasteBoxModel& pasteBox() { return *m_pasteBox; }
    // The paste box's cleaner and clipboard writer (the Voice window's "Copy
    // rewrite" and the onboarding's sample write through it).
    PasteBoxCoordinator& pasteBoxCoordinator() { return *m_pasteBoxCoordinator; }
    // Present when a continue-notice presenter was handed in.
    ContinueNoticeCenter* continueNotices() const { return m_continueNotices.get(); }
    // Present exactly while clean-on-copy is on.
    CleanOnCopyMonitor* cleanOnCopyMonitor() const { return m_cleanOnCopyMonitor.get(); }
    // How many clean-on-copy monitors exist in the process (at most one).
    static int liveMonitorCount();

    // --- voice ---
    // The voice feature's coordinator, created with the model and never replaced.
    VoiceCoordinator& voice() const { return *m_voice; }
    // The Voice window's owner (none until it is handed in; not owned).
    void setVoiceWindow(VoiceWindowPresenting* window) { m_voiceWindow = window; }
    // Opens the Voice window; text waiting in the paste box becomes a blank
    // draft. With showingImport, also asks for the import page.
    void openVoice(bool showingImport);
    // Rewrites the clipboard; opens the Voice window when the feature then
    // needs it, or when it failed in a way the popover does not tell (any
    // failure but the model's own): every failure of a rewrite the user
    // started shows its message.
    QCoro::Task<> rewriteClipboard();
    // The popover's "Try again": the last rewrite again, ending as above.
    QCoro::Task<> tryRewriteAgain();

    // --- actions ---
    void handleHotkey();
    void undoLastClean();
    void cleanPasteBox();
    // A paste into the box: cleaned, put on the clipboard, and said in the status line.
    void pasteBoxDidReceivePaste(const QString& text);
    void copyPasteBoxResult();
    std::optional<VisibleClean> visibleClean() const;
    void refreshProseHabits();

    void refreshAccessibilityState();
    void allowAccessibility();
    void setLaunchAtLogin(bool enabled);
    void refreshLaunchAtLogin();
    void popoverDidAppear();
    MenuBarBadge menuBarBadge() const { return menuBarBadgeOf(!m_preferences.hasCompletedOnboarding); }

    // --- install location ---
    // Offers the move into ~/Applications when this copy runs from a marked
    // install folder outside the settled places and the user has not declined
    // before; true when the offer was shown. Declining is saved, then
    // relocationDeclined() is emitted.
    bool offerRelocationIfNeeded();
    // Present when the model was given a relocation environment.
    RelocationCoordinator* relocation() const { return m_relocation.get(); }
    // --- documents: the clean-files queue and its window ---
    BatchCleaner& documents() { return *m_documents; }
    BatchWindowController& batchWindow() { return *m_batchWindow; }
    // The open dialog; the chosen files go to the queue and the window opens.
    void chooseDocuments();
    // The title of the popover's files row (documentsChanged tells when it may change).
    QString documentsRowTitle() const;

    // --- updates ---
    // Not started here: the launch tasks start it once.
    ParvelleUpdater& updater() const { return *m_updater; }
    // The window that tells a check's outcome; none until the first one is shown.
    UpdateResultPresenter* updateResults() const { return m_updateResults.get(); }
    // --- onboarding ---
    // Where synthesised keys reach, as last read with the trust.
    TrustSituation trustSituation() const { return m_trustSituation; }
    OnboardingContinuity& continuity() { return *m_continuity; }
    TryoutCoordinator* tryout() const { return m_tryout.get(); }
    OnboardingWindowController& onboardingWindow() { return *m_onboardingWindow; }
    bool isPollingPermission() const { return m_permissionPoll != nullptr; }
    // The first-launch entry: opens onboarding at the saved step while it is due.
    void showOnboardingIfNeeded();
    void recordOnboardingStep(std::int64_t step);
    void onboardingWindowDidClose();
    // Finishes setup: the tray badge clears and the window closes.
    void completeOnboarding();
    // "Show the welcome screens again": from the first step, not finished.
    void restartOnboarding();
    // The popover's finish-setup row: reopens at the saved step.
    void resumeOnboarding();

    // The status text of a hotkey outcome; none where the status stays as it is (busy).
    static std::optional<QString> statusText(const HotkeyOutcome& outcome, bool isAccessibilityTrusted);

    // --- hotkey registration ---
    // Why the hotkey does nothing (its grab was refused), said in the status
    // line now and each time the popover appears; none once it holds again,
    // which also clears that text from the status line.
    const std::optional<QString>& hotkeyProblem() const { return m_hotkeyProblem; }
    void setHotkeyProblem(std::optional<QString> problem);

    // --- shortcut changes ---
    // A new shortcut was refused and the old one stays: the status line says so.
    void shortcutChangeRefused(const QString& text) { setStatus(text); }

signals:
    void preferencesChanged();
    void cleanerChanged();
    void pasteBoxTextChanged();
    void pasteBoxResultChanged();
    void pasteBoxOriginalChanged();
    void lastRecordChanged();
    void statusChanged();
    void showingFindingsChanged(bool showing);
    void showingHabitsChanged(bool showing);
    void proseHabitsChanged();
    void accessibilityTrustedChanged(bool trusted);
    void awaitingAccessibilityAnswerChanged(bool awaiting);
    void showingOnboardingChanged(bool showing);
    void trustSituationChanged();
    // The undo stack gained or lost entries.
    void undoStackChanged();
    // The user declined the move into ~/Applications (the decline is saved).
    void relocationDeclined();
    void hotkeyProblemChanged();
    // The document queue's list or its running request changed.
    void documentsChanged();

private:
    std::unique_ptr<VoiceCoordinator> makeVoiceCoordinator();
    void syncCleanOnCopy();
    void setUpUpdater();
    void pasteboardDidChange(std::int64_t changeCount);
    bool isCleanOnCopyPaused() const;
    void didCleanOnCopy(const CleanRecord& record);
    void setStatus(std::optional<QString> status);
    void setLastRecord(std::optional<CleanRecord> record);
    void setAccessibilityTrusted(bool trusted);
    void setAwaitingAccessibilityAnswer(bool awaiting);
    bool awaitingRule() const;
    QDateTime now() const;
    void buildOnboarding();
    void startPermissionPolling();
    void setShowingOnboarding(bool showing);
    void setTrustSituation(TrustSituation situation);

    Services m_services;
    PreferencesStore* m_preferencesStore;
    UndoStack m_undoStack{undoCapacity};
    CleanPulse m_cleanPulse;
    AccessibilityService& m_accessibility;
    AccessibilityPermissionRequest m_permission;
    std::shared_ptr<const TextCleaning> m_cleaner;
    std::unique_ptr<CleanSelectionCoordinator> m_coordinator;
    std::unique_ptr<CleanOnCopyMonitor> m_cleanOnCopyMonitor;
    std::unique_ptr<PasteBoxCoordinator> m_pasteBoxCoordinator;
    std::unique_ptr<PasteBoxModel> m_pasteBox;
    std::unique_ptr<ContinueNoticeCenter> m_continueNotices;
    // After a rewrite the user started: the window when the popover cannot tell the outcome.
    void openVoiceIfNeeded();
    std::unique_ptr<VoiceCoordinator> m_voice;
    VoiceWindowPresenting* m_voiceWindow = nullptr;
    std::unique_ptr<RelocationCoordinator> m_relocation;
    std::shared_ptr<ParvelleUpdater> m_updater;
    std::unique_ptr<UpdateResultPresenter> m_updateResults;
    std::unique_ptr<FileRevealing> m_ownRevealer;
    std::shared_ptr<BatchCleaner> m_documents;
    std::unique_ptr<BatchWindowController> m_batchWindow;

    Preferences m_preferences;
    std::optional<CleanRecord> m_lastRecord;
    std::optional<QString> m_status;
    bool m_isShowingFindings = false;
    bool m_isShowingHabits = false;
    std::optional<ProseHabitsReport> m_proseHabits;
    std::optional<std::string> m_proseHabitsSource;
    bool m_isAccessibilityTrusted = false;
    bool m_isAwaitingAccessibilityAnswer = false;
    bool m_isShowingOnboarding = false;
    std::optional<QString> m_hotkeyProblem;

    // Onboarding: progress and notices, the try-out, the window (built when
    // first shown) and the trust poll that runs while it is due.
    TrustSituation m_trustSituation = TrustSituation::noXTest;
    std::unique_ptr<OnboardingContinuity> m_continuity;
    std::unique_ptr<TryoutCoordinator> m_tryout;
    std::unique_ptr<OnboardingWindowController> m_onboardingWindow;
    std::unique_ptr<QTimer> m_permissionPoll;
};

}  // namespace Parvelle
