#pragma once
// A worker's result, awaited through the event loop even when it is already
// there: whatever the worker posted to the main thread before it ended (its
// progress reports) is delivered before the coroutine goes on.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <coroutine>
#include <utility>

namespace Parvelle {

template <typename T>
class AfterPostedEvents {
public:
    explicit AfterPostedEvents(QFuture<T> future) : m_future(std::move(future)) {}

    // Never taken at once: a finished future's watcher learns so from a posted
    // event, which comes after those the worker posted.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, waiting] {
            watcher->deleteLater();
            waiting.resume();
        });
        watcher->setFuture(m_future);
    }
    T await_resume() { return m_future.result(); }

private:
    QFuture<T> m_future;
};

}  // namespace Parvelle
