// Resident memory of the running app (application model, popover controller,
// system clipboard) before and after twelve hotkey cleans of 5 MB of text with
// findings: the undo history keeps ten of them. Measured right after the last
// clean and once the app has been idle for a second. A process of its own, so
// that nothing else it did is counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>

#include "AppBenchSupport.h"
#include "QtBenchmarkMain.h"

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void BM_ResidentMemoryAfterTwelveLargeCleans(benchmark::State& state) {
    for (auto _ : state) {
        AppBench::RunningApp app;
        AppBench::drain();
        const double before = residentMegabytes();
        const QByteArray text = AppBench::sampleText(5 * 1000 * 1000);
        for (int i = 0; i < 12; ++i) {
            // Each copy a little different, as real copies are.
            QByteArray copy = text;
            copy[0] = static_cast<char>('A' + i);
            AppBench::putOnClipboard(copy);
            app.model->handleHotkey();
            AppBench::drain();
        }
        state.counters["rss_before_MB"] = before;
        state.counters["rss_right_after_MB"] = residentMegabytes();
        // The app idle for a second, as it is between the user's cleans.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["rss_idle_after_MB"] = residentMegabytes();
        state.counters["undo_records"] = app.model->undoStack().count();
    }
}
BENCHMARK(BM_ResidentMemoryAfterTwelveLargeCleans)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmark::run(argc, argv, true); }
