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
#include "QtBenchmarkMain.h"

using namespace Parvelle;

namespace {

constexpr std::size_t MiB = 1024 * 1024;

// The event loop's heartbeat: a 1 ms timer, and the longest gap between two of
// its turns (the first measured from start()).
class Heartbeat {
public:
    Heartbeat() {
        beat_.setInterval(1);
        QObject::connect(&beat_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        beat_.start();
    }
    // The longest stall in ms, less the timer's own 1 ms.
    double stop() {
        beat_.stop();
        turn();
        return static_cast<double>(longest_) / 1e6 - 1.0;
    }

private:
    void turn() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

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

        Heartbeat heartbeat;
        // Cleaned as soon as the report is ready, as a user's click would.
        bool done = false;
        QObject::connect(&queue, &BatchCleaner::jobsChanged, [&] {
            const DocumentJob& job = queue.jobs().front();
            if (job.state == DocumentFileState::reportReady) queue.clean(job.id);
            if (job.state == DocumentFileState::cleaned || job.state == DocumentFileState::refused) done = true;
        });
        state.ResumeTiming();

        heartbeat.start();
        queue.add({QUrl::fromLocalFile(path)});
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double stall = heartbeat.stop();

        state.PauseTiming();
        if (queue.jobs().front().state != DocumentFileState::cleaned) state.SkipWithError("not written");
        worstStall = std::max(worstStall, stall);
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
        Heartbeat heartbeat;
        heartbeat.start();
        queue.add(urls);
        while (queue.reportedCount() < 500) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worstStall = std::max(worstStall, heartbeat.stop());
    }
    state.counters["max_stall_ms"] = worstStall;
}

}  // namespace

BENCHMARK(BM_FiveHundredFilesDropped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DocxFromAddToWritten)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) { return QtBenchmark::run(argc, argv, false); }
