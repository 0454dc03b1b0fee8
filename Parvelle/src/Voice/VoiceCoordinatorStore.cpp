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

#include "ProgressThrottle.h"
#include "VoiceStaging.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceText.h"
#include "VoiceEngine/TextReaders.h"

namespace Parvelle {

namespace {

const QStringList corpusFiles = {QStringLiteral("corpus.jsonl"), QStringLiteral("corpus.meta.json")};
const QStringList profileFiles = {VoiceProfileStore::profileName, VoiceProfileStore::stampName};

}  // namespace

QCoro::Task<> VoiceCoordinator::importMessages(QString path, VoiceEngine::VoiceImportFormat format,
                                               std::optional<std::string> user,
                                               std::optional<VoiceEngine::VoiceRegister> reg) {
    QPointer self(this);
    setState(VoiceState::importing(0));
    const std::uint64_t generation = m_generation;
    const std::uint64_t importNumber = ++m_importNumber;
    const double interval = m_progressInterval;
    // Stored rows are appended to whenever the corpus file exists, even when
    // its summary is missing or unreadable.
    std::error_code error;
    const bool appending = m_meta.has_value() || std::filesystem::exists(m_corpus.corpusURL(), error);
    const QString directory = m_profiles.directory();
    const auto hook = m_workerHook;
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
        std::optional<std::pair<std::int64_t, double>> held;
        const VoiceEngine::VoiceImportProgress progress = [&](std::int64_t messages, double fraction) {
            held.emplace(messages, fraction);
            if (!throttle.accept()) return;
            held.reset();
            post(messages, fraction);
        };
        VoiceStaging::ImportOutcome outcome =
            VoiceStaging::importMessages(directory, from, format, user, appending, reg, progress);
        if (held) post(held->first, held->second);
        return outcome;
    };
    QFuture<VoiceStaging::ImportOutcome> working = QtConcurrent::run(std::move(job));
    const VoiceStaging::ImportOutcome outcome = co_await working;
    if (self && m_importNumber == importNumber) ++m_importNumber;
    if (!self) {
        VoiceStaging::discard(outcome.folder);
        co_return;
    }
    if (generation != m_generation) {
        VoiceStaging::discard(outcome.folder);
        co_return;
    }
    if (outcome.error || !outcome.meta) {
        VoiceStaging::discard(outcome.folder);
        setState(VoiceState::failed(outcome.error.value_or(VoiceError::importFailed)));
        co_return;
    }
    if (!VoiceStaging::commit(outcome.folder, directory, corpusFiles)) {
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    setMeta(outcome.meta);
    const VoiceState::Importing* reading = m_state.asImporting();
    setState(VoiceState::importing(1, reading ? reading->messagesRead : 0));
    if (outcome.meta->ready) {
        auto ensuring = ensureProfile();
        co_await ensuring;
    } else {
        setState(VoiceState::corpusNotReady(outcome.meta));
    }
}

void VoiceCoordinator::noteImportProgress(std::uint64_t importNumber, std::int64_t messagesRead, double fraction) {
    if (importNumber != m_importNumber || !m_state.asImporting()) return;
    setState(VoiceState::importing(std::clamp(fraction, 0.0, 1.0), messagesRead));
}

QCoro::Task<> VoiceCoordinator::importPasted(QString text) {
    if (VoiceText::isBlank(text)) co_return;
    const QString base = m_temporaryDirectory.isEmpty() ? QDir::tempPath() : m_temporaryDirectory;
    const QString name = QStringLiteral("voice-paste-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = QDir(base).filePath(name);
    const auto removeFolder = [folder] { QDir(folder).removeRecursively(); };
    if (!QDir().mkpath(base) ||
        !QDir(base).mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        removeFolder();
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    const QString file = QDir(folder).filePath(QString::fromUtf8(VoiceEngine::VoiceImporter::pastedConversation) +
                                               QStringLiteral(".txt"));
    QSaveFile save(file);
    const QByteArray bytes = text.toUtf8();
    if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit()) {
        removeFolder();
        setState(VoiceState::failed(VoiceError::importFailed));
        co_return;
    }
    auto importing = importMessages(file, VoiceEngine::VoiceImportFormat::text, std::nullopt,
                                    VoiceEngine::VoiceRegister::chat);
    co_await importing;
    removeFolder();
}

std::vector<VoiceEngine::VoiceSlackUser> VoiceCoordinator::slackUsers(const QString& path) const {
    return VoiceEngine::VoiceImporter::slackUsers(std::filesystem::path(path.toStdString()));
}

std::vector<VoiceEngine::VoiceMboxSender> VoiceCoordinator::mboxSenders(const QString& path) const {
    return VoiceEngine::VoiceImporter::mboxSenders(std::filesystem::path(path.toStdString()));
}

QCoro::Task<> VoiceCoordinator::rebuildProfile() {
    QPointer self(this);
    const VoiceState remembered = m_state;
    reloadCorpus();
    if (!isCorpusReady()) {
        setState(VoiceState::corpusNotReady(m_meta));
        co_return;
    }
    const std::uint64_t generation = m_generation;
    auto reading = corpusFingerprint();
    const std::optional<std::string> fingerprint = co_await reading;
    if (!self || generation != m_generation) co_return;
    if (!fingerprint) {
        setState(VoiceState::corpusNotReady(m_meta));
        co_return;
    }
    {
        auto building = rebuildProfile(*fingerprint, currentPronoun());
        co_await building;
    }
    if (!self) co_return;
    if (remembered.is(VoiceState::Case::result) && m_state.is(VoiceState::Case::ready)) setState(remembered);
}

QCoro::Task<> VoiceCoordinator::rebuildProfile(std::string fingerprint, VoicePronoun pronoun) {
    QPointer self(this);
    setState(VoiceState::buildingProfile());
    const std::uint64_t generation = m_generation;
    const QString directory = m_profiles.directory();
    const auto hook = m_workerHook;
    const auto now = [clock = m_now] { return clock ? clock() : QDateTime::currentDateTimeUtc(); };
    auto job = [=] {
        if (hook) hook(Job::profile);
        return VoiceStaging::buildProfile(directory, fingerprint, pronoun, now);
    };
    QFuture<VoiceStaging::ProfileOutcome> working = QtConcurrent::run(std::move(job));
    const VoiceStaging::ProfileOutcome outcome = co_await working;
    if (!self || generation != m_generation) {
        VoiceStaging::discard(outcome.folder);
        co_return;
    }
    if (!outcome.stamp || !VoiceStaging::commit(outcome.folder, directory, profileFiles)) {
        VoiceStaging::discard(outcome.folder);
        setState(VoiceState::failed(VoiceError::profile));
        co_return;
    }
    setProfileStamp(outcome.stamp);
    setState(VoiceState::ready());
}

bool VoiceCoordinator::forget() {
    // Work still running commits nothing from here on.
    ++m_generation;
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

QCoro::Task<> VoiceCoordinator::downloadModel() {
    QPointer self(this);
    if (!hasEnoughMemory()) {
        setState(VoiceState::insufficientMemory());
        co_return;
    }
    setState(VoiceState::pullingModel(0, 0));
    try {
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
        auto pulling = m_lifecycle.pull(std::move(onProgress));
        co_await pulling;
    } catch (const VoiceRuntime::VoiceModelError& error) {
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
    auto refreshing = refresh();
    co_await refreshing;
}

QCoro::Task<> VoiceCoordinator::releaseModel() {
    if (isRewriting()) co_return;
    try {
        auto unloading = m_lifecycle.unload();
        co_await unloading;
    } catch (...) {
    }
}

}  // namespace Parvelle
