#pragma once
// The Voice feature's one observable object, created once by the application
// model and kept for the life of the process. The popover, the Voice window
// and the settings' Voice tab read its properties and call its operations; it
// reflects the whole feature in one VoiceState.
//
// It lives on the main thread. Model calls are coroutines that carry the
// runtime's cancellation token, cancelled when the coordinator goes; the
// corpus import, the profile build and the reading of an archive's senders or
// users run on worker threads and hand back values, committed on the main
// thread unless "Forget my voice" was pressed meanwhile. One import or profile
// build runs at a time (isBusy); a second is refused. Every property has its
// own change signal and a write of an equal value emits nothing.
//
// Operations never throw to the views (only the two importer queries do):
// every failure becomes failed(VoiceError) or another state. A coroutine that
// the caller drops runs on to its end.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include "Parvelle/Voice/VoicePronoun.h"
#include "Parvelle/Voice/VoiceProfileStore.h"
#include "Parvelle/Voice/VoiceState.h"
#include "VoiceEngine/ChatExportReader.h"
#include "VoiceRuntime/Cancellation.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/MailboxReader.h"
#include "VoiceRuntime/ModelLifecycle.h"
#include "VoiceRuntime/VoiceRewrite.h"

namespace Parvelle {

class Pasteboard;
class ProgressThrottle;
namespace VoiceStaging {
class Handover;
}

class VoiceCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString rewrittenDraft READ rewrittenDraft NOTIFY rewrittenDraftChanged)
    Q_PROPERTY(bool needsWindow READ needsWindow NOTIFY stateChanged)
    Q_PROPERTY(bool isRewriting READ isRewriting NOTIFY stateChanged)
    Q_PROPERTY(bool canRewrite READ canRewrite NOTIFY draftChanged)
    Q_PROPERTY(bool isCorpusReady READ isCorpusReady NOTIFY metaChanged)
    Q_PROPERTY(bool hasCorpus READ hasCorpus NOTIFY metaChanged)
    Q_PROPERTY(int attempt READ attempt NOTIFY attemptChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
public:
    using RewriteSession = VoiceRuntime::RewriteSession;

    // The work that runs off the main thread.
    enum class Job { import, profile };

    struct Services {
        // The model server client; required.
        std::shared_ptr<VoiceRuntime::OllamaClient> client;
        // This machine's memory in bytes (the model needs 16 GiB).
        std::uint64_t physicalMemory = 0;
        // The voice folder (corpus and profile files); created when first written.
        QString directory;
        // The pronoun chosen in the settings, asked afresh each time; empty: they.
        std::function<VoicePronoun()> pronoun;
        // The base seeds of a rewrite; empty: RewriteSession::defaultSeeds.
        std::vector<std::int64_t> seeds;
        // The clock of the profile's build time, callable from any thread; empty: the system clock.
        std::function<QDateTime()> now;
        // The clipboard a clipboard rewrite reads and a copy writes; none: no clipboard.
        Pasteboard* pasteboard = nullptr;
        // Told the clipboard's change count after every write of the coordinator's own.
        std::function<void(std::int64_t)> pasteboardDidChange;
        // The least time between two accepted progress reports of a rewrite, in seconds.
        double progressInterval = 0.05;
        // Where a pasted import puts its temporary folder; empty: the system's.
        QString temporaryDirectory;
        // Runs on the worker thread before each job (tests hold a job there).
        std::function<void(Job)> workerHook;
        // Writes one error line of a category to the system log; empty: SystemLog::error.
        std::function<void(std::string_view category, std::string_view message)> log;
    };

    // Where the model server is to be had.
    static QUrl ollamaHomepage();
    static constexpr const char* keepAlive = "10m";

    explicit VoiceCoordinator(Services services, QObject* parent = nullptr);
    ~VoiceCoordinator() override;

    // --- fixed at creation ---
    const VoiceRuntime::ModelLifecycle& lifecycle() const { return m_lifecycle; }
    const RewriteSession& session() const { return m_session; }
    const VoiceEngine::VoiceCorpusStore& corpus() const { return m_corpus; }
    const VoiceProfileStore& profiles() const { return m_profiles; }
    const std::vector<std::int64_t>& seeds() const { return m_seeds; }
    double progressInterval() const { return m_progressInterval; }

    // --- observable ---
    const VoiceState& state() const { return m_state; }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    const std::optional<VoiceCorpusMeta>& meta() const { return m_meta; }
    const std::optional<VoiceRuntime::VoiceModelState>& modelState() const { return m_modelState; }
    const std::optional<VoiceProfileStamp>& profileStamp() const { return m_profileStamp; }
    // The trimmed text of the last rewrite started.
    const QString& rewrittenDraft() const { return m_rewrittenDraft; }
    const std::optional<RewriteResult>& lastRewrite() const { return m_lastRewrite; }
    int attempt() const { return m_attempt; }
    // The messages the last import added, from its end while the pages that
    // follow it are on show (the import or draft page); none otherwise.
    const std::optional<std::int64_t>& importAdded() const { return m_importAdded; }
    // An import or a profile build runs; another is refused meanwhile.
    bool isBusy() const { return m_jobs > 0; }

    // --- derived ---
    bool hasEnoughMemory() const { return m_lifecycle.hasEnoughMemory(); }
    bool needsWindow() const { return m_state.needsWindow(); }
    bool isRewriting() const { return m_state.is(VoiceState::Case::rewriting); }
    // The payload of result; null in every other state.
    const RewriteResult* result() const { return m_state.asResult(); }
    // The draft, trimmed, is not empty (whatever the state).
    bool canRewrite() const;
    // The blocks of rewrittenDraft (the block pass shows "block n of this").
    int blocksInRun() const;
    // The number of base seeds (the whole pass shows "attempt n of this").
    int seedsPerRun() const { return static_cast<int>(m_seeds.size()); }
    bool isCorpusReady() const { return m_meta && m_meta->ready; }
    bool hasCorpus() const { return m_meta && m_meta->messages > 0; }

    // --- setup ---
    // Asks the model server, then reads the corpus summary and makes sure the
    // profile matches it: ends in a setup state, corpusNotReady or ready.
    // Stopped while the server is asked, it goes back to the state before it.
    QCoro::Task<> refresh(VoiceRuntime::CancellationToken stop = {});
    // The Voice window came on screen: refreshes unless work or a result is on
    // show, or the import page was just asked for. The window stops it when
    // it closes.
    QCoro::Task<> refreshOnAppear(VoiceRuntime::CancellationToken stop = {});
    // Rebuilds the profile when it is stale: ready, corpusNotReady or
    // failed(profile). While an import or build runs it leaves everything.
    QCoro::Task<> ensureProfile();
    // Shows the import page (corpusNotReady); with pendingAppearance the
    // window's first appearance keeps it. While an import or profile build
    // runs, its page stays on show instead.
    void showImportPanel(bool pendingAppearance);

    // --- rewrite ---
    // Rewrites the clipboard's text, refreshing first in a setup state;
    // clipboardEmpty when there is no usable text.
    QCoro::Task<> rewriteClipboard();
    // Rewrites the draft with the base seeds.
    QCoro::Task<> rewrite();
    // Rewrites rewrittenDraft again with the next seeds.
    QCoro::Task<> tryAgain();
    // Stops the running rewrite; it ends in ready.
    void cancelRewrite();
    // In result: the rewritten text back into the draft, and ready.
    void backToDraft();
    // Puts the last rewrite's best text on the clipboard; whether it was written.
    bool copyLastRewrite();

    // --- import, profile, model ---
    // Refused (nothing changes) while another import or a profile build runs.
    QCoro::Task<> importMessages(QString path, VoiceEngine::VoiceImportFormat format,
                                 std::optional<std::string> user = std::nullopt,
                                 std::optional<VoiceEngine::VoiceRegister> reg = std::nullopt);
    // Imports pasted text as plain text through a temporary file (removed
    // afterwards); a blank paste does nothing.
    QCoro::Task<> importPasted(QString text);
    // The users of a chat export and the senders of a mailbox, read on a
    // worker (a zip is unpacked there); throw the importer's errors. The
    // senders' progress is the share of the mailbox read, on the main thread.
    QCoro::Task<std::vector<VoiceEngine::VoiceSlackUser>> slackUsers(QString path) const;
    QCoro::Task<std::vector<VoiceEngine::VoiceMboxSender>> mboxSenders(QString path,
                                                                     std::function<void(double)> progress = {}) const;
    // Rebuilds the profile from the corpus whatever its stamp says; a result
    // on show stays on show. Refused while an import or build runs.
    QCoro::Task<> rebuildProfile();
    // Deletes the corpus and profile files and clears what was read from them;
    // an import or build still running commits nothing. Ends in
    // corpusNotReady. False when a file could not be deleted (the summary and
    // stamp then show what is left).
    bool forget();
    // Reads the corpus summary and the profile stamp again.
    void reloadCorpus();
    // Downloads the model, showing pullingModel with its byte counts, then refreshes.
    QCoro::Task<> downloadModel();
    // Asks the server to drop the model from memory (not while rewriting).
    QCoro::Task<> releaseModel();

signals:
    void stateChanged();
    void draftChanged();
    void metaChanged();
    void modelStateChanged();
    void profileStampChanged();
    void rewrittenDraftChanged();
    void lastRewriteChanged();
    void attemptChanged();
    void importAddedChanged();
    void busyChanged();

private:
    struct Worker;
    class JobScope;

    void setState(VoiceState state);
    void setMeta(std::optional<VoiceCorpusMeta> meta);
    void setModelState(std::optional<VoiceRuntime::VoiceModelState> state);
    void setProfileStamp(std::optional<VoiceProfileStamp> stamp);
    void setRewrittenDraft(const QString& text);
    void setLastRewrite(std::optional<RewriteResult> result);
    void setAttempt(int attempt, bool always = false);
    void setImportAdded(std::optional<std::int64_t> added);
    std::optional<VoiceCorpusMeta> loadMetaOrNone() const;
    VoicePronoun currentPronoun() const;
    QDateTime currentTime() const;

    // The SHA-256 of corpus.jsonl, read on a worker; none when it cannot be read.
    QCoro::Task<std::optional<std::string>> corpusFingerprint() const;
    QCoro::Task<> ensureProfileNow();
    QCoro::Task<> rebuildProfile(std::string fingerprint, VoicePronoun pronoun);
    // An import of the path; `ownedFolder`, when given, is removed with what it
    // holds once the import has read it (a pasted import's temporary folder).
    QCoro::Task<> importFrom(QString path, VoiceEngine::VoiceImportFormat format, std::optional<std::string> user,
                             std::optional<VoiceEngine::VoiceRegister> reg, QString ownedFolder);
    QCoro::Task<> start(QString text);
    QCoro::Task<> run(QString text, VoiceRuntime::CancellationToken cancel);
    std::optional<QString> clipboardText() const;
    void noteSeed(std::int64_t index, std::int64_t seed);
    void noteProgress(const VoiceRuntime::RewriteProgress& progress);
    void noteImportProgress(std::uint64_t importNumber, std::int64_t messagesRead, double fraction);

    VoiceRuntime::ModelLifecycle m_lifecycle;
    RewriteSession m_session;
    VoiceEngine::VoiceCorpusStore m_corpus;
    VoiceProfileStore m_profiles;
    std::function<VoicePronoun()> m_pronoun;
    std::vector<std::int64_t> m_seeds;
    std::function<QDateTime()> m_now;
    Pasteboard* m_pasteboard;
    std::function<void(std::int64_t)> m_pasteboardDidChange;
    double m_progressInterval;
    QString m_temporaryDirectory;
    std::function<void(Job)> m_workerHook;
    std::function<void(std::string_view, std::string_view)> m_log;

    VoiceState m_state;
    QString m_draft;
    std::optional<VoiceCorpusMeta> m_meta;
    std::optional<VoiceRuntime::VoiceModelState> m_modelState;
    std::optional<VoiceProfileStamp> m_profileStamp;
    QString m_rewrittenDraft;
    std::optional<RewriteResult> m_lastRewrite;
    int m_attempt = 0;
    // The running rewrite's token and number; present from start to the run's end.
    std::optional<VoiceRuntime::CancellationToken> m_rewriteCancel;
    std::uint64_t m_runNumber = 0;
    // When the last progress report was taken, on the monotonic clock.
    std::unique_ptr<ProgressThrottle> m_progressThrottle;
    bool m_importPanelRequested = false;
    // The running import's number; its reader's reports count only while it is the latest.
    std::uint64_t m_importNumber = 0;
    // Stepped by forget(): work started before it commits nothing.
    std::uint64_t m_generation = 0;
    // The imports and profile builds of this generation that run.
    int m_jobs = 0;
    std::optional<std::int64_t> m_importAdded;
    // Cancelled when the coordinator goes: no request of its own outlives it.
    VoiceRuntime::CancellationToken m_lifetime;
    // The staging folders of the workers; closed when the coordinator goes.
    std::shared_ptr<VoiceStaging::Handover> m_handover;
};

}  // namespace Parvelle
