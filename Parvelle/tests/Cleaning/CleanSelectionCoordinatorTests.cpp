/*
 * Drives CleanSelectionCoordinator and CleanOnCopyMonitor through fakes. ZwspCleaner removes only
 * U+200B, FakeSelection sets accessibility trust, FakeKeys plays the front application's copy and
 * paste, and FakePasteboard counts changes, writes, fetches and requested types. Fixture queues
 * each restore check instead of waiting, so tests run every look by hand. The hotkey path copies
 * the selection, cleans it, and writes back to the clipboard or pastes. After a paste it restores
 * the user's clipboard once the target has fetched the text or a time bound has passed.
 * MonitorFixture does the same for clean-on-copy polling.
 */
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/CleanOnCopyMonitor.h"
#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "QtTestSupport.h"

#include <future>

using namespace Parvelle;

namespace {

// The QString form of the zero width space, used to build inputs for the Qt-facing APIs.
const QString kZwsp = QStringLiteral("\u200B");

// Removes U+200B and nothing else.
class ZwspCleaner : public TextCleaning {
public:
    // find reuses clean with default options, so both report the same findings.
    std::vector<Finding> find(const std::string& text) const override { return clean(text, CleanOptions::none()).findings; }
    CleanResult clean(const std::string& text, const CleanOptions&) const override {
        std::vector<Finding> findings;
        std::string out;
        const std::string zwsp = "\xE2\x80\x8B";
        // Walks byte by byte, matching the three-byte UTF-8 form of U+200B. Every other byte is
        // copied as is, so other multibyte characters pass through unchanged. Each finding sets
        // only cp and name.
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, zwsp.size(), zwsp) == 0) {
                Finding f;
                f.cp = 0x200B;
                f.name = "ZERO WIDTH SPACE";
                findings.push_back(f);
                i += zwsp.size();
            } else {
                out.push_back(text[i++]);
            }
        }
        // fromOriginal compares the input with the output to set didChangeText and the summary.
        return CleanResult::fromOriginal(text, out, findings);
    }
};

struct FakeSelection : SelectionAccessing {
    bool trusted = true;
    std::optional<FocusedSelection> selection;
    bool isTrusted() const override { return trusted; }
    std::optional<FocusedSelection> focusedSelection() override { return selection; }
};

// Plays the application in front: on Ctrl+C it copies its selection (or does nothing).
struct FakeKeys : KeySynthesizing {
    FakePasteboard* board = nullptr;
    std::optional<QString> selectedText;
    std::optional<PasteboardItemData> copiesItem;  // e.g. an image
    int copies = 0, pastes = 0;
    QString pastedText;
    std::function<void()> duringCopy;
    // Runs the duringCopy hook first, so a test can re-enter the coordinator or inspect the
    // clipboard before anything lands. It then puts the selection and/or the extra item on the
    // board. It returns nullopt when the change count has not moved past previous, otherwise the
    // clipboard string. The timeout argument is ignored.
    std::optional<QString> copySelection(Pasteboard& pasteboard, std::int64_t previous, double) override {
        ++copies;
        if (duringCopy) duringCopy();
        if (selectedText) board->simulateCopyText(*selectedText);
        if (copiesItem) board->simulateCopy({*copiesItem});
        if (pasteboard.changeCount() == previous) return std::nullopt;
        return pasteboard.string();
    }
    // Captures what the clipboard holds at the moment of the paste, so tests see exactly the text
    // the target would receive.
    void paste() override {
        ++pastes;
        pastedText = board->string().value_or(QString());
    }
};

// An item with both HTML and plain text, used to prove that the non-text payload survives a
// clipboard clean.
PasteboardItemData richItem(const QString& plain) {
    PasteboardItemData item;
    item.types = {"text/html", "text/plain"};
    item.payloads.insert("text/html", "<p>rich</p>");
    item.payloads.insert("text/plain", plain.toUtf8());
    return item;
}

struct Fixture {
    FakePasteboard board;
    FakeSelection accessibility;
    FakeKeys keys;
    FakeFrontmostApplication frontmost;
    UndoStack undo;
    Preferences preferences;
    std::vector<std::function<void()>> scheduled;
    std::vector<std::int64_t> reported;
    int presses = 0;
    std::unique_ptr<CleanSelectionCoordinator> coordinator;

    // schedule asserts that every delay is restoreCheck and queues the action instead of running
    // it. pasteboardDidChange keeps each reported change count, and didPress counts hotkey
    // presses.
    Fixture() {
        keys.board = &board;
        CleanSelectionCoordinator::Dependencies deps;
        deps.accessibility = &accessibility;
        deps.undoStack = &undo;
        deps.cleaner = [] { return std::make_shared<ZwspCleaner>(); };
        deps.options = [] { return CleanOptions::none(); };
        deps.preferences = [this] { return preferences; };
        deps.pasteboard = &board;
        deps.keys = &keys;
        deps.frontmost = &frontmost;
        deps.schedule = [this](double delay, std::function<void()> action) {
            EXPECT_DOUBLE_EQ(delay, CleanSelectionCoordinator::restoreCheck);
            scheduled.push_back(std::move(action));
        };
        deps.pasteboardDidChange = [this](std::int64_t count) { reported.push_back(count); };
        deps.didPress = [this] { ++presses; };
        coordinator = std::make_unique<CleanSelectionCoordinator>(std::move(deps));
    }
    // One look at the clipboard by each waiting restore (restoreCheck seconds on).
    void runScheduled() {
        // The list is moved out and cleared first, so checks that reschedule themselves go into a
        // fresh list for the next call instead of being run again in this pass.
        auto actions = std::move(scheduled);
        scheduled.clear();
        for (auto& action : actions) action();
    }
    // Looks until nothing waits any more; how many looks it took.
    int runUntilSettled() {
        int rounds = 0;
        // The 10000-round cap stops a restore that keeps rescheduling forever.
        while (!scheduled.empty() && rounds < 10000) {
            runScheduled();
            ++rounds;
        }
        return rounds;
    }
};

}  // namespace

TEST(CleanSelectionCoordinator, NothingSelectedCleansTheClipboardKeepingOtherTypes) {
    Fixture f;
    // With no selection the synthetic copy changes nothing, so the coordinator cleans the
    // clipboard text in place. It keeps the HTML payload, records one undo entry, and reports the
    // board's final change count.
    f.board.simulateCopy({richItem("x" + kZwsp + "y")});
    const auto outcome = f.coordinator->cleanSelection();
    const auto* cleaned = outcome.as<HotkeyOutcome::Cleaned>();
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->target, CleanTarget::clipboard);
    EXPECT_EQ(cleaned->record.writeBack, CleanRecord::WriteBack::pasteboard);
    EXPECT_EQ(cleaned->record.source, CleanRecord::Source::hotkey);
    EXPECT_EQ(f.board.string(), QStringLiteral("xy"));
    EXPECT_EQ(f.board.items[0].payloads.value("text/html"), QByteArray("<p>rich</p>"));
    EXPECT_EQ(f.keys.copies, 1);
    EXPECT_EQ(f.undo.count(), 1);
    ASSERT_FALSE(f.reported.empty());
    EXPECT_EQ(f.reported.back(), f.board.changeCount());
    EXPECT_EQ(f.presses, 1);
}

// On the selection path the cleaned text goes to the clipboard and is pasted, and one restore
// check is queued. The user's clipboard is captured beforehand so it can be compared after the
// restore.
TEST(CleanSelectionCoordinator, SelectionIsPastedAndTheClipboardRestoredAfterwards) {
    Fixture f;
    f.board.simulateCopy({richItem("before")});
    const auto before = PasteboardSnapshot::capture(f.board).items;
    f.keys.selectedText = "a" + kZwsp + "b";
    const auto outcome = f.coordinator->cleanSelection();
    const auto* cleaned = outcome.as<HotkeyOutcome::Cleaned>();
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->target, CleanTarget::selection);
    EXPECT_EQ(cleaned->record.writeBack, CleanRecord::WriteBack::simulatedPaste);
    EXPECT_EQ(f.keys.pastes, 1);
    EXPECT_EQ(f.keys.pastedText, QStringLiteral("ab"));
    EXPECT_TRUE(f.coordinator->hasPendingRestore());
    ASSERT_EQ(f.scheduled.size(), 1u);
    // The target has not fetched the text yet: it stays on the clipboard.
    for (int i = 0; i < 20; ++i) f.runScheduled();
    EXPECT_TRUE(f.coordinator->hasPendingRestore());
    EXPECT_EQ(f.board.string(), QStringLiteral("ab"));
    // Once it has, the user's clipboard comes back at the next look.
    f.board.simulateFetch();
    f.runScheduled();
    EXPECT_EQ(f.board.items, before);
    EXPECT_EQ(f.reported.back(), f.board.changeCount());
    EXPECT_FALSE(f.coordinator->hasPendingRestore());
    EXPECT_TRUE(f.scheduled.empty());
}

TEST(CleanSelectionCoordinator, TheBorrowedClipboardComesBackAfterTheFetchOrTheBoundAndNeverOverANewCopy) {
    // bound is the number of looks that fit in restoreBound, rounded to the nearest whole look.
    const int bound = static_cast<int>(CleanSelectionCoordinator::restoreBound / CleanSelectionCoordinator::restoreCheck + 0.5);
    struct Case {
        const char* what;
        int fetchAtLook;     // the target fetches before this look; 0: never
        int copyAtLook;      // another application copies before this look; 0: never
        int restoredAtLook;  // the look that settles it
        bool givenBack;
    };
    // A fetch or copy happens just before that look's check runs. A fetch at look n settles at n.
    // A new copy before any fetch ends the wait at that look and leaves the copy in place. A copy
    // one look after the fetch comes too late, because the restore has already run.
    const Case cases[] = {
        {"a quick target", 1, 0, 1, true},
        {"a target busy for 0.4 s", 20, 0, 20, true},
        {"a target that never fetches: the bound", 0, 0, bound, true},
        {"a new copy before the fetch", 0, 10, 10, false},
        {"a new copy after the fetch's look", 5, 6, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.board.simulateCopy({richItem("before")});
        const auto before = PasteboardSnapshot::capture(f.board).items;
        f.keys.selectedText = "a" + kZwsp + "b";
        ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
        int look = 0;
        // Keeps looking while a check waits, up to ten bounds, so a restore that never settles
        // fails the count instead of hanging.
        while (!f.scheduled.empty() && look < 10 * bound) {
            ++look;
            if (look == c.fetchAtLook) f.board.simulateFetch();
            if (look == c.copyAtLook) f.board.simulateCopyText(QStringLiteral("copied meanwhile"));
            f.runScheduled();
        }
        EXPECT_EQ(look, c.restoredAtLook);
        EXPECT_FALSE(f.coordinator->hasPendingRestore());
        if (c.givenBack)
            EXPECT_EQ(f.board.items, before);
        else
            EXPECT_EQ(f.board.string(), QStringLiteral("copied meanwhile"));
    }

    // A new clean runs a waiting restore first, but not over a copy made since the paste.
    Fixture f;
    // flushPendingRestore runs the waiting restore at once. Because another copy landed after the
    // paste, it settles without writing the saved clipboard over that copy.
    f.board.simulateCopy({richItem("before")});
    f.keys.selectedText = "a" + kZwsp + "b";
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    f.board.simulateCopyText(QStringLiteral("copied meanwhile"));
    f.keys.selectedText.reset();
    f.coordinator->flushPendingRestore();
    EXPECT_FALSE(f.coordinator->hasPendingRestore());
    EXPECT_EQ(f.board.string(), QStringLiteral("copied meanwhile"));
}

TEST(CleanSelectionCoordinator, ANewCleanFirstGivesBackAClipboardStillBorrowed) {
    Fixture f;
    f.board.simulateCopy({richItem("precious")});
    const auto before = PasteboardSnapshot::capture(f.board).items;
    f.keys.selectedText = "a" + kZwsp + "b";
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    ASSERT_TRUE(f.coordinator->hasPendingRestore());

    // Second press before the 0.15 s restore ran: the user's clipboard comes
    // back before the copy, so it is what gets saved again, never the cleaned text.
    f.keys.selectedText = "c" + kZwsp + "d";
    QByteArray clipboardWhenCopying;
    // Recording the plain payload at the moment of the copy proves that the first restore ran
    // before the second copy. Otherwise the cleaned text would be saved as the user's clipboard.
    f.keys.duringCopy = [&] { clipboardWhenCopying = f.board.items.at(0).payloads.value("text/plain"); };
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(clipboardWhenCopying, QByteArray("precious"));
    f.board.simulateFetch();
    f.runUntilSettled();  // the first, stale check does nothing; the second restores
    EXPECT_EQ(f.board.items, before);

    // Undo also gives a borrowed clipboard back before it writes.
    f.keys.selectedText = "e" + kZwsp + "f";
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    // undoLastClean first settles the borrowed clipboard and then writes the original. The check
    // left queued by the clean must then find itself stale and leave the undone text alone.
    const auto undone = f.coordinator->undoLastClean();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(f.board.string(), QString("e" + kZwsp + "f"));
    f.runUntilSettled();
    EXPECT_EQ(f.board.string(), QString("e" + kZwsp + "f")) << "a stale restore overwrote the undo";
}

TEST(CleanSelectionCoordinator, AFailedClipboardWriteIsNeitherRecordedNorReportedAsAClean) {
    Fixture f;
    f.board.simulateCopy({richItem("x" + kZwsp + "y")});
    const auto before = PasteboardSnapshot::capture(f.board).items;
    // With writes refused, the clipboard path reports WriteFailed for the clipboard target and
    // adds nothing to the undo stack.
    f.board.refuseWrites = true;
    const auto outcome = f.coordinator->cleanSelection();
    ASSERT_TRUE(outcome.is<HotkeyOutcome::WriteFailed>());
    EXPECT_EQ(outcome.as<HotkeyOutcome::WriteFailed>()->target, CleanTarget::clipboard);
    EXPECT_TRUE(f.undo.isEmpty());

    // Paste route: nothing is pasted when the cleaned text never reached the clipboard.
    Fixture g;
    g.board.simulateCopy({richItem("saved")});
    g.keys.selectedText = "a" + kZwsp + "b";
    g.keys.duringCopy = [&] { g.board.refuseWrites = false; };
    // Writes are refused, so the cleaned text never reaches the clipboard. The coordinator then
    // pastes nothing, records nothing and leaves no restore waiting.
    g.board.refuseWrites = true;
    g.keys.duringCopy = [&] {};
    const auto pasted = g.coordinator->cleanSelection();
    EXPECT_TRUE(pasted.is<HotkeyOutcome::WriteFailed>());
    EXPECT_EQ(g.keys.pastes, 0);
    EXPECT_TRUE(g.undo.isEmpty());
    EXPECT_FALSE(g.coordinator->hasPendingRestore());
    (void)before;
}

TEST(CleanSelectionCoordinator, RefusalsAndQuietOutcomes) {
    {  // excluded application
        Fixture f;
        // With the default Preferences this identifier is excluded. The press is refused with its
        // identifier, no copy is made and the clipboard stays untouched.
        f.frontmost.identifier = QStringLiteral("Gnome-terminal");
        f.board.simulateCopyText("x" + kZwsp);
        const auto outcome = f.coordinator->cleanSelection();
        ASSERT_TRUE(outcome.is<HotkeyOutcome::DisabledForApp>());
        EXPECT_EQ(outcome.as<HotkeyOutcome::DisabledForApp>()->bundleIdentifier, "Gnome-terminal");
        EXPECT_EQ(f.keys.copies, 0);
        EXPECT_EQ(f.board.string(), QString("x" + kZwsp));
    }
    {  // protected clipboard, for each marker
        for (const char* marker : {"org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType",
                                   "x-kde-passwordManagerHint"}) {
            Fixture f;
            // Without trust the hotkey reads the clipboard directly. Any one of these marker types
            // makes it refuse as protected, and the write count stays zero.
            f.accessibility.trusted = false;
            PasteboardItemData item = richItem("pw" + kZwsp);
            item.types.append(marker);
            item.payloads.insert(marker, "secret");
            f.board.simulateCopy({item});
            EXPECT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::ProtectedClipboard>()) << marker;
            EXPECT_EQ(f.board.writeCount, 0);
        }
    }
    {  // untrusted with only an image: no selection, no keystroke
        Fixture f;
        // Without trust and with no text on the clipboard, the result is NoSelection and no copy
        // keystroke is sent.
        f.accessibility.trusted = false;
        PasteboardItemData image;
        image.types = {"image/png"};
        image.payloads.insert("image/png", "PNG");
        f.board.simulateCopy({image});
        EXPECT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::NoSelection>());
        EXPECT_EQ(f.keys.copies, 0);
    }
    {  // clean selection: the borrowed clipboard comes back at once, nothing recorded
        Fixture f;
        f.board.simulateCopy({richItem("before")});
        const auto before = PasteboardSnapshot::capture(f.board).items;
        // This text has no zero width space, so there is nothing to clean.
        f.keys.selectedText = QStringLiteral("clean");
        const auto outcome = f.coordinator->cleanSelection();
        ASSERT_TRUE(outcome.is<HotkeyOutcome::NothingToClean>());
        EXPECT_EQ(outcome.as<HotkeyOutcome::NothingToClean>()->target, CleanTarget::selection);
        EXPECT_EQ(f.board.items, before);
        EXPECT_TRUE(f.undo.isEmpty());
    }
    {  // a copy that put only an image: clipboard restored, then read itself
        Fixture f;
        f.board.simulateCopyText("x" + kZwsp + "y");
        PasteboardItemData image;
        image.types = {"image/png"};
        image.payloads.insert("image/png", "PNG");
        // The copy puts only an image, so the coordinator treats it as no selection. After
        // restoring, it cleans the clipboard's own text, reporting the clipboard target and
        // leaving "xy".
        f.keys.copiesItem = image;
        const auto outcome = f.coordinator->cleanSelection();
        ASSERT_TRUE(outcome.is<HotkeyOutcome::Cleaned>());
        EXPECT_EQ(outcome.as<HotkeyOutcome::Cleaned>()->target, CleanTarget::clipboard);
        EXPECT_EQ(f.board.string(), QStringLiteral("xy"));
    }
}

TEST(CleanSelectionCoordinator, APressDuringTheCopyWaitIsBusy) {
    Fixture f;
    f.board.simulateCopyText(QStringLiteral("text"));
    std::optional<HotkeyOutcome> inner;
    // A press made inside the copy wait re-enters and gets Busy. didPress counts both presses, and
    // the coordinator is no longer cleaning once the outer call returns.
    f.keys.duringCopy = [&] { inner = f.coordinator->cleanSelection(); };
    f.coordinator->cleanSelection();
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(inner->is<HotkeyOutcome::Busy>());
    EXPECT_EQ(f.presses, 2);
    EXPECT_FALSE(f.coordinator->isCleaning());
}

TEST(CleanSelectionCoordinator, UndoPutsTheOriginalBackNewestFirst) {
    Fixture f;
    // undo on an empty stack returns nullopt. Each later undo pops the newest record, writes its
    // original back and reports the new change count.
    EXPECT_FALSE(f.coordinator->undoLastClean().has_value());
    f.board.simulateCopyText("one" + kZwsp);
    f.coordinator->cleanSelection();
    f.board.simulateCopyText("two" + kZwsp);
    f.coordinator->cleanSelection();
    EXPECT_EQ(f.coordinator->undoLastClean()->original, "two\xE2\x80\x8B");
    EXPECT_EQ(f.board.string(), QString("two" + kZwsp));
    EXPECT_EQ(f.reported.back(), f.board.changeCount());
    EXPECT_EQ(f.coordinator->undoLastClean()->original, "one\xE2\x80\x8B");
    EXPECT_TRUE(f.undo.isEmpty());
}

namespace {
struct MonitorFixture {
    FakePasteboard board;
    bool paused = false;
    std::vector<CleanRecord> records;
    ZwspCleaner cleaner;
    int cleans = 0;  // cleans handed to the worker
    // The monitor gets the board, a 0.5 interval, the paused flag, a factory (counted in cleans)
    // that returns the clean function, and a sink that collects each record.
    CleanOnCopyMonitor monitor{board, 0.5, [this] { return paused; },
                               [this] {
                                   ++cleans;
                                   return [this](const std::string& text) {
                                       return cleaner.clean(text, CleanOptions::none());
                                   };
                               },
                               [this](const CleanRecord& r) { records.push_back(r); }};
    MonitorFixture() { ParvelleTest::app(); }
};
using Skip = CleanOnCopyOutcome::Skip;
}  // namespace

TEST(CleanOnCopyMonitor, PollOutcomes) {
    MonitorFixture m;
    m.board.simulateCopyText("already" + kZwsp);
    // Calling start a second time is harmless, and the copy already present at start is never
    // cleaned.
    m.monitor.start();
    m.monitor.start();
    EXPECT_TRUE(m.monitor.isRunning());
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::noChange));  // what was there at start is left alone

    m.board.simulateCopy({richItem("a" + kZwsp + "b" + kZwsp)});
    // The count in cleaned is the number of findings, here two. The HTML payload is kept and one
    // record is written, tagged as clean-on-copy.
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::cleaned(2));
    EXPECT_EQ(m.board.string(), QStringLiteral("ab"));
    EXPECT_EQ(m.board.items[0].payloads.value("text/html"), QByteArray("<p>rich</p>"));
    ASSERT_EQ(m.records.size(), 1u);
    EXPECT_EQ(m.records[0].source, CleanRecord::Source::cleanOnCopy);
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::noChange));

    m.board.simulateCopyText(QStringLiteral("clean"));
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::alreadyClean));
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::noChange));

    const int cleans = m.cleans;
    PasteboardItemData hint = richItem("pw" + kZwsp);
    // The password-manager hint marks the copy as protected, so it is skipped without reading its
    // text. The image-only copy that follows is skipped as non-text. Neither calls the cleaner
    // factory.
    hint.types.append("x-kde-passwordManagerHint");
    hint.payloads.insert("x-kde-passwordManagerHint", "secret");
    m.board.simulateCopy({hint});
    m.board.undeliverableTypes = {"text/plain"};  // proves the data is never read
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::skippedProtected));
    m.board.undeliverableTypes.clear();

    PasteboardItemData image;
    image.types = {"image/png"};
    image.payloads.insert("image/png", "PNG");
    m.board.simulateCopy({image});
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::skippedNonText));
    EXPECT_EQ(m.cleans, cleans);  // neither was cleaned

    // A paused poll skips but does not use up the change, so the same copy is cleaned once the
    // monitor is unpaused.
    m.paused = true;
    m.board.simulateCopyText("later" + kZwsp);
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::paused));
    m.paused = false;
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::cleaned(1));

    // An own write reported through suppress is not cleaned.
    PasteboardSnapshot::plainText("own" + kZwsp).write(m.board);
    // Handing the monitor the change count of its own write makes the next poll see no change.
    m.monitor.suppress(m.board.changeCount());
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::noChange));

    // stop is idempotent, like start.
    m.monitor.stop();
    m.monitor.stop();
    EXPECT_FALSE(m.monitor.isRunning());
}

TEST(CleanOnCopyMonitor, ALongCopyIsCleanedOffTheMainThreadAndNeverOverwritesACopyThatLandedMeanwhile) {
    MonitorFixture m;
    // The clean of a long copy runs on a worker, here held until a second copy has landed.
    std::promise<void> secondCopied;
    std::shared_future<void> landed = secondCopied.get_future().share();
    // This monitor's clean function blocks until the gate opens, so work that reaches the worker
    // stays there until the test allows it.
    CleanOnCopyMonitor gated{m.board, 0.5, [] { return false; },
                             [&] {
                                 return [&, landed](const std::string& text) {
                                     landed.wait();
                                     return m.cleaner.clean(text, CleanOptions::none());
                                 };
                             },
                             [&](const CleanRecord& r) { m.records.push_back(r); }};
    std::optional<CleanOnCopyOutcome> examined;
    QObject::connect(&gated, &CleanOnCopyMonitor::examined, [&](const CleanOnCopyOutcome& o) { examined = o; });
    // longText plus the zero width space is one character longer than mainThreadCleanLimit, which
    // is enough to send the clean to the worker.
    const QString longText = QString(CleanOnCopyMonitor::mainThreadCleanLimit, QLatin1Char('x'));
    m.board.simulateCopyText(longText + kZwsp);
    // The first poll hands the clean to the worker and reports examining. A poll while it runs
    // reports busy.
    EXPECT_EQ(gated.poll(), CleanOnCopyOutcome::skip(Skip::examining));
    EXPECT_EQ(gated.poll(), CleanOnCopyOutcome::skip(Skip::busy));  // polls never overlap
    m.board.simulateCopyText("second" + kZwsp);
    secondCopied.set_value();
    // The worker's outcome arrives through the examined signal. Because the board changed during
    // the clean, the result is dropped as changedMeanwhile: the second copy stays and no record is
    // written.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return examined.has_value(); }, 10000));
    EXPECT_EQ(*examined, CleanOnCopyOutcome::skip(Skip::changedMeanwhile));
    EXPECT_EQ(m.board.string(), QString("second" + kZwsp));
    EXPECT_TRUE(m.records.empty());
    // The copy that landed meanwhile is examined by the next poll.
    EXPECT_EQ(gated.poll(), CleanOnCopyOutcome::cleaned(1));
    EXPECT_EQ(m.board.string(), QStringLiteral("second"));

    // A long copy left alone is cleaned and written back when its clean is
    // done (which, with the worker free, may be before the poll returns).
    examined.reset();
    // With the gate already open the worker finishes at once. Its record keeps the original text,
    // including the removed character.
    m.board.simulateCopyText(longText + kZwsp);
    gated.poll();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return examined.has_value(); }, 10000));
    EXPECT_EQ(*examined, CleanOnCopyOutcome::cleaned(1));
    EXPECT_EQ(m.board.string(), longText);
    ASSERT_EQ(m.records.size(), 2u);
    EXPECT_EQ(m.records.back().original, (longText + kZwsp).toStdString());
}

TEST(CleanOnCopyMonitor, ARefusedWriteGivesTheCopyBackAndRecordsNothing) {
    // The clean succeeds but the write is refused, so the poll reports writeFailed and no record
    // is kept.
    MonitorFixture m;
    m.monitor.start();
    m.board.simulateCopyText("third" + kZwsp);
    m.board.refuseWrites = true;
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::writeFailed));
    EXPECT_TRUE(m.records.empty());
}

TEST(CleanOnCopyMonitor, TimerPollsOnTheEventLoop) {
    ParvelleTest::app();
    FakePasteboard board;
    ZwspCleaner cleaner;
    int cleaned = 0;
    // With a 0.02 interval, start() drives polling from the event loop, and waitUntil spins it
    // until one clean is recorded.
    CleanOnCopyMonitor monitor(
        board, 0.02, [] { return false; },
        [&] { return [&](const std::string& t) { return cleaner.clean(t, CleanOptions::none()); }; },
        [&](const CleanRecord&) { ++cleaned; });
    monitor.start();
    board.simulateCopyText("x" + kZwsp);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return cleaned == 1; }));
    EXPECT_EQ(board.string(), QStringLiteral("x"));
}

namespace {
// A picture as a Qt program offers it: the same image in several encodings,
// each converted on request.
PasteboardItemData picture(const std::optional<QString>& caption = std::nullopt) {
    // Each of the four image encodings carries its own payload. An optional caption is added under
    // the plain string type.
    PasteboardItemData item;
    for (const char* type : {"application/x-qt-image", "image/png", "image/bmp", "image/jpeg"}) {
        item.types.append(QString::fromLatin1(type));
        item.payloads.insert(QString::fromLatin1(type), QByteArray("picture as ") + type);
    }
    if (caption) {
        item.types.append(Pasteboard::stringType());
        item.payloads.insert(Pasteboard::stringType(), caption->toUtf8());
    }
    return item;
}
}  // namespace

TEST(CleanSelectionCoordinator, APictureOnTheClipboardIsAskedOnlyForItsTypes) {
    // Without trust the hotkey reads the clipboard: no text, nothing else fetched.
    Fixture f;
    // Without trust and with only a picture, the result is NoSelection and no payload is requested
    // at all.
    f.accessibility.trusted = false;
    f.board.simulateCopy({picture()});
    EXPECT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::NoSelection>());
    EXPECT_TRUE(f.board.requested.isEmpty());

    // A caption with hidden characters: its text is cleaned and the picture
    // stays beside it, in one encoding.
    f.board.simulateCopy({picture("a" + kZwsp + "b")});
    // The request log is cleared so only what this clean asks for is checked.
    f.board.requested.clear();
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(f.board.string(), QStringLiteral("ab"));
    // Of the four encodings only image/png is kept beside the cleaned caption, and the bmp form is
    // never requested.
    EXPECT_EQ(f.board.items[0].types, (QStringList{"image/png", Pasteboard::stringType()}));
    EXPECT_FALSE(f.board.requested.contains("image/bmp"));

    // Clean-on-copy passes over a picture the same way.
    MonitorFixture m;
    m.monitor.start();
    m.board.simulateCopy({picture()});
    // The monitor also skips a bare picture as non-text without requesting data. For a captioned
    // clean picture it requests only the string type.
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::skippedNonText));
    EXPECT_TRUE(m.board.requested.isEmpty());
    m.board.simulateCopy({picture(QStringLiteral("clean"))});
    EXPECT_EQ(m.monitor.poll(), CleanOnCopyOutcome::skip(Skip::alreadyClean));
    EXPECT_EQ(m.board.requested, QStringList{Pasteboard::stringType()});  // captured only after a change
}

TEST(CleanSelectionCoordinator, TheUsersPictureComesBackAfterASelectionClean) {
    Fixture f;
    f.board.simulateCopy({picture()});
    f.keys.selectedText = "a" + kZwsp + "b";
    // After a selection clean and the fetch, the restore gives back the user's picture as one png
    // item with its original bytes.
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(f.keys.pastedText, QStringLiteral("ab"));
    f.board.simulateFetch();
    f.runUntilSettled();
    ASSERT_EQ(f.board.items.size(), 1u);
    EXPECT_EQ(f.board.items[0].types, QStringList{"image/png"});
    EXPECT_EQ(f.board.items[0].payloads.value("image/png"), QByteArray("picture as image/png"));
}

TEST(CleanSelectionCoordinator, ACopyThatLandsWhileTheClipboardTextIsCleanedIsNotWrittenOver) {
    Fixture f;
    f.accessibility.trusted = false;
    f.board.simulateCopyText("mine" + kZwsp);
    // Another copy lands after the text was read, before it goes back.
    struct CopyingCleaner : TextCleaning {
        FakePasteboard* board;
        std::shared_ptr<const TextCleaning> inner;
        std::vector<Finding> find(const std::string& t) const override { return inner->find(t); }
        CleanResult clean(const std::string& t, const CleanOptions& o) const override {
            board->simulateCopyText(QStringLiteral("theirs"));
            return inner->clean(t, o);
        }
    };
    // This coordinator is built without schedule, frontmost or the report callbacks, which this
    // clipboard-only path does not reach.
    CleanSelectionCoordinator::Dependencies deps;
    deps.accessibility = &f.accessibility;
    deps.undoStack = &f.undo;
    auto copying = std::make_shared<CopyingCleaner>();
    copying->board = &f.board;
    copying->inner = std::make_shared<ZwspCleaner>();
    deps.cleaner = [copying] { return copying; };
    deps.options = [] { return CleanOptions::none(); };
    deps.preferences = [&] { return f.preferences; };
    deps.pasteboard = &f.board;
    deps.keys = &f.keys;
    CleanSelectionCoordinator coordinator(std::move(deps));
    // The change count moved during the clean, so the coordinator reports WriteFailed, leaves the
    // other copy in place and records no undo entry.
    EXPECT_EQ(coordinator.cleanSelection(), HotkeyOutcome{HotkeyOutcome::WriteFailed{CleanTarget::clipboard}});
    EXPECT_EQ(f.board.string(), QStringLiteral("theirs"));
    EXPECT_TRUE(f.undo.isEmpty());
}

TEST(CleanSelectionCoordinator, ALeadingByteOrderMarkSurvivesTheWriteBackAndUndo) {
    Fixture f;
    // The original starts with U+FEFF, which must survive both the clean's write-back and the undo
    // byte for byte.
    const QString original = QStringLiteral("\uFEFFx") + kZwsp;
    f.board.simulateCopyText(original);
    ASSERT_TRUE(f.coordinator->cleanSelection().is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(f.board.string(), QStringLiteral("\uFEFFx"));  // this cleaner leaves the mark alone
    // Undo brings back the exact original, including the leading mark and the zero width space.
    ASSERT_TRUE(f.coordinator->undoLastClean().has_value());
    EXPECT_EQ(f.board.string(), original);
}
