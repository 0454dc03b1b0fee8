#pragma once
// Starts the moved copy and waits until it runs. There is one running copy
// per user, so this copy first gives up its claim (the new copy could not
// take it otherwise); once the new copy answers as the running copy, `running`
// is emitted. When the new copy cannot start, ends before it answers, or does
// not answer in time, this copy takes its claim back and `failed` is emitted.
// The executable is started with an argument list, never through a shell.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace Parvelle {

class ProcessLauncher;

class Relaunch : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        ProcessLauncher* launcher = nullptr;
        // Give up and take back this copy's claim as the one running copy.
        std::function<void()> releaseInstance;
        std::function<void()> reclaimInstance;
        // True once the new copy answers as the running copy.
        std::function<bool()> newCopyAnswers;
        int pollMilliseconds = 100;
        int timeoutMilliseconds = 20000;
    };

    explicit Relaunch(Dependencies dependencies, QObject* parent = nullptr);

    // Starts the executable, detached, with no arguments, in its own folder.
    void start(const QString& executable);

signals:
    void running();
    void failed(const QString& error);

private:
    void poll();
    void fail(const QString& error);

    Dependencies m_dependencies;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::optional<qint64> m_pid;
};

}  // namespace Parvelle
