// A 20 MiB .docx through the clean-files queue with its window on show, as a
// user takes it: added, read until its report is ready, cleaned, and its copy
// written beside it. Goals: wall time from add to written at most 2.5 s, and
// no stall of the event loop longer than 50 ms meanwhile ("max_stall_ms": the
// longest gap between two turns of a 1 ms timer, less the 1 ms).
//
// Two packages: "text" is 20 MiB of packed text (about 80 MiB of Word XML, a
// hidden character every few hundred bytes: the worst case the size gate lets
// in), "pictures" holds 2 MiB of text and pictures for the rest, like most
// large Word files.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchView.h"
#include "SampleDocuments.h"

using namespace Parvelle;

namespace {

constexpr std::size_t MiB = 1024 * 1024;

const std::vector<std::uint8_t>& sample(int which) {
    static const auto text = BenchSamples::makeDocx(20 * MiB);
    static const auto pictures = BenchSamples::makeMediaDocx(20 * MiB, 2 * MiB);
    return which == 0 ? text : pictures;
}

void BM_DocxFromAddToWritten(benchmark::State& state) {
    const auto& bytes = sample(static_cast<int>(state.range(0)));
    double worstStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Report.docx"));
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
        BatchView view(queue);
        view.resize(620, 640);
        view.show();
        QCoreApplication::processEvents();

        // The event loop's heartbeat.
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        // Cleaned as soon as the report is ready, as a user's click would.
        bool done = false;
        QObject::connect(&queue, &BatchCleaner::jobsChanged, [&] {
            const DocumentJob& job = queue.jobs().front();
            if (job.state == DocumentFileState::reportReady) queue.clean(job.id);
            if (job.state == DocumentFileState::cleaned || job.state == DocumentFileState::refused) done = true;
        });
        state.ResumeTiming();

        clock.start();
        beat.start();
        queue.add({QUrl::fromLocalFile(path)});
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        beat.stop();
        longest = std::max(longest, clock.nsecsElapsed() - last);

        state.PauseTiming();
        if (queue.jobs().front().state != DocumentFileState::cleaned) state.SkipWithError("not written");
        worstStall = std::max(worstStall, static_cast<double>(longest) / 1e6 - 1.0);
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / MiB;
    state.counters["max_stall_ms"] = worstStall;
}

// 500 small files dropped at once: the window takes them all and reads them
// in order; the longest stall of the event loop while it does.
void BM_FiveHundredFilesDropped(benchmark::State& state) {
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 0; i < 500; ++i) {
        const QString path = dir.filePath(QStringLiteral("note %1.md").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("A short note with a zero\xE2\x80\x8Bwidth space in it.\n");
        urls << QUrl::fromLocalFile(path);
    }
    double worstStall = 0;
    for (auto _ : state) {
        BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
        BatchView view(queue);
        view.resize(620, 640);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        beat.start();
        queue.add(urls);
        while (queue.reportedCount() < 500) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        beat.stop();
        worstStall = std::max(worstStall, static_cast<double>(longest) / 1e6 - 1.0);
    }
    state.counters["max_stall_ms"] = worstStall;
}

}  // namespace

BENCHMARK(BM_FiveHundredFilesDropped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DocxFromAddToWritten)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
