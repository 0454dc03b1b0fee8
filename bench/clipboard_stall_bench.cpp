// How long the app's main thread stops answering (its longest stretch without
// running its event loop) while another program's copy is read: a 3840x2160
// picture copied from a Qt program, looked at by a clean-on-copy poll and by
// a hotkey press (with trust the hotkey snapshots the clipboard first), and a
// 5 MB text cleaned on copy, with the popover hidden and open. The copies are
// made by this executable started again as the other program; the X11
// clipboard is needed (the benchmarks skip themselves without a display).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "AppBenchSupport.h"
#include "Parvelle/Copy/AppStrings.h"
#include "QtBenchmarkMain.h"
#include "e2e/Screenshot.h"

using namespace Parvelle;
using Clock = std::chrono::steady_clock;

namespace {

QString g_self;

// The other program: copies what it is told on its standard input, one line
// each ("picture", or "text N" for N bytes of text with findings), and says
// "copied" once it owns the clipboard.
int runOwner() {
    const QImage picture = ParvelleTest::screenshot();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "picture") {
            QGuiApplication::clipboard()->setImage(picture);
        } else if (line.rfind("text ", 0) == 0) {
            auto* mime = new QMimeData;
            mime->setData(QStringLiteral("text/plain"), AppBench::sampleText(std::stoul(line.substr(5))));
            QGuiApplication::clipboard()->setMimeData(mime);
        }
        QCoreApplication::processEvents();
        std::printf("copied\n");
        std::fflush(stdout);
        // Answers the app's requests until the next line comes.
        QEventLoop serving;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &serving, [&] {
            pollfd descriptor{0, POLLIN, 0};
            if (::poll(&descriptor, 1, 0) > 0) serving.quit();
        });
        poll.start(5);
        serving.exec();
    }
    return 0;
}

class Owner {
public:
    Owner() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(g_self, {QStringLiteral("--owner")});
        m_process.waitForStarted(10000);
    }
    ~Owner() {
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished();
    }
    // Makes the copy and waits until the app has seen the clipboard change.
    void copy(const QByteArray& what, const Pasteboard& pasteboard) {
        const auto before = pasteboard.changeCount();
        m_process.write(what + "\n");
        m_process.waitForBytesWritten();
        while (!m_process.canReadLine()) m_process.waitForReadyRead(100);
        m_process.readLine();
        while (pasteboard.changeCount() == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    QProcess m_process;
};

// The longest stretch between two turns of the main thread's event loop.
class StallMeter {
public:
    StallMeter() {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { mark(); });
    }
    void start() {
        m_longest = {};
        m_last = Clock::now();
        m_tick.start();
    }
    double stop() {
        mark();
        m_tick.stop();
        return std::chrono::duration<double>(m_longest).count();
    }

private:
    void mark() {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_tick;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

// Runs `work` from the event loop and the loop until `done` says so; the
// longest stall meanwhile, and how long it all took.
struct Measured {
    double longestStall = 0;
    double answered = 0;
};
template <class Work, class Done>
Measured measure(Work work, Done done) {
    StallMeter meter;
    meter.start();
    const auto start = Clock::now();
    QTimer::singleShot(0, work);
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double answered = std::chrono::duration<double>(Clock::now() - start).count();
    return {meter.stop(), answered};
}

bool haveX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Per iteration the longest stall; over all of them the worst stall and the slowest answer.
struct Worst {
    double stall = 0;
    double answered = 0;
    void add(benchmark::State& state, const Measured& m) {
        state.SetIterationTime(m.longestStall);
        stall = std::max(stall, m.longestStall);
        answered = std::max(answered, m.answered);
    }
    void report(benchmark::State& state) const {
        state.counters["worstStallMs"] = stall * 1000;
        state.counters["answeredMs"] = answered * 1000;
    }
};

// One clean-on-copy poll of a new copy, until its examination has ended.
Measured pollOnce(CleanOnCopyMonitor& monitor) {
    bool done = false;
    const auto connection =
        QObject::connect(&monitor, &CleanOnCopyMonitor::examined, [&](const CleanOnCopyOutcome&) { done = true; });
    const Measured m = measure(
        [&] {
            if (monitor.poll() != CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::examining)) done = true;
        },
        [&] { return done; });
    QObject::disconnect(connection);
    return m;
}

void BM_CleanOnCopyPollOfAPicture(benchmark::State& state) {
    if (!haveX11()) return state.SkipWithError("needs an X display");
    AppBench::RunningApp app;
    app.model->updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = true; });
    CleanOnCopyMonitor& monitor = *app.model->cleanOnCopyMonitor();
    monitor.stop();  // polled here, once per copy
    Owner owner;
    Worst worst;
    for (auto _ : state) {
        owner.copy("picture", app.pasteboard);
        worst.add(state, pollOnce(monitor));
    }
    worst.report(state);
}
BENCHMARK(BM_CleanOnCopyPollOfAPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HotkeyOnAPicture(benchmark::State& state) {
    if (!haveX11()) return state.SkipWithError("needs an X display");
    AppBench::RunningApp app(state.range(0) != 0);
    Owner owner;
    Worst worst;
    for (auto _ : state) {
        owner.copy("picture", app.pasteboard);
        bool done = false;
        worst.add(state, measure([&] { app.model->handleHotkey(); done = true; }, [&] { return done; }));
        if (app.model->status() != AppStrings::Status::nothingSelectedOrOnClipboard &&
            app.model->status() != AppStrings::Status::nothingOnClipboard)
            state.SkipWithError("the hotkey found something to clean");
    }
    worst.report(state);
}
BENCHMARK(BM_HotkeyOnAPicture)
    ->ArgNames({"trusted"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CleanOnCopyOfALongText(benchmark::State& state) {
    if (!haveX11()) return state.SkipWithError("needs an X display");
    AppBench::RunningApp app;
    app.model->updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = true; });
    if (state.range(1) != 0) app.popover->showWindow();
    CleanOnCopyMonitor& monitor = *app.model->cleanOnCopyMonitor();
    monitor.stop();
    Owner owner;
    const QByteArray copy = "text " + QByteArray::number(state.range(0));
    Worst worst;
    for (auto _ : state) {
        owner.copy(copy, app.pasteboard);
        const int before = app.model->undoStack().count();
        worst.add(state, pollOnce(monitor));
        AppBench::drain();
        if (app.model->undoStack().count() == before) state.SkipWithError("the copy was not cleaned");
    }
    worst.report(state);
}
BENCHMARK(BM_CleanOnCopyOfALongText)
    ->ArgNames({"bytes", "popoverOpen"})
    ->Args({5 * 1000 * 1000, 0})
    ->Args({5 * 1000 * 1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    g_self = QString::fromLocal8Bit(argv[0]);
    if (argc == 2 && std::string(argv[1]) == "--owner") {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication application(argc, argv);
        return runOwner();
    }
    return QtBenchmark::run(argc, argv, true);
}
