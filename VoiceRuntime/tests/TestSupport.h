#pragma once
// Helpers shared by the runtime's tests: driving coroutines to completion and
// reading back what the fake server received.

#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FakeOllamaServer.h"
#include "VoiceRuntime/OllamaClient.h"

namespace VoiceRuntime {
inline void PrintTo(const OllamaError& error, std::ostream* out) { *out << error.what(); }
inline void PrintTo(const OllamaChatReply& r, std::ostream* out) {
    *out << "reply{content=\"" << r.content << "\", model=\"" << r.model << "\", doneReason="
         << (r.doneReason ? *r.doneReason : std::string("none")) << ", eval=" << r.evalCount
         << ", promptEval=" << r.promptEvalCount << ", thinkKeyRejected=" << r.thinkKeyRejected << "}";
}
inline void PrintTo(const OllamaChatEvent& e, std::ostream* out) {
    if (e.kind == OllamaChatEvent::Kind::token) {
        *out << "token(\"" << e.text << "\")";
    } else {
        *out << "done(";
        PrintTo(e.reply, out);
        *out << ")";
    }
}
}  // namespace VoiceRuntime

namespace RuntimeTest {

// Runs the task in a nested event loop and hands back its value or rethrows
// its exception (QCoro::waitFor would never return from a task that throws).
template <typename T>
T run(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                result = true;
            } else {
                result = co_await inner;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Runs the task and answers the OllamaError it throws (nothing when it
// succeeded or threw something else).
template <typename T>
std::optional<VoiceRuntime::OllamaError> errorOf(QCoro::Task<T>&& task) {
    try {
        run(std::move(task));
    } catch (const VoiceRuntime::OllamaError& error) {
        return error;
    }
    return std::nullopt;
}

struct Collected {
    std::vector<VoiceRuntime::OllamaChatEvent> events;
    std::optional<VoiceRuntime::OllamaError> error;
};

// Reads a chat stream to its end, or up to `limit` events when given.
inline QCoro::Task<Collected> collect(QCoro::AsyncGenerator<VoiceRuntime::OllamaChatEvent> stream,
                                      std::size_t limit = SIZE_MAX) {
    Collected out;
    try {
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            out.events.push_back(*it);
            if (out.events.size() >= limit) {
                break;
            }
        }
    } catch (const VoiceRuntime::OllamaError& error) {
        out.error = error;
    }
    co_return out;
}

inline nlohmann::json bodyOf(const FakeOllama::Request& request) {
    return nlohmann::json::parse(request.body.toStdString());
}

// Spins the event loop until the condition holds or the time runs out.
template <typename Condition>
bool spinUntil(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace RuntimeTest
