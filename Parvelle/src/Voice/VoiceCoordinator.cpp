// The coordinator's creation, its properties and the setup operations.
#include "Parvelle/Voice/VoiceCoordinator.h"

#include <functional>

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

#include "JobScope.h"
#include "ProgressThrottle.h"
#include "VoiceStaging.h"
#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Support/SystemLog.h"
#include "Parvelle/Voice/VoiceText.h"
#include "VoiceEngine/DraftStructure.h"
#include "common/Files.h"

namespace Parvelle {

using VoiceRuntime::VoiceModelState;

QUrl VoiceCoordinator::ollamaHomepage() { return QUrl(QStringLiteral("https://ollama.com/download")); }

VoiceCoordinator::VoiceCoordinator(Services services, QObject* parent)
    : QObject(parent),
      m_lifecycle(services.client, services.physicalMemory),
      m_session(services.client, std::string(VoiceRuntime::ModelLifecycle::modelID), keepAlive,
                std::make_shared<const VoiceRuntime::VoiceEngineServices>()),
      m_corpus(std::filesystem::path(services.directory.toStdString())),
      m_profiles(services.directory),
      m_pronoun(std::move(services.pronoun)),
      m_seeds(services.seeds.empty() ? RewriteSession::defaultSeeds : std::move(services.seeds)),
      m_now(std::move(services.now)),
      m_pasteboard(services.pasteboard),
      m_pasteboardDidChange(std::move(services.pasteboardDidChange)),
      m_progressInterval(services.progressInterval),
      m_temporaryDirectory(std::move(services.temporaryDirectory)),
      m_workerHook(std::move(services.workerHook)),
      m_log(std::move(services.log)),
      m_progressThrottle(std::make_unique<ProgressThrottle>(m_progressInterval)),
      m_handover(std::make_shared<VoiceStaging::Handover>()) {
    if (!m_log) m_log = [](std::string_view category, std::string_view message) { SystemLog::error(category, message); };
    // A voice folder from an earlier version may be open to every user.
    Common::tightenFolder(std::filesystem::path(m_profiles.directory().toStdString()));
    // Copies of the corpus that an import cut short at the last quit left behind.
    VoiceStaging::discardAll(m_profiles.directory());
}

VoiceCoordinator::~VoiceCoordinator() {
    // Requests still in flight stop (a rewrite, a download, a check); they
    // find the coordinator gone. Workers still running remove their staging
    // folders themselves.
    if (m_rewriteCancel) m_rewriteCancel->cancel();
    m_lifetime.cancel();
    m_handover->close();
}

// --- properties ---

namespace {

// Stores the value when it differs from the slot's (by `same`); true when it did.
template <class T, class Same = std::equal_to<>>
bool assign(T& slot, T value, Same same = {}) {
    if (same(slot, value)) return false;
    slot = std::move(value);
    return true;
}

bool sameText(const QString& a, const QString& b) { return canonicallyEqual(a.toStdString(), b.toStdString()); }

}  // namespace

void VoiceCoordinator::setState(VoiceState state) {
    if (!assign(m_state, std::move(state))) return;
    // What an import added is said on the pages that follow it only.
    switch (m_state.kind()) {
        case VoiceState::Case::importing:
        case VoiceState::Case::buildingProfile:
        case VoiceState::Case::ready:
        case VoiceState::Case::corpusNotReady: break;
        default: setImportAdded(std::nullopt);
    }
    emit stateChanged();
}

void VoiceCoordinator::setImportAdded(std::optional<std::int64_t> added) {
    if (assign(m_importAdded, added)) emit importAddedChanged();
}

void VoiceCoordinator::setDraft(const QString& draft) {
    if (assign(m_draft, draft, sameText)) emit draftChanged();
}

void VoiceCoordinator::setMeta(std::optional<VoiceCorpusMeta> meta) {
    if (assign(m_meta, std::move(meta))) emit metaChanged();
}

void VoiceCoordinator::setModelState(std::optional<VoiceModelState> state) {
    if (assign(m_modelState, state)) emit modelStateChanged();
}

void VoiceCoordinator::setProfileStamp(std::optional<VoiceProfileStamp> stamp) {
    if (assign(m_profileStamp, std::move(stamp))) emit profileStampChanged();
}

void VoiceCoordinator::setRewrittenDraft(const QString& text) {
    if (assign(m_rewrittenDraft, text, sameText)) emit rewrittenDraftChanged();
}

void VoiceCoordinator::setLastRewrite(std::optional<RewriteResult> result) {
    if (assign(m_lastRewrite, std::move(result))) emit lastRewriteChanged();
}

void VoiceCoordinator::setAttempt(int attempt, bool always) {
    if (attempt == m_attempt && !always) return;
    m_attempt = attempt;
    emit attemptChanged();
}

bool VoiceCoordinator::canRewrite() const { return !VoiceText::isBlank(m_draft); }

int VoiceCoordinator::blocksInRun() const {
    return static_cast<int>(VoiceEngine::VoiceStructure::blocks(m_rewrittenDraft.toStdString()).size());
}

std::optional<VoiceCorpusMeta> VoiceCoordinator::loadMetaOrNone() const {
    try {
        return m_corpus.loadMeta();
    } catch (...) {
        return std::nullopt;
    }
}

VoicePronoun VoiceCoordinator::currentPronoun() const { return m_pronoun ? m_pronoun() : VoicePronoun::they; }

QDateTime VoiceCoordinator::currentTime() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

// --- setup ---

QCoro::Task<> VoiceCoordinator::refresh(VoiceRuntime::CancellationToken stop) {
    QPointer self(this);
    const VoiceState before = m_state;
    setState(VoiceState::checkingOllama());
    // The check stops when the caller stops it or the coordinator goes.
    const VoiceRuntime::CancellationToken ask;
    const auto stopping = stop.onCancel([ask] { ask.cancel(); });
    const auto ending = m_lifetime.onCancel([ask] { ask.cancel(); });
    // Each awaited task is a named value: GCC 12 mishandles temporaries inside co_await.
    auto asking = m_lifecycle.state(ask);
    const VoiceModelState answer = co_await asking;
    if (!self) co_return;
    if (stop.isCancelled()) {
        // Nothing was found out: the state goes back to what it was.
        if (m_state.is(VoiceState::Case::checkingOllama)) setState(before);
        co_return;
    }
    setModelState(answer);
    // An import or a profile build that started meanwhile keeps its page.
    if (isBusy()) co_return;
    switch (answer) {
        case VoiceModelState::ollamaMissing: setState(VoiceState::ollamaMissing()); co_return;
        case VoiceModelState::modelMissing: setState(VoiceState::modelMissing()); co_return;
        case VoiceModelState::insufficientMemory: setState(VoiceState::insufficientMemory()); co_return;
        case VoiceModelState::ready: break;
    }
    setMeta(loadMetaOrNone());
    setProfileStamp(m_profiles.stamp());
    if (isCorpusReady()) {
        auto ensuring = ensureProfile();
        co_await ensuring;
    } else {
        setState(VoiceState::corpusNotReady(m_meta));
    }
}

QCoro::Task<> VoiceCoordinator::refreshOnAppear(VoiceRuntime::CancellationToken stop) {
    if (m_importPanelRequested) {
        m_importPanelRequested = false;
        if (m_state.is(VoiceState::Case::corpusNotReady)) co_return;
    }
    switch (m_state.kind()) {
        case VoiceState::Case::pullingModel:
        case VoiceState::Case::importing:
        case VoiceState::Case::rewriting:
        case VoiceState::Case::result:
        case VoiceState::Case::buildingProfile: co_return;
        default: break;
    }
    auto refreshing = refresh(std::move(stop));
    co_await refreshing;
}

QCoro::Task<std::optional<std::string>> VoiceCoordinator::corpusFingerprint() const {
    const QString corpusPath = QString::fromStdString(m_corpus.corpusURL().string());
    auto job = [corpusPath] { return VoiceProfileStore::fingerprint(corpusPath); };
    QFuture<std::optional<std::string>> reading = QtConcurrent::run(std::move(job));
    co_return co_await reading;
}

QCoro::Task<> VoiceCoordinator::ensureProfile() {
    // An import checks the profile itself once it has stored its rows; a
    // build that runs makes it.
    if (isBusy()) co_return;
    auto ensuring = ensureProfileNow();
    co_await ensuring;
}

QCoro::Task<> VoiceCoordinator::ensureProfileNow() {
    QPointer self(this);
    const JobScope job(*this);
    const std::uint64_t generation = m_generation;
    auto reading = corpusFingerprint();
    const std::optional<std::string> fingerprint = co_await reading;
    if (!self || generation != m_generation) co_return;
    if (!fingerprint) {
        setMeta(loadMetaOrNone());
        setProfileStamp(m_profiles.stamp());
        setState(VoiceState::corpusNotReady(m_meta));
        co_return;
    }
    const VoicePronoun pronoun = currentPronoun();
    if (m_profiles.isStale(*fingerprint, std::string(rawValue(pronoun)))) {
        auto building = rebuildProfile(*fingerprint, pronoun);
        co_await building;
        co_return;
    }
    setProfileStamp(m_profiles.stamp());
    setState(VoiceState::ready());
}

void VoiceCoordinator::showImportPanel(bool pendingAppearance) {
    // While an import or a profile build runs its page stays on show: no
    // second import starts beside it.
    if (isBusy()) return;
    setMeta(loadMetaOrNone());
    setProfileStamp(m_profiles.stamp());
    m_importPanelRequested = pendingAppearance;
    setImportAdded(std::nullopt);
    setState(VoiceState::corpusNotReady(m_meta));
}

void VoiceCoordinator::reloadCorpus() {
    setMeta(loadMetaOrNone());
    setProfileStamp(m_profiles.stamp());
}

}  // namespace Parvelle
