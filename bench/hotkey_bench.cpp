// The app's own work in one hotkey clean of the clipboard (read, clean, write
// back), excluding the fixed waits of the synthesised copy and the restore:
// 10 KB and 1 MB of text with findings on the system clipboard. Runs on the
// X11 clipboard when a display is there, else on Qt's offscreen clipboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"
#include "QtBenchmarkMain.h"

using namespace Parvelle;

namespace {

QString sampleText(std::size_t bytes) {
    const QString unit = QStringLiteral("The qu\u200Bick brown fox\u00A0jumps over the lazy d\u043Eg. ");
    QString text;
    while (static_cast<std::size_t>(text.toUtf8().size()) < bytes) text += unit;
    return text;
}

void BM_HotkeyCleanOfTheClipboard(benchmark::State& state) {
    ClipboardPasteboard pasteboard(QGuiApplication::clipboard());
    AccessibilityService untrusted(false);  // the clipboard route: no synthesised copy, no waits
    UndoStack undo;
    Preferences preferences;
    preferences.options = CleanOptions::max();
    NoKeySynthesizer keys;
    CleanSelectionCoordinator::Dependencies deps;
    deps.accessibility = &untrusted;
    deps.undoStack = &undo;
    const auto cleaner = TextCleanerFactory::live();
    deps.cleaner = [&] { return cleaner; };
    deps.options = [&] { return preferences.options; };
    deps.preferences = [&] { return preferences; };
    deps.pasteboard = &pasteboard;
    deps.keys = &keys;
    CleanSelectionCoordinator coordinator(std::move(deps));

    const QString text = sampleText(static_cast<std::size_t>(state.range(0)));
    const QByteArray html = ("<p>" + text + "</p>").toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), text.toUtf8());
        mime->setData(QStringLiteral("text/html"), html);
        QGuiApplication::clipboard()->setMimeData(mime);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const HotkeyOutcome outcome = coordinator.cleanSelection();
        if (!outcome.is<HotkeyOutcome::Cleaned>()) state.SkipWithError("the clean did not happen");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HotkeyCleanOfTheClipboard)->Arg(10 * 1000)->Arg(1000 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmark::run(argc, argv, true); }
