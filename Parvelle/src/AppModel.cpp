/*
 * AppModel keeps the state the app's views read: preferences, the clean-on-copy monitor, the paste
 * box, the last clean, the status line and accessibility trust. The constructor loads preferences
 * and builds a CleanSelectionCoordinator whose callbacks read the model's current cleaner and
 * options at each call. It then starts or stops the clipboard monitor to match those preferences.
 * Setters compare before assigning and emit their change signal only on a real change. The hotkey,
 * undo, clean-on-copy and paste-box paths each update the last record, prose habits and status in
 * their own order.
 */
#include "Parvelle/AppModel.h"

#include <QPointer>
#include <QUuid>

#include "Parvelle/AppStrings.h"

namespace Parvelle {

namespace {
// Counts the CleanOnCopyMonitor objects alive across every model: raised when syncCleanOnCopy
// builds one, lowered by that monitor's destroyed signal.
int g_liveMonitors = 0;
}  // namespace

int AppModel::liveMonitorCount() { return g_liveMonitors; }

// Members after m_services read from the moved-in m_services, so it must be declared before them;
// services.accessibility must be non-null because both m_accessibility and m_permission
// dereference it.
AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_preferencesStore(m_services.preferencesStore),
      m_accessibility(*m_services.accessibility),
      m_permission(*m_services.accessibility),
      m_cleaner(m_services.cleaner) {
    // Loaded and stored directly: building the model never saves.
    m_preferences = m_preferencesStore->load();
    m_isAccessibilityTrusted = m_accessibility.isTrusted();
    // Onboarding shows until the stored preferences record it as completed.
    m_isShowingOnboarding = !m_preferences.hasCompletedOnboarding;

    // The coordinator can outlive no model, but its pasteboard callback goes through a QPointer so
    // it does nothing once the model is gone.
    QPointer<AppModel> weak(this);
    CleanSelectionCoordinator::Dependencies deps;
    deps.accessibility = &m_accessibility;
    deps.undoStack = &m_undoStack;
    // These three are read live at each call, so a later setCleaner or preference change reaches
    // the next hotkey clean.
    deps.cleaner = [this] { return m_cleaner; };
    deps.options = [this] { return m_preferences.options; };
    deps.preferences = [this] { return m_preferences; };
    deps.pasteboard = m_services.pasteboard;
    deps.keys = m_services.keys;
    deps.frontmost = m_services.frontmost;
    deps.schedule = m_services.schedule;
    deps.pasteboardDidChange = [weak](std::int64_t changeCount) {
        if (weak) weak->pasteboardDidChange(changeCount);
    };
    // Key presses need no model reaction.
    deps.didPress = [] {};
    m_coordinator = std::make_unique<CleanSelectionCoordinator>(std::move(deps));

    // Starts the monitor if clean-on-copy was already enabled, without saving preferences.
    syncCleanOnCopy();
}

AppModel::~AppModel() = default;

QDateTime AppModel::now() const {
    // An injected clock takes precedence, so time-based rules such as awaitingRule can be tested.
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

// --- preferences and clean-on-copy ---

void AppModel::setPreferences(const Preferences& preferences) {
    // Identical preferences cause no signal, no save and no monitor change.
    if (preferences == m_preferences) return;
    m_preferences = preferences;
    emit preferencesChanged();
    // The signal goes out before the save, and the monitor is resynced last so it sees the new
    // options.
    m_preferencesStore->save(m_preferences);
    syncCleanOnCopy();
}

void AppModel::updatePreferences(const std::function<void(Preferences&)>& change) {
    // The change is applied to a copy so setPreferences can compare old against new; a change that
    // leaves every field equal does nothing.
    Preferences copy = m_preferences;
    change(copy);
    setPreferences(copy);
}

// Idempotent: enabling with a monitor already running and disabling with none both do nothing.
void AppModel::syncCleanOnCopy() {
    if (m_preferences.cleanOnCopyEnabled) {
        if (m_cleanOnCopyMonitor) return;
        QPointer<AppModel> weak(this);
        auto monitor = std::make_unique<CleanOnCopyMonitor>(
            *m_services.pasteboard, cleanOnCopyInterval,
            [weak] { return !weak || weak->isCleanOnCopyPaused(); },
            [weak](const std::string& text) {
                // Without a model the text comes back unchanged, with didChangeText false.
                if (!weak) return CleanResult(text, {}, CleanSummary{}, false);
                return weak->m_cleaner->clean(text, weak->m_preferences.options);
            },
            [weak](const CleanRecord& record) {
                if (weak) weak->didCleanOnCopy(record);
            });
        ++g_liveMonitors;
        connect(monitor.get(), &QObject::destroyed, [] { --g_liveMonitors; });
        // Whatever is on the clipboard now counts as already seen.
        monitor->suppress(m_services.pasteboard->changeCount());
        monitor->start();
        m_cleanOnCopyMonitor = std::move(monitor);
    } else if (m_cleanOnCopyMonitor) {
        // Stopped before release so no tick can fire during teardown.
        m_cleanOnCopyMonitor->stop();
        m_cleanOnCopyMonitor.reset();
    }
}

void AppModel::pasteboardDidChange(std::int64_t changeCount) {
    // Change counts reported by the coordinator are marked as seen, so the monitor does not clean
    // them as new copies.
    if (m_cleanOnCopyMonitor) m_cleanOnCopyMonitor->suppress(changeCount);
}

bool AppModel::isCleanOnCopyPaused() const {
    // A missing screen-lock or frontmost-app service skips its check rather than pausing.
    if (m_services.screenLock && m_services.screenLock->isLocked()) return true;
    if (m_coordinator->isCleaning()) return true;
    if (m_services.frontmost) {
        const auto identifier = m_services.frontmost->bundleIdentifier();
        // Pauses when the frontmost app's bundle identifier is disabled in preferences.
        if (identifier && m_preferences.isDisabled(identifier->toStdString())) return true;
    }
    return false;
}

void AppModel::didCleanOnCopy(const CleanRecord& record) {
    // The model pushes this record itself; handleHotkey only signals, since the coordinator
    // already holds m_undoStack.
    m_undoStack.push(record);
    emit undoStackChanged();
    setLastRecord(record);
    refreshProseHabits();
    m_cleanPulse.record(record);
}

void AppModel::setCleaner(std::shared_ptr<const TextCleaning> cleaner) {
    // No equality check: the signal is always emitted, and the monitor and coordinator both pick
    // up the new cleaner on their next clean.
    m_cleaner = std::move(cleaner);
    emit cleanerChanged();
}

// --- plain state ---

void AppModel::setPasteBoxText(const QString& text) {
    if (text == m_pasteBoxText) return;
    m_pasteBoxText = text;
    emit pasteBoxTextChanged();
}

void AppModel::setShowingFindings(bool showing) {
    if (showing == m_isShowingFindings) return;
    m_isShowingFindings = showing;
    emit showingFindingsChanged(showing);
}

void AppModel::setShowingHabits(bool showing) {
    if (showing == m_isShowingHabits) return;
    m_isShowingHabits = showing;
    emit showingHabitsChanged(showing);
}

void AppModel::setStatus(std::optional<QString> status) {
    if (status == m_status) return;
    m_status = std::move(status);
    emit statusChanged();
}

void AppModel::setLastRecord(std::optional<CleanRecord> record) {
    if (record == m_lastRecord) return;
    m_lastRecord = std::move(record);
    emit lastRecordChanged();
}

// The result and the original are compared and signalled independently, so changing only one emits
// one signal.
void AppModel::setPasteBoxResult(std::optional<CleanResult> result, std::optional<std::string> original) {
    if (result != m_pasteBoxResult) {
        m_pasteBoxResult = std::move(result);
        emit pasteBoxResultChanged();
    }
    if (original != m_pasteBoxOriginal) {
        m_pasteBoxOriginal = std::move(original);
        emit pasteBoxOriginalChanged();
    }
}

void AppModel::setAccessibilityTrusted(bool trusted) {
    if (trusted == m_isAccessibilityTrusted) return;
    m_isAccessibilityTrusted = trusted;
    emit accessibilityTrustedChanged(trusted);
}

void AppModel::setAwaitingAccessibilityAnswer(bool awaiting) {
    if (awaiting == m_isAwaitingAccessibilityAnswer) return;
    m_isAwaitingAccessibilityAnswer = awaiting;
    emit awaitingAccessibilityAnswerChanged(awaiting);
}

// --- clean actions ---

std::optional<QString> AppModel::statusText(const HotkeyOutcome& outcome, bool isAccessibilityTrusted) {
    using O = HotkeyOutcome;
    // Each outcome maps to one status string; for example NoSelection with trust gives
    // nothingSelectedOrOnClipboard, without it nothingOnClipboard.
    if (const auto* cleaned = outcome.as<O::Cleaned>())
        return AppStrings::Status::cleaned(cleaned->target, cleaned->record.summary().changed(),
                                           cleaned->record.result.didChangeText);
    if (const auto* nothing = outcome.as<O::NothingToClean>()) return AppStrings::Status::nothingToClean(nothing->target);
    if (const auto* disabled = outcome.as<O::DisabledForApp>())
        return AppStrings::Status::disabledForApp(QString::fromStdString(disabled->bundleIdentifier));
    if (outcome.is<O::NoSelection>())
        return isAccessibilityTrusted ? AppStrings::Status::nothingSelectedOrOnClipboard
                                      : AppStrings::Status::nothingOnClipboard;
    if (outcome.is<O::ProtectedClipboard>()) return AppStrings::Status::protectedClipboard;
    if (outcome.is<O::WriteFailed>()) return AppStrings::Status::writeFailed;
    // A nullopt makes handleHotkey keep the current status.
    return std::nullopt;  // busy: everything stays as it is
}

void AppModel::handleHotkey() {
    // Trust is refreshed first so the status wording below uses the current value.
    refreshAccessibilityState();
    // Only a Cleaned outcome updates the record, the habits and the pulse; every other outcome
    // touches at most the status.
    const HotkeyOutcome outcome = m_coordinator->cleanSelection();
    if (const auto* cleaned = outcome.as<HotkeyOutcome::Cleaned>()) {
        emit undoStackChanged();
        setLastRecord(cleaned->record);
        refreshProseHabits();
        m_cleanPulse.record(cleaned->record);
    }
    if (auto text = statusText(outcome, m_isAccessibilityTrusted)) setStatus(std::move(text));
}

void AppModel::undoLastClean() {
    const auto undone = m_coordinator->undoLastClean();
    // Nothing to undo leaves the record and the status untouched.
    if (!undone) return;
    emit undoStackChanged();
    // The last record becomes whatever is now newest on the stack.
    setLastRecord(m_undoStack.latest());
    refreshProseHabits();
    // Accessibility and simulated-paste write-backs are reported as restored to the field; all
    // others as restored to the clipboard.
    const bool intoField = undone->writeBack == CleanRecord::WriteBack::accessibility ||
                           undone->writeBack == CleanRecord::WriteBack::simulatedPaste;
    setStatus(intoField ? AppStrings::Status::undoneToField : AppStrings::Status::undoneToClipboard);
}

void AppModel::cleanPasteBox() {
    // An empty paste box clears the shown result but keeps the last record and the status.
    if (m_pasteBoxText.isEmpty()) {
        setPasteBoxResult(std::nullopt, std::nullopt);
        return;
    }
    const std::string original = m_pasteBoxText.toStdString();
    adopt(m_cleaner->clean(original, m_preferences.options), original);
    // A paste-box clean clears any earlier status.
    setStatus(std::nullopt);
}

void AppModel::adopt(const CleanResult& result, const std::string& original) {
    // The record is source popover with write-back none and is never pushed onto the undo stack.
    setPasteBoxResult(result, original);
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.date = now();
    record.original = original;
    record.result = result;
    record.source = CleanRecord::Source::popover;
    record.writeBack = CleanRecord::WriteBack::none;
    setLastRecord(std::move(record));
    // The box now holds the cleaned text while m_pasteBoxOriginal keeps the text before the clean.
    setPasteBoxText(QString::fromStdString(result.text));
    refreshProseHabits();
}

std::optional<AppModel::VisibleClean> AppModel::visibleClean() const {
    // The paste-box pair wins only when both halves are set; otherwise the last record is shown.
    if (m_pasteBoxResult && m_pasteBoxOriginal) return VisibleClean{*m_pasteBoxOriginal, *m_pasteBoxResult};
    if (m_lastRecord) return VisibleClean{m_lastRecord->original, m_lastRecord->result};
    return std::nullopt;
}

void AppModel::refreshProseHabits() {
    // Hidden habits are not analysed at all.
    if (!m_isShowingHabits) return;
    const auto visible = visibleClean();
    if (!visible) return;
    // The report is cached by source text, so a repeat of the same original is not analysed again.
    if (m_proseHabitsSource && *m_proseHabitsSource == visible->original) return;
    auto report = ProseHabits::analyze(visible->original);
    if (report != m_proseHabits) {
        m_proseHabits = std::move(report);
        emit proseHabitsChanged();
    }
    m_proseHabitsSource = visible->original;
}

// --- accessibility, login item ---

bool AppModel::awaitingRule() const {
    if (m_permission.isTrusted || !m_permission.promptedAt) return false;
    // True only while untrusted and within accessibilityAnswerWait seconds of the prompt; with a
    // 10-second wait, a prompt 4 s ago gives 4000 < 10000.
    return m_permission.promptedAt->msecsTo(now()) < static_cast<qint64>(accessibilityAnswerWait * 1000);
}

void AppModel::refreshAccessibilityState() {
    m_permission.refresh();
    setAccessibilityTrusted(m_permission.isTrusted);
    setAwaitingAccessibilityAnswer(awaitingRule());
}

void AppModel::allowAccessibility() {
    // allowAccess receives the current time and its returned trust is what the model stores; the
    // waiting flag is recomputed afterwards.
    setAccessibilityTrusted(m_permission.allowAccess(now()));
    setAwaitingAccessibilityAnswer(awaitingRule());
}

void AppModel::openAccessibilitySettings() { AccessibilityService::openAccessibilitySettings(); }

void AppModel::setLaunchAtLogin(bool enabled) {
    // Without a login-item service both launch-at-login methods do nothing.
    if (!m_services.loginItem) return;
    if (m_services.loginItem->setEnabled(enabled)) {
        updatePreferences([enabled](Preferences& p) { p.launchAtLogin = enabled; });
        return;
    }
    // On refusal the preference follows the state actually read back, and the status reports the
    // refusal.
    const bool actual = m_services.loginItem->isEnabled();
    updatePreferences([actual](Preferences& p) { p.launchAtLogin = actual; });
    setStatus(AppStrings::Status::loginItemRefused);
}

void AppModel::refreshLaunchAtLogin() {
    if (!m_services.loginItem) return;
    const bool enabled = m_services.loginItem->isEnabled();
    // Saves only when the system state differs from the stored preference, since setPreferences
    // drops equal values.
    updatePreferences([enabled](Preferences& p) { p.launchAtLogin = enabled; });
}

void AppModel::popoverDidAppear() { refreshAccessibilityState(); }

}  // namespace Parvelle
