#pragma once
// Events handed from the request's task to the reader of a streamed chat. The
// request never waits for the reader; what the reader has not taken yet is
// held up to a limit, past which the stream stops and fails rather than keep
// a runaway reply in memory a second time.

#include <coroutine>
#include <cstddef>
#include <deque>
#include <exception>

#include <QMetaObject>
#include <QObject>

#include "VoiceRuntime/Cancellation.h"
#include "VoiceRuntime/OllamaTypes.h"

namespace VoiceRuntime {

struct EventChannel {
    // Far more than a reader that keeps up ever lets wait.
    static constexpr std::size_t defaultMaxQueuedBytes = 16 * 1024 * 1024;

    // `stop` is cancelled when the events waiting pass the limit.
    explicit EventChannel(CancellationToken stop, std::size_t maxQueuedBytes = defaultMaxQueuedBytes)
        : stop(std::move(stop)), maxQueuedBytes(maxQueuedBytes) {}

    std::deque<OllamaChatEvent> events;
    bool finished = false;
    std::exception_ptr error;
    std::coroutine_handle<> reader;
    QObject context;  // posted wake-ups die with the channel
    CancellationToken stop;
    std::size_t maxQueuedBytes;
    std::size_t queuedBytes = 0;
    bool overflowed = false;

    static std::size_t bytesOf(const OllamaChatEvent& event) {
        return event.text.size() + event.reply.content.size() + 64;
    }

    void wakeReader() {
        if (!reader) {
            return;
        }
        // Resume the reader from the event loop, never from inside the
        // network code that produced the event.
        QMetaObject::invokeMethod(
            &context,
            [this] {
                if (auto handle = std::exchange(reader, {})) {
                    handle.resume();
                }
            },
            Qt::QueuedConnection);
    }
    void push(OllamaChatEvent event) {
        if (overflowed || finished) {
            return;
        }
        const std::size_t bytes = bytesOf(event);
        if (queuedBytes + bytes > maxQueuedBytes) {
            overflowed = true;
            stop.cancel();
            return;
        }
        queuedBytes += bytes;
        events.push_back(std::move(event));
        wakeReader();
    }
    OllamaChatEvent pop() {
        OllamaChatEvent event = std::move(events.front());
        events.pop_front();
        queuedBytes -= bytesOf(event);
        return event;
    }
    // A stream that overflowed ends in a failure however its request ended.
    void finish(std::exception_ptr failure) {
        if (finished) {
            return;
        }
        finished = true;
        error = overflowed ? std::make_exception_ptr(OllamaError::unreachable()) : std::move(failure);
        wakeReader();
    }

    struct Wait {
        EventChannel* channel;
        bool await_ready() const noexcept { return !channel->events.empty() || channel->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { channel->reader = handle; }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }
};

}  // namespace VoiceRuntime
