// The whole design-render run (scenarios, then every catalogue entry in light
// and in dark) into a temporary folder, on Qt's offscreen platform. Each
// picture waits 0.35 s for the event loop to settle before its capture, so a
// run can take no less than 0.35 s per file: "floor_s". "over_floor_s" is
// the rest: building the models and views, laying out, drawing and writing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "Parvelle/Render/DesignRenders.h"
#include "QtBenchmarkMain.h"

namespace {

void BM_RenderTheWholeCatalogue(benchmark::State& state) {
    double seconds = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        QElapsedTimer timer;
        timer.start();
        Parvelle::DesignRenders::renderAll(dir.path());
        seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        files = QDir(dir.path()).entryList(QDir::Files).size();
    }
    const double floor = static_cast<double>(files) * Parvelle::DesignRenders::settleMilliseconds / 1000.0;
    state.counters["files"] = static_cast<double>(files);
    state.counters["wall_s"] = seconds;
    state.counters["floor_s"] = floor;
    state.counters["over_floor_s"] = seconds - floor;
    state.counters["wall_per_floor"] = floor > 0 ? seconds / floor : 0;
}
BENCHMARK(BM_RenderTheWholeCatalogue)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return QtBenchmark::run(argc, argv, false); }
