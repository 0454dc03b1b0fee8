/*
 * Implements a shared cancellation flag with callbacks. Copies of a token share one State through
 * the shared pointer, and cancel() runs each registered handler once. A Registration holds the
 * state weakly and removes its handler when it is destroyed or assigned over.
 */
#include "VoiceRuntime/Cancellation.h"

#include <utility>
#include <vector>

namespace VoiceRuntime {

struct CancellationToken::Registration::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> handlers;
};

CancellationToken::CancellationToken() : state_(std::make_shared<Registration::State>()) {}

void CancellationToken::cancel() const {
    if (state_->cancelled) {
        return;
    }
    state_->cancelled = true;
    // Handlers may drop registrations (their own or others') while they run.
    auto state = state_;
    // The local copy keeps State alive even if a handler destroys the last token. Each node is
    // extracted before its handler runs, so a handler dropping its own Registration finds nothing
    // to erase. Handlers run in registration order, since ids only grow.
    while (!state->handlers.empty()) {
        auto node = state->handlers.extract(state->handlers.begin());
        node.mapped()();
    }
}

bool CancellationToken::isCancelled() const { return state_->cancelled; }

// On a token already cancelled, the handler runs at once and an empty Registration comes back,
// whose destructor erases nothing.
CancellationToken::Registration CancellationToken::onCancel(std::function<void()> handler) const {
    if (state_->cancelled) {
        handler();
        return {};
    }
    const int id = state_->nextId++;
    state_->handlers.emplace(id, std::move(handler));
    return Registration(state_, id);
}

CancellationToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept {
    // Before taking over the other registration, this one gives up the handler it held.
    if (this != &other) {
        if (auto state = state_.lock()) {
            state->handlers.erase(id_);
        }
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancellationToken::Registration::~Registration() {
    if (auto state = state_.lock()) {
        state->handlers.erase(id_);
    }
}

}  // namespace VoiceRuntime
