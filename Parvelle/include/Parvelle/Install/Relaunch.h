#pragma once
// Starts the moved copy and waits until it runs. There is one running copy
// per user with one global shortcut, so this copy first gives up its claim
// and lets go of its shortcut (the new copy could take neither otherwise);
// once the new copy answers as the running copy, `running` is emitted. When
// the new copy cannot start, ends before it answers, or does not answer in
// time, this copy takes its claim and its shortcut back and `failed` is
// emitted. The executable is started with an argument list, never through a
// shell; the one argument tells the new copy that an earlier copy started it.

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
        // Let go of and take back this copy's global shortcut.
        std::function<void()> releaseShortcuts;
        std::function<void()> reclaimShortcuts;
        // True once the new copy answers as the running copy.
        std::function<bool()> newCopyAnswers;
        int pollMilliseconds = 100;
        int timeoutMilliseconds = 20000;
    };

    // The argument the new copy is started with: an earlier copy, on its way
    // out, started it.
    static const QString argument;
    // How long a copy so started waits for the earlier one to let go of a
    // shortcut it still holds before it reports the shortcut as taken.
    static constexpr int earlierCopyPatienceMs = 5000;

    explicit Relaunch(Dependencies dependencies, QObject* parent = nullptr);

    // Starts the executable, detached, with `argument` alone, in its own folder.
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
