// The coordinator's rewrite: where the text comes from, one run at a time,
// progress reports turned into states at a bounded rate, and the copy.
#include <QPointer>

#include "ProgressThrottle.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"
#include "Parvelle/Platform/Pasteboard.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceText.h"

namespace Parvelle {

using VoiceRuntime::CancellationToken;
using VoiceRuntime::RewriteProgress;

// States still in setup are refreshed first, and the rewrite goes on only if that refresh ends in
// ready. Finished or idle states go straight on. States that are busy return without reading the
// clipboard.
QCoro::Task<> VoiceCoordinator::rewriteClipboard() {
    QPointer self(this);
    switch (m_state.kind()) {
        case VoiceState::Case::corpusNotReady:
        case VoiceState::Case::checkingOllama:
        case VoiceState::Case::ollamaMissing:
        case VoiceState::Case::insufficientMemory:
        case VoiceState::Case::modelMissing:
        {
            auto refreshing = refresh();
            co_await refreshing;
        }
            // The refresh may end in any page, such as modelMissing. That page is left on show and
            // nothing is read.
            if (!self || !m_state.is(VoiceState::Case::ready)) co_return;
            break;
        case VoiceState::Case::result:
        case VoiceState::Case::failed:
        case VoiceState::Case::ready:
        case VoiceState::Case::clipboardEmpty: break;
        case VoiceState::Case::pullingModel:
        case VoiceState::Case::importing:
        case VoiceState::Case::rewriting:
        case VoiceState::Case::buildingProfile: co_return;
    }
    // The clipboard is read only after any refresh, so text copied during the check is the one
    // used.
    const std::optional<QString> text = clipboardText();
    if (!text) {
        setState(VoiceState::clipboardEmpty());
        co_return;
    }
    // Attempt 0 runs the base seeds unchanged.
    setAttempt(0);
    auto starting = start(*text);
    co_await starting;
}

QCoro::Task<> VoiceCoordinator::rewrite() {
    setAttempt(0);
    auto starting = start(m_draft);
    co_await starting;
}

// `always` forces `attemptChanged` even when the number would compare equal. The text reused is
// the trimmed input of the last run, not its output.
QCoro::Task<> VoiceCoordinator::tryAgain() {
    setAttempt(m_attempt + 1, true);
    auto starting = start(m_rewrittenDraft);
    co_await starting;
}

// Gives nullopt for each of these: no pasteboard, an off-limits clipboard before or after the
// read, a change during the read, no string, or blank text. Text that passes is returned
// untrimmed.
std::optional<QString> VoiceCoordinator::clipboardText() const {
    if (!m_pasteboard) return std::nullopt;
    // The types are asked again after the read, and the change count compared:
    // a concealed clipboard that replaced the text meanwhile is not used.
    const std::int64_t before = m_pasteboard->changeCount();
    if (PasteboardHygiene::isOffLimits(*m_pasteboard)) return std::nullopt;
    std::optional<QString> text = m_pasteboard->string();
    if (m_pasteboard->changeCount() != before || PasteboardHygiene::isOffLimits(*m_pasteboard)) return std::nullopt;
    if (!text || VoiceText::isBlank(*text)) return std::nullopt;
    return text;
}

// Setting `m_rewriteCancel` before the first await is what blocks a second start while this run is
// still in `ensureProfile`.
QCoro::Task<> VoiceCoordinator::start(QString text) {
    // One run at a time: also while a started run is still checking the
    // profile, before it shows rewriting. None while an import or a profile
    // build changes what it would read.
    if (m_state.is(VoiceState::Case::rewriting) || m_rewriteCancel || isBusy()) co_return;
    QPointer self(this);
    const CancellationToken cancel;
    const std::uint64_t number = ++m_runNumber;
    m_rewriteCancel = cancel;
    auto running = run(std::move(text), cancel);
    co_await running;
    if (!self) co_return;
    // The token is cleared only while it still belongs to this run's number.
    if (m_runNumber == number) m_rewriteCancel.reset();
}

QCoro::Task<> VoiceCoordinator::run(QString text, CancellationToken cancel) {
    QPointer self(this);
    const QString trimmed = VoiceText::trimmed(text);
    // Blank input ends quietly with no state change.
    if (trimmed.isEmpty()) co_return;
    {
        auto ensuring = ensureProfile();
        co_await ensuring;
    }
    if (!self) co_return;
    // Failed and corpusNotReady pages set by the profile check are kept as they are. Any other
    // non-ready state becomes a notReady failure.
    if (!m_state.is(VoiceState::Case::ready)) {
        if (!m_state.is(VoiceState::Case::failed) && !m_state.is(VoiceState::Case::corpusNotReady))
            setState(VoiceState::failed(VoiceError::notReady));
        co_return;
    }
    const std::optional<std::string> profile = m_profiles.load();
    if (!profile) {
        setState(VoiceState::failed(VoiceError::notReady));
        co_return;
    }
    std::vector<std::int64_t> seeds;
    const auto count = static_cast<std::int64_t>(m_seeds.size());
    // Each attempt shifts every seed by the seed count. Example: with seeds {11, 22, 33}, attempt
    // 1 gives {14, 25, 36} and attempt 2 gives {17, 28, 39}, so no attempt repeats an earlier
    // seed.
    for (const std::int64_t seed : m_seeds) seeds.push_back(seed + m_attempt * count);
    // Stored before the run starts: `tryAgain`, `noteSeed`, `blocksInRun` and `backToDraft` read
    // this text.
    setRewrittenDraft(trimmed);
    // Clears the last accepted report, so the first progress report of this run is shown
    // regardless of the previous run's timing.
    m_progressThrottle->reset();
    setState(VoiceState::rewriting(1, seeds.front(), 0, {}, RewritePass::whole));

    // The session's reports reach the coordinator through the event loop, so
    // one that arrives after the run has ended finds another state and is dropped.
    const RewriteSession::OnSeed onSeed = [self](std::int64_t index, std::int64_t seed) {
        if (!self) return;
        // Queued delivery posts the call to the coordinator's thread. The inner check of `self`
        // covers a coordinator deleted before the event runs.
        QMetaObject::invokeMethod(
            self.data(), [self, index, seed] { if (self) self->noteSeed(index, seed); }, Qt::QueuedConnection);
    };
    const RewriteSession::OnProgress onProgress = [self](const RewriteProgress& progress) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self, progress] { if (self) self->noteProgress(progress); }, Qt::QueuedConnection);
    };
    try {
        auto rewriting = m_session.rewrite(trimmed.toStdString(), *profile, seeds, onSeed, onProgress, cancel);
        RewriteResult result = co_await rewriting;
        if (!self) co_return;
        // The result is also kept apart from the state, so `copyLastRewrite` still has it after
        // the page moves back to ready.
        setLastRewrite(result);
        setState(VoiceState::result(std::move(result)));
    } catch (const std::exception& error) {
        if (!self) co_return;
        // A cancellation, whether signalled by the exception type or by the token, returns to
        // ready without logging. Only other `std::exception`s are logged and shown as failures.
        if (dynamic_cast<const VoiceRuntime::OperationCancelled*>(&error) || cancel.isCancelled()) {
            setState(VoiceState::ready());
        } else {
            m_log("voice", std::string("rewrite failed: ") + error.what());
            setState(VoiceState::failed(VoiceError::rewrite));
        }
    }
}

// A new seed resets the throttle, so that seed's first progress report is shown at once. The
// synthetic progress of 0 of 1 words only gives `fraction()` the seed's starting point.
// `seedCount` is kept at least 1.
void VoiceCoordinator::noteSeed(std::int64_t index, std::int64_t seed) {
    if (!isRewriting()) return;
    m_progressThrottle->reset();
    RewriteProgress progress;
    progress.seedIndex = index;
    progress.seedCount = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_seeds.size()));
    progress.seed = seed;
    progress.wordsSoFar = 0;
    progress.expectedWords = 1;
    progress.pass = RewritePass::whole;
    progress.blockPassMayFollow =
        RewriteSession::blockPassPossible(VoiceRuntime::VoiceEngineServices{}, m_rewrittenDraft.toStdString());
    setState(VoiceState::rewriting(index + 1, seed, progress.fraction(), {}, RewritePass::whole));
}

void VoiceCoordinator::noteProgress(const RewriteProgress& progress) {
    // Example with a 0.25 s interval: reports at 0, 0.1 and 0.3 s show the first and third, and
    // the second is dropped.
    if (!isRewriting() || !m_progressThrottle->accept()) return;
    setState(VoiceState::rewriting(progress.seedIndex + 1, progress.seed, progress.fraction(), progress.partial,
                                   progress.pass));
}

// Only signals the token. The run's catch then sets ready; with no run this does nothing.
void VoiceCoordinator::cancelRewrite() {
    if (m_rewriteCancel) m_rewriteCancel->cancel();
}

// Only from a result page. The draft becomes the trimmed input of that run, not the rewrite, and
// `sameText` keeps an equal draft from re-emitting.
void VoiceCoordinator::backToDraft() {
    if (!m_state.is(VoiceState::Case::result)) return;
    setDraft(m_rewrittenDraft);
    setState(VoiceState::ready());
}

// The change-count callback runs whenever it is set, even if nothing was written. The return value
// tells only whether the write happened.
bool VoiceCoordinator::copyLastRewrite() {
    if (!m_lastRewrite || !m_pasteboard) return false;
    const auto outcome =
        PasteboardSnapshot::plainText(QString::fromStdString(m_lastRewrite->best.text)).write(*m_pasteboard);
    if (m_pasteboardDidChange) m_pasteboardDidChange(outcome.changeCount);
    return outcome.didWrite;
}

}  // namespace Parvelle
