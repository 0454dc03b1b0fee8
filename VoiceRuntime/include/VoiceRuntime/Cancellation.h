#pragma once
// A cancellation flag shared between the code that starts an operation and the
// operation itself. Cancelling sets the flag and runs every registered handler
// once (for example aborting a network reply in flight). Tokens are cheap
// copies of one shared state and are meant for the thread that runs the event
// loop the operation lives on.

#include <functional>
#include <map>
#include <memory>

namespace VoiceRuntime {

class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    // A registration that removes its handler when destroyed. A handler
    // registered on a token that is already cancelled runs at once.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

    private:
        friend class CancellationToken;
        struct State;
        Registration(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
        std::weak_ptr<State> state_;
        int id_ = 0;
    };

    [[nodiscard]] Registration onCancel(std::function<void()> handler) const;

private:
    std::shared_ptr<Registration::State> state_;
};

// Thrown by operations that stopped because their token was cancelled.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

}  // namespace VoiceRuntime
