/*
 * Builds the app model that ties the cleaning features together: it loads preferences, wires the
 * selection-clean coordinator and the paste box to the shared services, and sets up voice,
 * relocation, the updater and the document queue with its window, then starts clean-on-copy if it
 * is enabled. Cleans arrive from the hotkey, the paste box or the clean-on-copy monitor and flow
 * into setLastRecord, the undo stack, the prose habits and the clean pulse. Most setters compare
 * first and emit their signal only on a real change. Callbacks handed to other objects hold a
 * QPointer, so any that arrive after the model is gone do nothing.
 */
#include "Parvelle/App/AppModel.h"

#include <QPointer>
#include <QUuid>

#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchWindowController.h"
#include "Parvelle/Batch/DocumentRouting.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Updates/UpdateResultWindow.h"
#include "Parvelle/Support/FreedMemory.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Onboarding/OnboardingContinuity.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Parvelle/Platform/FileRevealing.h"

namespace Parvelle {

namespace {
// Number of clean-on-copy monitors alive in the process, across every AppModel: raised when
// syncCleanOnCopy builds one and lowered by that monitor's destroyed signal.
int g_liveMonitors = 0;
}  // namespace

int AppModel::liveMonitorCount() { return g_liveMonitors; }

// The accessibility and permission members are both built on the same accessibility service.
AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_preferencesStore(m_services.preferencesStore),
      m_accessibility(*m_services.accessibility),
      m_permission(*m_services.accessibility),
      m_cleaner(m_services.cleaner) {
    // Loaded and stored directly: building the model never saves.
    m_preferences = m_preferencesStore->load();
    // Initial values are assigned directly rather than through the setters, so construction emits
    // no change signals; onboarding shows until the stored preferences say it was completed.
    m_isAccessibilityTrusted = m_accessibility.isTrusted();
    m_trustSituation = m_accessibility.situation();
    m_isShowingOnboarding = !m_preferences.hasCompletedOnboarding;

    // The [this] lambdas below read the cleaner and preferences at each call, so a later
    // setCleaner or setPreferences reaches the coordinator without rebuilding it.
    QPointer<AppModel> weak(this);
    CleanSelectionCoordinator::Dependencies deps;
    deps.accessibility = &m_accessibility;
    deps.undoStack = &m_undoStack;
    deps.cleaner = [this] { return m_cleaner; };
    deps.options = [this] { return m_preferences.options; };
    deps.preferences = [this] { return m_preferences; };
    deps.pasteboard = m_services.pasteboard;
    deps.keys = m_services.keys;
    deps.frontmost = m_services.frontmost;
    deps.schedule = m_services.schedule;
    // Clipboard writes the coordinator makes are passed on, so the clean-on-copy monitor treats
    // them as already seen and does not clean its own output.
    deps.pasteboardDidChange = [weak](std::int64_t changeCount) {
        if (weak) weak->pasteboardDidChange(changeCount);
    };
    // Every press reaches the try-out first, also one the clean then refuses.
    deps.didPress = [weak] {
        // The try-out may not exist, so it is checked as well as the model.
        if (weak && weak->m_tryout) weak->m_tryout->hotkeyDidFire();
    };
    m_coordinator = std::make_unique<CleanSelectionCoordinator>(std::move(deps));

    PasteBoxCoordinator::Dependencies box;
    box.pasteboard = m_services.pasteboard;
    box.cleaner = [this] { return m_cleaner; };
    box.options = [this] { return m_preferences.options; };
    box.pasteboardDidChange = [weak](std::int64_t changeCount) {
        if (weak) weak->pasteboardDidChange(changeCount);
    };
    // A clipboard still borrowed by a selection clean goes back before the box writes.
    box.beforeWrite = [weak] {
        // Runs before every paste-box write, so a clipboard still borrowed by a selection clean is
        // restored first and the box's text is not overwritten by that restore.
        if (weak) weak->m_coordinator->flushPendingRestore();
    };
    m_pasteBoxCoordinator = std::make_unique<PasteBoxCoordinator>(std::move(box));
    m_pasteBox = std::make_unique<PasteBoxModel>(*m_pasteBoxCoordinator);
    connect(m_pasteBox.get(), &PasteBoxModel::textChanged, this, &AppModel::pasteBoxTextChanged);
    // One result change from the paste box raises both signals, since the original on show changes
    // along with the result.
    connect(m_pasteBox.get(), &PasteBoxModel::resultChanged, this, [this] {
        emit pasteBoxResultChanged();
        emit pasteBoxOriginalChanged();
    });
    connect(m_pasteBox.get(), &PasteBoxModel::cleanAdopted, this,
            [this](const CleanRecord& record) { setLastRecord(record); });
    connect(m_pasteBox.get(), &PasteBoxModel::statusReported, this,
            [this](const std::optional<QString>& status) { setStatus(status); });
    connect(m_pasteBox.get(), &PasteBoxModel::visibleCleanChanged, this, &AppModel::refreshProseHabits);

    // Continue notices exist only when a presenter service was supplied.
    if (m_services.continueNoticePresenter)
        m_continueNotices = std::make_unique<ContinueNoticeCenter>(m_services.continueNoticePresenter);
    buildOnboarding();

    m_voice = makeVoiceCoordinator();
    if (m_services.relocation) m_relocation = std::make_unique<RelocationCoordinator>(*m_services.relocation);
    setUpUpdater();
    // The document queue and the controller of its window (the window itself
    // is built the first time it is shown).
    FileRevealing* revealer = m_services.fileRevealer;
    // Without an injected revealer, the model owns a file-manager one for the batch window to use.
    if (!revealer) {
        m_ownRevealer = std::make_unique<FileManagerRevealer>();
        revealer = m_ownRevealer.get();
    }
    m_documents = std::move(m_services.documents);
    // The default queue reads the current preference options each time it asks for them, like the
    // coordinators above.
    if (!m_documents)
        m_documents = std::make_shared<BatchCleaner>(std::make_shared<EngineDocumentCleaner>(),
                                                     std::make_shared<FileSystemDocumentStore>(),
                                                     [this] { return m_preferences.options; });
    connect(m_documents.get(), &BatchCleaner::jobsChanged, this, &AppModel::documentsChanged);
    connect(m_documents.get(), &BatchCleaner::runningChanged, this, &AppModel::documentsChanged);
    m_batchWindow = std::make_unique<BatchWindowController>(*m_documents, *revealer, [weak] {
        if (weak) weak->chooseDocuments();
    });

    // Comes last because the monitor's pause check uses m_coordinator and the preferences, which
    // must already exist.
    syncCleanOnCopy();
}

// The batch window controller holds a reference into m_documents, so it is destroyed before the
// queue.
AppModel::~AppModel() {
    m_batchWindow.reset();
    m_documents.reset();
}

QDateTime AppModel::now() const {
    // An injected clock wins; otherwise current UTC time.
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

// --- preferences and clean-on-copy ---

void AppModel::setPreferences(const Preferences& preferences) {
    // Equal preferences cause no signal and no save.
    if (preferences == m_preferences) return;
    m_preferences = preferences;
    emit preferencesChanged();
    // Every real change is saved at once and may start or stop the clean-on-copy monitor.
    m_preferencesStore->save(m_preferences);
    syncCleanOnCopy();
}

void AppModel::updatePreferences(const std::function<void(Preferences&)>& change) {
    // The change works on a copy, so setPreferences can compare the old and new values.
    Preferences copy = m_preferences;
    change(copy);
    setPreferences(copy);
}

void AppModel::syncCleanOnCopy() {
    if (m_preferences.cleanOnCopyEnabled) {
        // Already running: option changes still reach it, since the clean factory below reads them
        // afresh for each clean.
        if (m_cleanOnCopyMonitor) return;
        QPointer<AppModel> weak(this);
        // The pause predicate reports paused once the model is gone.
        auto monitor = std::make_unique<CleanOnCopyMonitor>(
            *m_services.pasteboard, cleanOnCopyInterval,
            [weak] { return !weak || weak->isCleanOnCopyPaused(); },
            // The cleaner and options of now, taken along to the worker that cleans.
            [weak]() -> CleanOnCopyMonitor::Clean {
                // With the model gone, the clean hands the text back unchanged with an empty
                // summary.
                if (!weak) return [](const std::string& text) { return CleanResult(text, {}, CleanSummary{}, false); };
                // The cleaner and options are captured by value, so a clean already under way
                // keeps them even if they change meanwhile.
                return [cleaner = weak->m_cleaner, options = weak->m_preferences.options](const std::string& text) {
                    return cleaner->clean(text, options);
                };
            },
            [weak](const CleanRecord& record) {
                if (weak) weak->didCleanOnCopy(record);
            });
        ++g_liveMonitors;
        connect(monitor.get(), &QObject::destroyed, [] { --g_liveMonitors; });
        // Whatever is on the clipboard now counts as already seen.
        monitor->suppress(m_services.pasteboard->changeCount());
        // The current change count is suppressed before start, so the first poll does not clean
        // what was already there.
        monitor->start();
        m_cleanOnCopyMonitor = std::move(monitor);
    } else if (m_cleanOnCopyMonitor) {
        // Stopped before release, then recreated on the next enable with the clipboard marked as
        // seen again.
        m_cleanOnCopyMonitor->stop();
        m_cleanOnCopyMonitor.reset();
    }
}

void AppModel::pasteboardDidChange(std::int64_t changeCount) {
    // Only matters while a monitor exists; otherwise the change is ignored.
    if (m_cleanOnCopyMonitor) m_cleanOnCopyMonitor->suppress(changeCount);
}

bool AppModel::isCleanOnCopyPaused() const {
    // Paused while the screen is locked, while a selection clean is in progress, or while the
    // frontmost app is one the user disabled.
    if (m_services.screenLock && m_services.screenLock->isLocked()) return true;
    if (m_coordinator->isCleaning()) return true;
    if (m_services.frontmost) {
        const auto identifier = m_services.frontmost->bundleIdentifier();
        if (identifier && m_preferences.isDisabled(identifier->toStdString())) return true;
    }
    return false;
}

void AppModel::didCleanOnCopy(const CleanRecord& made) {
    // Copied because the options are overwritten before the record is kept.
    CleanRecord record = made;
    // The monitor cleaned with the options of now: the record keeps them, to
    // make its detail again should undo bring it back on show.
    record.options = m_preferences.options;
    // The undo stack keeps the record without its detail, while the last record keeps the full
    // one.
    m_undoStack.push(record.withoutDetail());
    emit undoStackChanged();
    setLastRecord(std::move(record));
    refreshProseHabits();
    m_cleanPulse.record(*m_lastRecord);
    // The try-out is told only about records whose source is clean-on-copy.
    if (m_tryout && m_lastRecord->source == CleanRecord::Source::cleanOnCopy) m_tryout->cleanOnCopyDidClean(*m_lastRecord);
}

void AppModel::setCleaner(std::shared_ptr<const TextCleaning> cleaner) {
    m_cleaner = std::move(cleaner);
    emit cleanerChanged();
}

// --- plain state ---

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

// Example: a new record with a different id gives sameClean false, so it is taken without
// comparing its texts; equal ids fall through to the full comparison.
void AppModel::setLastRecord(std::optional<CleanRecord> record) {
    // Records of different cleans differ in their identifier: no need to
    // compare their texts, which may be megabytes long.
    const bool sameClean = record.has_value() == m_lastRecord.has_value() && (!record || record->id == m_lastRecord->id);
    if (sameClean && record == m_lastRecord) return;
    // A large clean leaves much freed memory behind: hand it back once idle.
    const auto large = [](const std::optional<CleanRecord>& r) {
        return r && r->original.size() >= FreedMemory::largeText;
    };
    // A release is scheduled when either the incoming or the outgoing record is large, since
    // replacing a large record frees its memory too.
    if (large(record) || large(m_lastRecord)) FreedMemory::releaseSoon();
    m_lastRecord = std::move(record);
    emit lastRecordChanged();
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
    // Checks run in a fixed order; an outcome matching none of them is treated as busy and yields
    // no status.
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
    return std::nullopt;  // busy: everything stays as it is
}

void AppModel::handleHotkey() {
    refreshAccessibilityState();
    // The status is worked out before the record is moved out of the outcome below.
    HotkeyOutcome outcome = m_coordinator->cleanSelection();
    auto status = statusText(outcome, m_isAccessibilityTrusted);
    if (auto* cleaned = std::get_if<HotkeyOutcome::Cleaned>(&outcome.value)) {
        emit undoStackChanged();
        setLastRecord(std::move(cleaned->record));  // held once, here
        refreshProseHabits();
        m_cleanPulse.record(*m_lastRecord);
    }
    // No status (busy) leaves the current one on show.
    if (status) setStatus(std::move(status));
}

void AppModel::undoLastClean() {
    // Nothing to undo: no signal, no status change.
    const auto undone = m_coordinator->undoLastClean();
    if (!undone) return;
    emit undoStackChanged();
    // The record now on show gets back the detail the stack let go.
    const auto latest = m_undoStack.latest();
    // The stack's newest remaining record is rebuilt with detail using the current cleaner; an
    // empty stack clears the last record.
    setLastRecord(latest ? std::optional<CleanRecord>(latest->withDetail(*m_cleaner)) : std::nullopt);
    refreshProseHabits();
    // Writes made through accessibility or a simulated paste were undone in the field; every other
    // write-back was undone on the clipboard.
    const bool intoField = undone->writeBack == CleanRecord::WriteBack::accessibility ||
                           undone->writeBack == CleanRecord::WriteBack::simulatedPaste;
    setStatus(intoField ? AppStrings::Status::undoneToField : AppStrings::Status::undoneToClipboard);
}

void AppModel::cleanPasteBox() { m_pasteBox->cleanText(); }

void AppModel::pasteBoxDidReceivePaste(const QString& text) { m_pasteBox->didReceivePaste(text.toStdString()); }

void AppModel::copyPasteBoxResult() { m_pasteBox->copyResult(); }

// A clean in the paste box takes precedence over the last hotkey or clean-on-copy record.
std::optional<AppModel::VisibleClean> AppModel::visibleClean() const {
    if (m_pasteBox->hasClean()) return VisibleClean{*m_pasteBox->original(), *m_pasteBox->result()};
    if (m_lastRecord) return VisibleClean{m_lastRecord->original, m_lastRecord->result};
    return std::nullopt;
}

void AppModel::refreshProseHabits() {
    // Nothing is analysed while the habits are hidden; the next call after they are shown catches
    // up.
    if (!m_isShowingHabits) return;
    // The original of the clean on show, without copying the clean.
    const std::string* original = m_pasteBox->hasClean() ? &*m_pasteBox->original()
                                  : m_lastRecord         ? &m_lastRecord->original
                                                         : nullptr;
    if (!original) return;
    // The same original as the last analysis is skipped; the source is stored even when the report
    // came out equal, so it is not analysed again.
    if (m_proseHabitsSource && *m_proseHabitsSource == *original) return;
    auto report = ProseHabits::analyze(*original);
    if (report != m_proseHabits) {
        m_proseHabits = std::move(report);
        emit proseHabitsChanged();
    }
    m_proseHabitsSource = *original;
}

// --- documents ---

void AppModel::chooseDocuments() {
    QPointer<AppModel> weak(this);
    DocumentRouting::chooseFiles([weak](const QList<QUrl>& urls) {
        // The pick may finish after the model is gone.
        if (!weak) return;
        weak->m_documents->add(urls);
        weak->m_batchWindow->present();
    });
}

QString AppModel::documentsRowTitle() const { return DocumentRouting::filesRowTitle(*m_documents); }

// --- accessibility, login item ---

bool AppModel::awaitingRule() const {
    // Awaiting only while untrusted, after a prompt, and within accessibilityAnswerWait seconds of
    // it; for example, a wait of 30 with the prompt 12 seconds ago gives 12000 < 30000, so the
    // model is still awaiting.
    if (m_permission.isTrusted || !m_permission.promptedAt) return false;
    return m_permission.promptedAt->msecsTo(now()) < static_cast<qint64>(accessibilityAnswerWait * 1000);
}

void AppModel::refreshAccessibilityState() {
    // Read before refresh, so a grant that happened since the last check can be detected.
    const bool wasTrusted = m_isAccessibilityTrusted;
    m_permission.refresh();
    setTrustSituation(m_accessibility.situation());
    setAccessibilityTrusted(m_permission.isTrusted);
    setAwaitingAccessibilityAnswer(awaitingRule());
    // A fresh grant reaches the onboarding, with where its window stands.
    if (!wasTrusted && m_isAccessibilityTrusted) m_continuity->accessibilityWasGranted(m_onboardingWindow->surface());
}

void AppModel::allowAccessibility() {
    // Asking for access returns the trust state at once and records the prompt time, which starts
    // the waiting window that awaitingRule measures.
    setAccessibilityTrusted(m_permission.allowAccess(now()));
    setAwaitingAccessibilityAnswer(awaitingRule());
}

void AppModel::setLaunchAtLogin(bool enabled) {
    if (!m_services.loginItem) return;
    // On success the requested value is stored; on refusal the service's actual state is stored
    // instead and the refusal shown.
    if (m_services.loginItem->setEnabled(enabled)) {
        updatePreferences([enabled](Preferences& p) { p.launchAtLogin = enabled; });
        return;
    }
    const bool actual = m_services.loginItem->isEnabled();
    updatePreferences([actual](Preferences& p) { p.launchAtLogin = actual; });
    setStatus(AppStrings::Status::loginItemRefused);
}

void AppModel::refreshLaunchAtLogin() {
    if (!m_services.loginItem) return;
    // Brings the stored preference in line with the login item's real state, saving only if it
    // differs.
    const bool enabled = m_services.loginItem->isEnabled();
    updatePreferences([enabled](Preferences& p) { p.launchAtLogin = enabled; });
}

void AppModel::popoverDidAppear() {
    refreshAccessibilityState();
    // A hotkey registration problem is shown again each time the popover opens, over any other
    // status.
    if (m_hotkeyProblem) setStatus(m_hotkeyProblem);
    // The user found the app: a continue notice that is up has done its job.
    m_continuity->popoverDidAppear();
}

// --- hotkey registration ---

void AppModel::setHotkeyProblem(std::optional<QString> problem) {
    if (problem == m_hotkeyProblem) return;
    // Whether the status currently shows the old problem; a cleared problem removes the status
    // only in that case, so an unrelated status stays.
    const bool shown = m_hotkeyProblem && m_status == m_hotkeyProblem;
    m_hotkeyProblem = std::move(problem);
    if (m_hotkeyProblem)
        setStatus(m_hotkeyProblem);
    else if (shown)
        setStatus(std::nullopt);
    // The signal fires even when the status was left unchanged.
    emit hotkeyProblemChanged();
}

}  // namespace Parvelle
