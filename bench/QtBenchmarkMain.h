// The main of a benchmark that needs a QApplication: Qt comes up first (on the
// X display when `onDisplay` and one is set, offscreen otherwise), then the
// benchmarks run.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

namespace QtBenchmark {

inline int run(int argc, char** argv, bool onDisplay) {
    qputenv("QT_QPA_PLATFORM", onDisplay && !qEnvironmentVariableIsEmpty("DISPLAY") ? "xcb" : "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace QtBenchmark
