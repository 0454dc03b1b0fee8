// The running app's side of a hotkey clean of the clipboard, as the app wires
// it (application model, popover controller, the system clipboard): how long
// the main thread is busy for one clean of 10 KB and of 5 MB, counting the
// work the clean posts for later (the popover's update), with the popover
// hidden as it is when the hotkey is pressed, and open. Runs on the X11
// clipboard when a display is there, else on Qt's offscreen clipboard.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>

#include "AppBenchSupport.h"
#include "QtBenchmarkMain.h"

using namespace Parvelle;

namespace {

void BM_HotkeyCleanMainThreadBusy(benchmark::State& state) {
    AppBench::RunningApp app;
    const bool popoverOpen = state.range(1) != 0;
    if (popoverOpen) app.popover->showWindow();
    // One clean first: the engine builds its tables on first use.
    AppBench::putOnClipboard(AppBench::sampleText(100));
    app.model->handleHotkey();
    AppBench::drain();
    const QByteArray text = AppBench::sampleText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        AppBench::putOnClipboard(text);
        const auto start = std::chrono::steady_clock::now();
        app.model->handleHotkey();
        AppBench::drain();
        const std::chrono::duration<double> busy = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(busy.count());
        if (app.model->undoStack().isEmpty()) state.SkipWithError("the clean did not happen");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HotkeyCleanMainThreadBusy)
    ->ArgNames({"bytes", "popoverOpen"})
    ->Args({10 * 1000, 0})
    ->Args({10 * 1000, 1})
    ->Args({5 * 1000 * 1000, 0})
    ->Args({5 * 1000 * 1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmark::run(argc, argv, true); }
