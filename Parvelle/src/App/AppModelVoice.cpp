// The application model's side of the voice feature: creating its
// coordinator, opening the Voice window and the clipboard rewrite.
#include <QPointer>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Preferences/AppPaths.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceText.h"
#include "Parvelle/Voice/VoiceWindowPresenting.h"

namespace Parvelle {

// Uses the injected services where given. Otherwise it falls back to an Ollama client on the
// default address with a 600.0 timeout, the system's physical memory and the app's voice
// directory. The pronoun and pasteboard callbacks hold a weak pointer: once the model is gone, the
// pronoun falls back to they and pasteboard changes are dropped.
std::unique_ptr<VoiceCoordinator> AppModel::makeVoiceCoordinator() {
    QPointer<AppModel> weak(this);
    VoiceCoordinator::Services voice;
    voice.client = m_services.voiceClient ? m_services.voiceClient
                                          : std::make_shared<VoiceRuntime::OllamaClient>(
                                                VoiceRuntime::OllamaClient::defaultBaseURL(), 600.0);
    voice.physicalMemory = m_services.physicalMemory.value_or(VoiceRuntime::ModelLifecycle::systemPhysicalMemory());
    voice.directory = m_services.voiceDirectory.isEmpty() ? AppPaths::voiceDirectory() : m_services.voiceDirectory;
    voice.pronoun = [weak] { return weak ? weak->m_preferences.voicePronounValue() : VoicePronoun::they; };
    voice.seeds = VoiceCoordinator::RewriteSession::defaultSeeds;
    voice.pasteboard = m_services.pasteboard;
    voice.pasteboardDidChange = [weak](std::int64_t changeCount) {
        if (weak) weak->pasteboardDidChange(changeCount);
    };
    voice.progressInterval = 0.05;
    return std::make_unique<VoiceCoordinator>(std::move(voice));
}

void AppModel::openVoice(bool showingImport) {
    const QString box = pasteBoxText();
    // The paste box text becomes the draft only when it has text and the draft is blank, so an
    // existing draft is kept.
    if (!VoiceText::isBlank(box) && VoiceText::isBlank(m_voice->draft())) m_voice->setDraft(box);
    // The panel is asked to open with true when there is no voice window or it is not yet visible.
    if (showingImport) m_voice->showImportPanel(!m_voiceWindow || !m_voiceWindow->isVoiceWindowVisible());
    if (m_voiceWindow) m_voiceWindow->presentVoiceWindow();
}

QCoro::Task<> AppModel::rewriteClipboard() {
    QPointer<AppModel> weak(this);
    auto rewriting = m_voice->rewriteClipboard();
    // The weak pointer is checked after the await because the model may be destroyed while the
    // rewrite runs.
    co_await rewriting;
    if (weak) openVoiceIfNeeded();
}

QCoro::Task<> AppModel::tryRewriteAgain() {
    QPointer<AppModel> weak(this);
    auto rewriting = m_voice->tryAgain();
    co_await rewriting;
    if (weak) openVoiceIfNeeded();
}

void AppModel::openVoiceIfNeeded() {
    // The popover's failure card tells only that the model did not finish;
    // the window's failure page tells every other failure.
    const VoiceState& state = m_voice->state();
    // A rewrite failure stays on the popover's card. Any other failure, or a state the coordinator
    // says needs the window, opens the Voice window without the import panel.
    if (m_voice->needsWindow() || (state.is(VoiceState::Case::failed) && !state.isFailed(VoiceError::rewrite)))
        openVoice(false);
}

}  // namespace Parvelle
