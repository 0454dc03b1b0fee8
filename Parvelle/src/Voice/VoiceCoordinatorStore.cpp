// The coordinator's operations that change what the feature keeps on disk or
// in the model server: import, profile build, forget, download and release.
#include <algorithm>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>

#include "AfterPostedEvents.h"
#include "JobScope.h"
#include "ProgressThrottle.h"
#include "VoiceStaging.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceText.h"
#include "VoiceEngine/TextReaders.h"

namespace Parvelle {

namespace {

const QStringList profileFiles = {VoiceProfileStore::profileName, VoiceProfileStore::stampName};

}  // namespace

// Entry point for a path the user chose. It passes an empty owned folder because this import has
// nothing of its own to delete afterwards.
QCoro::Task<> VoiceCoordinator::importMessages(QString path, VoiceEngine::VoiceImportFormat format,
                                               std::optional<std::string> user,
                                               std::optional<VoiceEngine::VoiceRegister> reg) {
    return importFrom(std::move(path), format, std::move(user), reg, QString());
}

// Reads and stages messages on a worker thread. Back on the main thread it commits the staged
// rows, records the new meta, and then either builds the profile or reports that the corpus is not
// ready. When ownedFolder is not empty, this call removes it on every path: here if the import is
// refused, otherwise in the worker once the source has been read.
QCoro::Task<> VoiceCoordinator::importFrom(QString path, VoiceEngine::VoiceImportFormat format,
                                           std::optional<std::string> user,
                                           std::optional<VoiceEngine::VoiceRegister> reg, QString ownedFolder) {
    if (isBusy()) {
        // Refused: the import or build that runs keeps its page.
        if (!ownedFolder.isEmpty()) QDir(ownedFolder).removeRecursively();
        co_return;
    }
    QPointer self(this);
    // The scope object lives until the coroutine returns, whichever co_return ends it, including
    // the one after the profile build is awaited.
    const JobScope running(*this);
    setImportAdded(std::nullopt);
    setState(VoiceState::importing(0));
    // forget increments m_generation. If the value no longer matches after the await, the corpus
    // was forgotten while the worker ran, so the staged result must be thrown away rather than
    // committed.
    const std::uint64_t generation = m_generation;
    // Each import takes a fresh number, and every progress report carries it. noteImportProgress
    // ignores a report whose number no longer matches.
    const std::uint64_t importNumber = ++m_importNumber;
    // Members are copied into locals so that the worker lambda, capturing by value, never reads
    // the coordinator from another thread.
    const double interval = m_progressInterval;
    // Stored rows are appended to whenever the corpus file exists, even when
    // its summary is missing or unreadable.
    std::error_code error;
    const bool appending = m_meta.has_value() || std::filesystem::exists(m_corpus.corpusURL(), error);
    const QString directory = m_profiles.directory();
    const auto hook = m_workerHook;
    // The handover is copied so the worker can still reach it after the coordinator has been
    // destroyed.
    const auto handover = m_handover;
    const std::filesystem::path from(path.toStdString());
    auto job = [=] {
        if (hook) hook(Job::import);
        // The reader reports after every message; the worker passes on at most
        // one report per interval, and the last one held back once the reading
        // is done, through the event loop, so that they all arrive before the
        // outcome, and a report that comes after the import has ended finds
        // another state or import and is dropped.
        const auto post = [self, importNumber](std::int64_t messages, double fraction) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, importNumber, messages, fraction] {
                    if (self) self->noteImportProgress(importNumber, messages, fraction);
                },
                Qt::QueuedConnection);
        };
        ProgressThrottle throttle(interval);
        // Holds the latest report the throttle turned away. For example, if a report at 0.40 is
        // accepted and one at 0.45 arrives within the interval, 0.45 stays held and is posted once
        // reading ends, so the final count is not lost.
        std::optional<std::pair<std::int64_t, double>> held;
        const VoiceEngine::VoiceImportProgress progress = [&](std::int64_t messages, double fraction) {
            // The report is stored before the throttle is asked. An accepted report clears it and
            // is posted at once; a refused one stays as the pending last report.
            held.emplace(messages, fraction);
            if (!throttle.accept()) return;
            held.reset();
            post(messages, fraction);
        };
        VoiceStaging::ImportOutcome outcome =
            VoiceStaging::importMessages(directory, from, format, user, appending, reg, progress);
        // Flushes the held report before the outcome is returned, so the queued reports stay in
        // order ahead of the result.
        if (held) post(held->first, held->second);
        // The source has been read: a pasted import's folder goes now.
        if (!ownedFolder.isEmpty()) QDir(ownedFolder).removeRecursively();
        // Once the coordinator is gone, nobody takes the staging folder: it goes too.
        if (!handover->handBack(outcome.folder)) outcome.folder.clear();
        return outcome;
    };
    QFuture<VoiceStaging::ImportOutcome> working = QtConcurrent::run(std::move(job));
    // Awaiting through AfterPostedEvents, rather than awaiting the bare future, lets the queued
    // progress reports run before the state changes made below.
    const VoiceStaging::ImportOutcome outcome = co_await AfterPostedEvents(std::move(working));
    // The coordinator may have been destroyed while the worker ran. Past this point every line
    // touches members.
    if (!self) co_return;
    // Takes the staging folder back from the handover on the main thread, where the rest of this
    // method owns it.
    m_handover->take(outcome.folder);
    // Moving the number on once this import is over makes any report still queued for it fail the
    // check in noteImportProgress. If another import has already moved the number, it is left
    // alone.
    if (m_importNumber == importNumber) ++m_importNumber;
    if (generation != m_generation) {
        VoiceStaging::discard(outcome.folder);
        co_return;
    }
    // An error wins. A missing meta without an error is still a failure, and it is reported as
    // importFailed.
    if (outcome.error || !outcome.meta) {
        VoiceStaging::discard(outcome.folder);
        setState(VoiceState::failed(outcome.error.value_or(VoiceError::importFailed)));
        co_return;
    }
    // Never over stored files that changed since the import copied them.
    if (!VoiceStaging::commitImport(outcome, directory)) {
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    setMeta(outcome.meta);
    // The fraction is shown as complete but keeps messagesRead from the last report. If the state
    // is no longer importing, the count falls back to 0.
    const VoiceState::Importing* reading = m_state.asImporting();
    setState(VoiceState::importing(1, reading ? reading->messagesRead : 0));
    setImportAdded(outcome.added);
    // Only a ready corpus gets a profile right away. The build is awaited, so this coroutine, and
    // its scope, ends only after the build does.
    if (outcome.meta->ready) {
        auto ensuring = ensureProfileNow();
        co_await ensuring;
    } else {
        setState(VoiceState::corpusNotReady(outcome.meta));
    }
}

// Runs on the main thread as a queued call from the import worker. A report from an earlier
// import, or one that arrives after the state has left importing, is dropped. The fraction is
// clamped, so for example 1.02 shows as 1.0.
void VoiceCoordinator::noteImportProgress(std::uint64_t importNumber, std::int64_t messagesRead, double fraction) {
    if (importNumber != m_importNumber || !m_state.asImporting()) return;
    setState(VoiceState::importing(std::clamp(fraction, 0.0, 1.0), messagesRead));
}

// Writes pasted text to a fresh temporary folder and imports it as plain text in the chat
// register. Ownership of the folder passes to importFrom.
QCoro::Task<> VoiceCoordinator::importPasted(QString text) {
    if (VoiceText::isBlank(text) || isBusy()) co_return;
    // A configured temporary directory takes precedence over the system one.
    const QString base = m_temporaryDirectory.isEmpty() ? QDir::tempPath() : m_temporaryDirectory;
    // A random UUID name keeps pastes, and any leftovers from earlier ones, from colliding.
    const QString name = QStringLiteral("voice-paste-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = QDir(base).filePath(name);
    const auto removeFolder = [folder] { QDir(folder).removeRecursively(); };
    // mkpath creates the base folder if needed. mkdir then creates the paste folder with
    // owner-only permissions, and it fails if that name already exists.
    if (!QDir().mkpath(base) ||
        !QDir(base).mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        removeFolder();
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    const QString file = QDir(folder).filePath(QString::fromUtf8(VoiceEngine::VoiceImporter::pastedConversation) +
                                               QStringLiteral(".txt"));
    // QSaveFile writes to a temporary file and only renames it on commit. A short write counts as
    // failure, so a partly written paste is never imported.
    QSaveFile save(file);
    const QByteArray bytes = text.toUtf8();
    if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit()) {
        removeFolder();
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    // The import's worker removes the folder once it has read the file, also
    // when the coordinator is gone by then.
    auto importing =
        importFrom(file, VoiceEngine::VoiceImportFormat::text, std::nullopt, VoiceEngine::VoiceRegister::chat, folder);
    co_await importing;
}

// Lists the users in a Slack archive on a worker thread. It reports no progress and leaves the
// state untouched.
QCoro::Task<std::vector<VoiceEngine::VoiceSlackUser>> VoiceCoordinator::slackUsers(QString path) const {
    const std::filesystem::path archive(path.toStdString());
    QFuture<std::vector<VoiceEngine::VoiceSlackUser>> reading =
        QtConcurrent::run([archive] { return VoiceEngine::VoiceImporter::slackUsers(archive); });
    co_return co_await reading;
}

QCoro::Task<std::vector<VoiceEngine::VoiceMboxSender>> VoiceCoordinator::mboxSenders(
    QString path, std::function<void(double)> progress) const {
    const std::filesystem::path mailbox(path.toStdString());
    // The share of the mailbox read, at most one report per progress interval.
    auto report = std::make_shared<std::function<void(double)>>(std::move(progress));
    const double interval = m_progressInterval;
    auto job = [mailbox, report, interval] {
        ProgressThrottle throttle(interval);
        VoiceEngine::VoiceImportProgress onProgress;
        // With an empty callback, no progress hook is installed and nothing is posted.
        if (*report) {
            // Capturing the throttle by reference works because mboxSenders calls this hook only
            // while the job is running.
            onProgress = [&](std::int64_t, double fraction) {
                if (!throttle.accept()) return;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [report, fraction] { (*report)(fraction); },
                    Qt::QueuedConnection);
            };
        }
        return VoiceEngine::VoiceImporter::mboxSenders(mailbox, onProgress);
    };
    // The reports arrive before the senders.
    QFuture<std::vector<VoiceEngine::VoiceMboxSender>> reading = QtConcurrent::run(std::move(job));
    co_return co_await AfterPostedEvents(std::move(reading));
}

// Reloads the corpus, fingerprints it off the main thread, then builds the profile. If a result
// was on show before and the build ends ready, that result is put back.
QCoro::Task<> VoiceCoordinator::rebuildProfile() {
    if (isBusy()) co_return;
    QPointer self(this);
    const JobScope running(*this);
    const VoiceState remembered = m_state;
    reloadCorpus();
    if (!isCorpusReady()) {
        setState(VoiceState::corpusNotReady(m_meta));
        co_return;
    }
    const std::uint64_t generation = m_generation;
    // The fingerprint is computed asynchronously, so the generation check after the await catches
    // a forget that happened meanwhile.
    auto reading = corpusFingerprint();
    const std::optional<std::string> fingerprint = co_await reading;
    if (!self || generation != m_generation) co_return;
    // A corpus that cannot be fingerprinted is treated the same as one that is not ready.
    if (!fingerprint) {
        setState(VoiceState::corpusNotReady(m_meta));
        co_return;
    }
    {
        auto building = rebuildProfile(*fingerprint, currentPronoun());
        co_await building;
    }
    if (!self) co_return;
    // Restores the result only when the build succeeded. A failed build leaves the failure state
    // showing.
    if (remembered.is(VoiceState::Case::result) && m_state.is(VoiceState::Case::ready)) setState(remembered);
}

// Builds the profile files in a staging folder on a worker thread. It then commits them into the
// profiles directory under the profileFiles names and records the stamp.
QCoro::Task<> VoiceCoordinator::rebuildProfile(std::string fingerprint, VoicePronoun pronoun) {
    QPointer self(this);
    const JobScope running(*this);
    setState(VoiceState::buildingProfile());
    const std::uint64_t generation = m_generation;
    const QString directory = m_profiles.directory();
    const auto hook = m_workerHook;
    const auto handover = m_handover;
    // An injected clock, when one is set, replaces the current UTC time.
    const auto now = [clock = m_now] { return clock ? clock() : QDateTime::currentDateTimeUtc(); };
    auto job = [=] {
        if (hook) hook(Job::profile);
        VoiceStaging::ProfileOutcome outcome = VoiceStaging::buildProfile(directory, fingerprint, pronoun, now);
        if (!handover->handBack(outcome.folder)) outcome.folder.clear();
        return outcome;
    };
    QFuture<VoiceStaging::ProfileOutcome> working = QtConcurrent::run(std::move(job));
    const VoiceStaging::ProfileOutcome outcome = co_await working;
    if (!self) co_return;
    m_handover->take(outcome.folder);
    if (generation != m_generation) {
        VoiceStaging::discard(outcome.folder);
        co_return;
    }
    // A missing stamp means the build produced nothing usable. Both that case and a failed commit
    // discard the staging folder and report a profile error.
    if (!outcome.stamp || !VoiceStaging::commit(outcome.folder, directory, profileFiles)) {
        VoiceStaging::discard(outcome.folder);
        setState(VoiceState::failed(VoiceError::profile));
        co_return;
    }
    setProfileStamp(outcome.stamp);
    setState(VoiceState::ready());
}

// Removes the corpus, the profiles and every staged folder, then resets all draft and rewrite
// state. It returns false if any removal step failed.
bool VoiceCoordinator::forget() {
    // Work still running commits nothing from here on, and no longer keeps
    // another import from starting.
    ++m_generation;
    // busyChanged is emitted only when the job count actually changes.
    if (m_jobs > 0) {
        m_jobs = 0;
        emit busyChanged();
    }
    setImportAdded(std::nullopt);
    // Each removal is attempted even after an earlier one throws, so as much as possible is
    // removed.
    bool removed = true;
    try {
        m_corpus.forget();
    } catch (...) {
        removed = false;
    }
    try {
        m_profiles.forget();
    } catch (...) {
        removed = false;
    }
    if (!VoiceStaging::discardAll(m_profiles.directory())) removed = false;
    // On a partial failure, meta and stamp are not cleared. reloadCorpus runs instead, and the
    // not-ready state below is built from the meta it leaves.
    if (removed) {
        setMeta(std::nullopt);
        setProfileStamp(std::nullopt);
    } else {
        reloadCorpus();
    }
    setDraft(QString());
    setRewrittenDraft(QString());
    setLastRewrite(std::nullopt);
    if (m_attempt != 0) setAttempt(0);
    setState(VoiceState::corpusNotReady(m_meta));
    return removed;
}

// Checks memory, pulls the model while publishing byte progress, and then refreshes the state.
// Memory errors and other failures each map to their own state.
QCoro::Task<> VoiceCoordinator::downloadModel() {
    QPointer self(this);
    if (!hasEnoughMemory()) {
        setState(VoiceState::insufficientMemory());
        co_return;
    }
    setState(VoiceState::pullingModel(0, 0));
    try {
        // Each report is posted to the coordinator's thread. It is applied only while the state is
        // still pullingModel, so a late report cannot overwrite a failure or the refreshed state.
        VoiceRuntime::OllamaClient::PullProgressHandler onProgress = [self](const VoiceRuntime::OllamaPullProgress& report) {
            if (!self) return;
            const std::int64_t completed = report.completed;
            const std::int64_t total = report.total;
            QMetaObject::invokeMethod(
                self.data(),
                [self, completed, total] {
                    if (self && self->m_state.is(VoiceState::Case::pullingModel))
                        self->setState(VoiceState::pullingModel(completed, total));
                },
                Qt::QueuedConnection);
        };
        // Stopped when the coordinator goes.
        auto pulling = m_lifecycle.pull(std::move(onProgress), m_lifetime);
        co_await pulling;
    } catch (const VoiceRuntime::VoiceModelError& error) {
        // The catch runs even when the coordinator has already gone, so the state is set only if
        // it still exists.
        if (self)
            setState(error.kind() == VoiceRuntime::VoiceModelError::Kind::insufficientMemory
                         ? VoiceState::insufficientMemory()
                         : VoiceState::failed(VoiceError::download));
        co_return;
    } catch (...) {
        if (self) setState(VoiceState::failed(VoiceError::download));
        co_return;
    }
    if (!self) co_return;
    // After a successful pull, the state is worked out again by refresh rather than set here.
    auto refreshing = refresh();
    co_await refreshing;
}

// Does nothing while a rewrite runs. Errors from unloading are swallowed and leave the state
// unchanged.
QCoro::Task<> VoiceCoordinator::releaseModel() {
    if (isRewriting()) co_return;
    try {
        auto unloading = m_lifecycle.unload(m_lifetime);
        co_await unloading;
    } catch (...) {
    }
}

}  // namespace Parvelle
