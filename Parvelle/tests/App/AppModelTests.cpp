// The application model on fakes: preferences saved once per effective change,
// clean-on-copy following its switch with exactly one monitor, the status line
// after each hotkey outcome, undo, and the paste box's clean.
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"

using namespace Parvelle;

namespace {

// This is the zero-width space the tests plant. The live cleaner removes each occurrence and
// counts it as one finding, so "a"+kZwsp+"b" gives cleaned(1) and two of them give 2.
const QString kZwsp = QStringLiteral("\u200B");

// Plays the application in front: on Ctrl+C it copies its selection, if any.
struct FakeKeys : KeySynthesizing {
    FakePasteboard* board = nullptr;
    std::optional<QString> selectedText;
    std::function<void()> duringCopy;
    int pastes = 0;
    // duringCopy runs first, so a test can act while the model waits on its synthesised copy. Any
    // selection then lands on the fake board as a fresh copy. The text is returned only if the
    // change count moved past previous; with no selection it stays put, and nullopt means nothing
    // was selected.
    std::optional<QString> copySelection(Pasteboard& pasteboard, std::int64_t previous, double) override {
        if (duringCopy) duringCopy();
        if (selectedText) board->simulateCopyText(*selectedText);
        if (pasteboard.changeCount() == previous) return std::nullopt;
        return pasteboard.string();
    }
    // Presses are only counted; the pasted text reaches no target.
    void paste() override { ++pastes; }
};

// model is declared last, so it is destroyed first, before the store, board and fakes it points
// into.
struct Fixture {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // This is the JSON file the store writes next to the ini entry. Tests check whether it exists
    // to see whether a save happened.
    QString mirror = dir.filePath(QStringLiteral("preferences.json"));
    PreferencesStore store{&settings, mirror};
    FakePasteboard board;
    std::unique_ptr<AccessibilityService> accessibility;
    FakeKeys keys;
    FakeFrontmostApplication frontmost;
    FakeScreenLock screenLock;
    FakeLoginItem loginItem;
    // services.schedule appends here instead of starting a timer. Delayed actions such as the
    // clipboard restore therefore run only when a test calls fetchAndRunScheduled.
    std::vector<std::function<void()>> scheduled;
    std::shared_ptr<BatchCleaner> documents;
    std::unique_ptr<AppModel> model;

    // The target fetches the pasted text; the waiting restore then runs.
    void fetchAndRunScheduled() {
        // The fetch is marked as done first, standing for the target having taken the pasted text,
        // so that a waiting restore may proceed.
        board.simulateFetch();
        // Actions may queue further actions. Each round swaps the list out, and the loop stops
        // when a round queues nothing or after 1000 rounds, so a self-rescheduling action cannot
        // hang a test.
        for (int rounds = 0; !scheduled.empty() && rounds < 1000; ++rounds) {
            auto actions = std::move(scheduled);
            scheduled.clear();
            for (auto& action : actions) action();
        }
    }

    explicit Fixture(bool trusted = false, std::optional<Preferences> stored = std::nullopt) {
        // Given stored preferences, it saves them, syncs the ini and deletes the mirror. A test
        // can then tell whether building the model rewrote anything.
        if (stored) {
            store.save(*stored);
            settings.sync();
            QFile::remove(mirror);
        }
        accessibility = std::make_unique<AccessibilityService>(trusted);
        keys.board = &board;
        // build is kept apart from the constructor so a test can reset model and build a new one
        // over the same fakes and clipboard.
        build();
    }
    void build() {
        AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = TextCleanerFactory::live();
        services.accessibility = accessibility.get();
        services.pasteboard = &board;
        services.keys = &keys;
        services.frontmost = &frontmost;
        services.screenLock = &screenLock;
        services.loginItem = &loginItem;
        // The delay is ignored, since order alone matters here.
        services.schedule = [this](double, std::function<void()> action) { scheduled.push_back(std::move(action)); };
        // This is null unless a test has set it; in that case the model builds its own empty
        // queue.
        services.documents = documents;
        model = std::make_unique<AppModel>(std::move(services));
    }
    void setCleanOnCopy(bool on) {
        model->updatePreferences([on](Preferences& p) { p.cleanOnCopyEnabled = on; });
    }
    // True once the preferences key exists in the ini, whatever its value.
    bool stored() const { return settings.contains(PreferencesStore::key); }
};

}  // namespace

TEST(AppModel, BuildingItNeverSavesAndAnEqualWriteSavesNothing) {
    Fixture f;
    // A fresh model shows onboarding and the setup badge without saving anything.
    EXPECT_FALSE(f.stored());
    EXPECT_FALSE(QFile::exists(f.mirror));
    EXPECT_TRUE(f.model->isShowingOnboarding());
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::setupUnfinished);

    QSignalSpy changed(f.model.get(), &AppModel::preferencesChanged);
    f.model->setPreferences(f.model->preferences());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(f.stored());
    EXPECT_FALSE(QFile::exists(f.mirror));

    f.model->updatePreferences([](Preferences& p) { p.hasCompletedOnboarding = true; });
    // Only a write that changes the preferences emits once and saves both the ini entry and the
    // mirror.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.settings.value(PreferencesStore::key).toByteArray(), PreferencesStore::encode(f.model->preferences()));
    EXPECT_TRUE(QFile::exists(f.mirror));
    EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::none);

    // The same value again: neither the settings entry nor the mirror is written.
    f.settings.remove(PreferencesStore::key);
    QFile::remove(f.mirror);
    f.model->updatePreferences([](Preferences& p) { p.hasCompletedOnboarding = true; });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(f.stored());
    EXPECT_FALSE(QFile::exists(f.mirror));
}

TEST(AppModel, EqualWritesOfPlainStateEmitNothing) {
    Fixture f;
    QSignalSpy text(f.model.get(), &AppModel::pasteBoxTextChanged);
    QSignalSpy findings(f.model.get(), &AppModel::showingFindingsChanged);
    QSignalSpy cleaner(f.model.get(), &AppModel::cleanerChanged);
    f.model->setPasteBoxText(QStringLiteral("a"));
    f.model->setPasteBoxText(QStringLiteral("a"));
    f.model->setShowingFindings(true);
    f.model->setShowingFindings(true);
    f.model->setCleaner(f.model->cleaner());  // a cleaner write always notifies
    // Of two equal writes only the first emits, for both text and findings.
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(findings.count(), 1);
    EXPECT_EQ(cleaner.count(), 1);
}

TEST(AppModel, CleanOnCopyFollowsItsSwitchWithExactlyOneMonitor) {
    Fixture f;
    // liveMonitorCount is shared across the process, so counts are compared with the value taken
    // before, not with zero.
    const int before = AppModel::liveMonitorCount();
    EXPECT_EQ(f.model->cleanOnCopyMonitor(), nullptr);

    f.setCleanOnCopy(true);
    ASSERT_NE(f.model->cleanOnCopyMonitor(), nullptr);
    EXPECT_TRUE(f.model->cleanOnCopyMonitor()->isRunning());
    EXPECT_EQ(AppModel::liveMonitorCount(), before + 1);

    f.setCleanOnCopy(false);
    EXPECT_EQ(f.model->cleanOnCopyMonitor(), nullptr);
    EXPECT_EQ(AppModel::liveMonitorCount(), before);

    // Copied while the feature was off: the new monitor takes it as seen.
    f.board.simulateCopyText("a" + kZwsp + "b");
    f.setCleanOnCopy(true);
    EXPECT_EQ(AppModel::liveMonitorCount(), before + 1);
    auto* monitor = f.model->cleanOnCopyMonitor();
    ASSERT_NE(monitor, nullptr);
    // The monitor took the clipboard's content at its start as already seen. It reports noChange
    // and leaves the zero-width space in place.
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange));
    EXPECT_EQ(f.board.string(), "a" + kZwsp + "b");

    // An unrelated change keeps the running monitor.
    f.model->updatePreferences([](Preferences& p) { p.launchAtLogin = true; });
    EXPECT_EQ(f.model->cleanOnCopyMonitor(), monitor);
    EXPECT_EQ(AppModel::liveMonitorCount(), before + 1);

    // A fresh copy is cleaned and becomes the last record, the newest undo and one pulse.
    f.board.simulateCopyText("c" + kZwsp + "d");
    // "c"+kZwsp+"d" loses its one zero-width space and becomes "cd", which is one finding.
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::cleaned(1));
    EXPECT_EQ(f.board.string(), QStringLiteral("cd"));
    ASSERT_TRUE(f.model->lastRecord());
    EXPECT_EQ(f.model->lastRecord()->source, CleanRecord::Source::cleanOnCopy);
    EXPECT_EQ(f.model->undoStack().count(), 1);
    EXPECT_EQ(f.model->cleanPulse().count(), 1);

    f.model.reset();
    // Destroying the model stops and frees its monitor, which brings the count back.
    EXPECT_EQ(AppModel::liveMonitorCount(), before);
}

TEST(AppModel, LaunchWithCleanOnCopyOnLeavesThePreviousClipboardAlone) {
    Preferences stored;
    stored.cleanOnCopyEnabled = true;
    Fixture f(false, stored);
    EXPECT_FALSE(QFile::exists(f.mirror));  // the stored record was read, not rewritten
    ASSERT_NE(f.model->cleanOnCopyMonitor(), nullptr);
    f.board.simulateCopyText("x" + kZwsp);
    // Rebuild over a clipboard that already holds text: it counts as seen.
    f.model.reset();
    f.build();
    // The rebuilt monitor also starts from what the clipboard already holds.
    EXPECT_EQ(f.model->cleanOnCopyMonitor()->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange));
}

TEST(AppModel, CleanOnCopyPausesWhileLockedInAnExcludedAppOrDuringAHotkeyClean) {
    Fixture f(true);
    f.setCleanOnCopy(true);
    auto* monitor = f.model->cleanOnCopyMonitor();
    // A locked screen pauses the monitor even with a fresh dirty copy waiting.
    f.screenLock.locked = true;
    f.board.simulateCopyText("a" + kZwsp);
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::paused));
    f.screenLock.locked = false;
    // A frontmost identifier that the model excludes pauses it too. The same copy is still
    // pending.
    f.frontmost.identifier = QStringLiteral("KeePassXC");
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::paused));
    f.frontmost.identifier.reset();

    // During the hotkey's synthesised copy the monitor stays out of the way,
    // and the hotkey's own writes are never taken for fresh copies.
    std::optional<CleanOnCopyOutcome> during;
    f.keys.selectedText = "s" + kZwsp + "t";
    // The poll runs inside copySelection, while handleHotkey still waits for the synthesised copy.
    f.keys.duringCopy = [&] { during = monitor->poll(); };
    f.model->handleHotkey();
    ASSERT_TRUE(during);
    EXPECT_EQ(*during, CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::paused));
    f.fetchAndRunScheduled();  // the clipboard restore
    // After the restore, the clipboard holds the user's earlier copy again, and the monitor does
    // not take it for new.
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange));
    EXPECT_EQ(f.board.string(), "a" + kZwsp);  // the user's clipboard, given back untouched
}

TEST(AppModel, StatusLineAfterEachHotkeyOutcome) {
    // Each case builds one hotkey outcome. status is the expected status line, and nullopt would
    // mean none is set.
    struct Case {
        const char* name;
        bool trusted;
        std::function<void(Fixture&)> setUp;
        std::optional<QString> status;
    };
    const std::vector<Case> cases = {
        {"clipboard cleaned", false, [](Fixture& f) { f.board.simulateCopyText("x" + kZwsp + "y"); },
         AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true)},
        {"selection cleaned", true, [](Fixture& f) { f.keys.selectedText = "x" + kZwsp + kZwsp + "y"; },
         AppStrings::Status::cleaned(CleanTarget::selection, 2, true)},
        {"nothing to clean", false, [](Fixture& f) { f.board.simulateCopyText("plain"); },
         AppStrings::Status::nothingToClean(CleanTarget::clipboard)},
        {"excluded app", true, [](Fixture& f) { f.frontmost.identifier = QStringLiteral("XTerm"); },
         AppStrings::Status::disabledForApp(QStringLiteral("XTerm"))},
        {"nothing anywhere, trusted", true, [](Fixture&) {}, AppStrings::Status::nothingSelectedOrOnClipboard},
        {"nothing anywhere, untrusted", false, [](Fixture&) {}, AppStrings::Status::nothingOnClipboard},
        {"protected clipboard", false,
         [](Fixture& f) {
             PasteboardItemData item;
             // The text type sits next to a password-manager hint type on one item. The model then
             // reports protectedClipboard instead of cleaning.
             item.types = {QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")};
             item.payloads.insert(item.types[0], QByteArray("p\xE2\x80\x8Bw"));
             item.payloads.insert(item.types[1], QByteArray("secret"));
             f.board.simulateCopy({item});
         },
         AppStrings::Status::protectedClipboard},
        {"write refused", false,
         [](Fixture& f) {
             f.board.simulateCopyText("x" + kZwsp + "y");
             // The text is found dirty, but writing the cleaned text back is refused.
             f.board.refuseWrites = true;
         },
         AppStrings::Status::writeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so no preferences, clipboard or undo entries carry over.
        Fixture f(c.trusted);
        c.setUp(f);
        QSignalSpy pulses(&f.model->cleanPulse(), &CleanPulse::countChanged);
        f.model->handleHotkey();
        EXPECT_EQ(f.model->status(), c.status);
        // A case counts as cleaned when its status starts with "Cleaned". Only those cases leave a
        // last record, one pulse and one undo entry.
        const bool cleaned = c.status && c.status->startsWith(QStringLiteral("Cleaned"));
        EXPECT_EQ(f.model->lastRecord().has_value(), cleaned);
        EXPECT_EQ(pulses.count(), cleaned ? 1 : 0);
        EXPECT_EQ(f.model->undoStack().count(), cleaned ? 1 : 0);
    }
    // This pins the exact wording of the write-failure message.
    EXPECT_EQ(AppStrings::Status::writeFailed, QStringLiteral("Couldn't put the cleaned text on the clipboard."));
}

TEST(AppModel, ASecondPressDuringACleanIsBusyAndLeavesTheStatus) {
    Fixture f(true);
    f.keys.selectedText = "x" + kZwsp + "y";
    f.keys.duringCopy = [&] {
        // It is cleared before the nested press, so that press's own copy does not re-enter once
        // more.
        f.keys.duringCopy = nullptr;
        f.model->handleHotkey();  // re-entered while the copy waits
        // The nested press sets no status; only the outer press's result shows afterwards, with a
        // single undo entry.
        EXPECT_EQ(f.model->status(), std::nullopt);
    };
    f.model->handleHotkey();
    EXPECT_EQ(f.model->status(), AppStrings::Status::cleaned(CleanTarget::selection, 1, true));
    EXPECT_EQ(f.model->undoStack().count(), 1);
}

TEST(AppModel, UndoPutsTheOriginalBackAndShowsTheNextOlderClean) {
    Fixture f(true);
    // First a clean of the clipboard, then a clean of a selection (pasted back).
    f.board.simulateCopyText("a" + kZwsp + "b");
    f.model->handleHotkey();
    ASSERT_EQ(f.model->status(), AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true));
    const auto first = f.model->lastRecord();
    f.keys.selectedText = "c" + kZwsp + "d";
    f.model->handleHotkey();
    EXPECT_EQ(f.keys.pastes, 1);
    // The selection clean pastes its result and leaves the restore of the earlier clipboard
    // queued.
    ASSERT_FALSE(f.scheduled.empty());  // the clipboard restore is pending

    // Undo runs the pending restore first, then puts the selection's original on the clipboard.
    f.model->undoLastClean();
    EXPECT_EQ(f.model->status(), AppStrings::Status::undoneToField);
    EXPECT_EQ(f.board.string(), "c" + kZwsp + "d");
    // The last record falls back to the clipboard clean made first.
    EXPECT_EQ(f.model->lastRecord(), first);
    f.fetchAndRunScheduled();  // the stale restore does nothing now
    EXPECT_EQ(f.board.string(), "c" + kZwsp + "d");

    f.model->undoLastClean();
    EXPECT_EQ(f.model->status(), AppStrings::Status::undoneToClipboard);
    EXPECT_EQ(f.board.string(), "a" + kZwsp + "b");
    // Once both cleans are undone, nothing is left to show.
    EXPECT_EQ(f.model->lastRecord(), std::nullopt);

    // An empty stack: nothing changes, not even the status.
    QSignalSpy status(f.model.get(), &AppModel::statusChanged);
    f.model->undoLastClean();
    EXPECT_EQ(status.count(), 0);
}

TEST(AppModel, TheCleanOnShowIsHeldWholeOnceAndAnOlderOneIsMadeAgainWithItsOwnOptions) {
    Fixture f;
    f.setCleanOnCopy(true);
    auto* monitor = f.model->cleanOnCopyMonitor();
    ASSERT_NE(monitor, nullptr);
    // A copy cleaned with the standard options; then the options change and a hotkey clean follows.
    const QString firstText = "a" + kZwsp + "b\u00A0c";
    f.board.simulateCopyText(firstText);
    ASSERT_EQ(monitor->poll(), CleanOnCopyOutcome::cleaned(1));
    const CleanRecord first = *f.model->lastRecord();
    EXPECT_EQ(first.options, CleanOptions::none());
    EXPECT_EQ(first.result.findings.size(), 2u);  // the no-break space is found, not targeted
    f.model->updatePreferences([](Preferences& p) {
        p.options = CleanOptions::max();
        p.cleanOnCopyEnabled = false;
    });
    f.board.simulateCopyText("d" + kZwsp + "e");
    f.model->handleHotkey();
    // The two entries are the clean-on-copy clean and the hotkey clean.
    ASSERT_EQ(f.model->undoStack().count(), 2);

    // The stack keeps what undo needs; the clean on show keeps its text and findings.
    for (const CleanRecord& kept : f.model->undoStack().entries()) {
        // Stack entries keep only what undo needs: the original and didChangeText, with no detail,
        // cleaned text or findings.
        EXPECT_FALSE(kept.hasDetail);
        EXPECT_TRUE(kept.result.text.empty());
        EXPECT_TRUE(kept.result.findings.empty());
        EXPECT_FALSE(kept.original.empty());
        EXPECT_TRUE(kept.result.didChangeText);
    }
    ASSERT_TRUE(f.model->lastRecord()->hasDetail);
    EXPECT_EQ(f.model->lastRecord()->result.text, "de");
    EXPECT_EQ(f.model->lastRecord()->options, CleanOptions::max());

    // Undo brings the first clean back on show, made again with its own options.
    f.model->undoLastClean();
    ASSERT_TRUE(f.model->lastRecord());
    // The rebuilt record equals the first one and keeps its own options, none, even though the
    // preferences now hold max.
    EXPECT_EQ(*f.model->lastRecord(), first);
    EXPECT_EQ(f.model->lastRecord()->result.summary, first.result.summary);
    EXPECT_EQ(f.model->visibleClean()->result, first.result);
}

TEST(AppModel, PasteBoxCleanIsShownFirstAndNeverUndone) {
    Fixture f;
    f.model->cleanPasteBox();  // empty box: nothing
    EXPECT_EQ(f.model->visibleClean(), std::nullopt);

    f.model->setPasteBoxText("p" + kZwsp + "q");
    f.board.simulateCopyText("x" + kZwsp + "y");
    // A hotkey clean comes first, so the test can show that the later paste-box clean becomes the
    // last record without adding to the undo stack.
    f.model->handleHotkey();
    f.model->cleanPasteBox();
    // The paste-box clean sets no status and replaces the box's text with the cleaned result.
    EXPECT_EQ(f.model->status(), std::nullopt);
    EXPECT_EQ(f.model->pasteBoxText(), QStringLiteral("pq"));
    ASSERT_TRUE(f.model->visibleClean());
    EXPECT_EQ(f.model->visibleClean()->original, "p\u200Bq");
    EXPECT_EQ(f.model->lastRecord()->source, CleanRecord::Source::popover);
    EXPECT_EQ(f.model->undoStack().count(), 1);
    EXPECT_EQ(f.model->cleanPulse().count(), 1);  // the hotkey clean only

    // A hotkey clean meanwhile changes the last record, not what the popover shows.
    f.board.refuseWrites = false;
    f.board.simulateCopyText("z" + kZwsp);
    f.model->handleHotkey();
    EXPECT_EQ(f.model->lastRecord()->source, CleanRecord::Source::hotkey);
    EXPECT_EQ(f.model->visibleClean()->original, "p\u200Bq");

    // Cleaning again cleans what the box shows now.
    f.model->cleanPasteBox();
    // The box now holds "pq", so that is the new original, and it has no findings.
    EXPECT_EQ(f.model->visibleClean()->original, "pq");
    EXPECT_TRUE(f.model->visibleClean()->result.findings.empty());

    // Undo skips the paste box and undoes the newest hotkey clean.
    f.model->undoLastClean();
    // The newest hotkey clean's original, "z" plus the zero-width space, is back on the clipboard.
    EXPECT_EQ(f.board.string(), "z" + kZwsp);
}

TEST(AppModel, PasteAndCopyInTheBoxWriteTheClipboardWithoutCleanOnCopyOrALostRestore) {
    Fixture f(true);
    f.setCleanOnCopy(true);
    auto* monitor = f.model->cleanOnCopyMonitor();
    // A selection clean leaves the user's clipboard waiting to be given back.
    f.board.simulateCopyText(QStringLiteral("mine"));
    // Polled so that the monitor has taken "mine" before the hotkey runs.
    monitor->poll();
    f.keys.selectedText = "s" + kZwsp;
    f.model->handleHotkey();
    // There is exactly one pending action: the restore of "mine".
    ASSERT_EQ(f.scheduled.size(), 1u);

    // The paste's write goes after that restore and is not cleaned again.
    f.model->pasteBoxDidReceivePaste("p" + kZwsp + "q");
    // The restore runs first and the paste's write after it, so the board ends with the cleaned
    // "pq", not "mine".
    f.fetchAndRunScheduled();
    EXPECT_EQ(f.board.string(), QStringLiteral("pq"));
    // The monitor does not take the model's own write for a fresh copy to clean.
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange));
    EXPECT_EQ(f.model->status(), AppStrings::Paste::status(1, true, true, true));
    EXPECT_EQ(f.model->pasteBoxText(), QStringLiteral("pq"));
    EXPECT_EQ(f.model->lastRecord()->source, CleanRecord::Source::popover);

    // "other" is copied first, so the box's copy visibly replaces it.
    f.board.simulateCopyText(QStringLiteral("other"));
    monitor->poll();
    f.model->copyPasteBoxResult();
    EXPECT_EQ(f.board.string(), QStringLiteral("pq"));
    EXPECT_EQ(f.model->status(), AppStrings::Status::copied);
    EXPECT_EQ(monitor->poll(), CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange));

    f.board.refuseWrites = true;
    f.model->copyPasteBoxResult();
    // A refused write gives the paste box's own copyFailed status.
    EXPECT_EQ(f.model->status(), AppStrings::Paste::copyFailed);
}

TEST(AppModel, ProseHabitsOnlyWhileUnfoldedAndOncePerText) {
    Fixture f;
    f.board.simulateCopyText("The cat sat" + kZwsp + ". It was happy.");
    f.model->handleHotkey();
    // Before the section is unfolded, no habits are computed.
    EXPECT_EQ(f.model->proseHabits(), std::nullopt);
    QSignalSpy habits(f.model.get(), &AppModel::proseHabitsChanged);
    f.model->setShowingHabits(true);
    f.model->refreshProseHabits();
    ASSERT_TRUE(f.model->proseHabits());
    // There are six words in "The cat sat. It was happy.", so the count ignores the planted space.
    EXPECT_EQ(f.model->proseHabits()->words, 6);  // counted in the text before the clean
    f.model->refreshProseHabits();
    // A second refresh of the same text emits nothing more.
    EXPECT_EQ(habits.count(), 1);
}

TEST(AppModel, LoginItemFollowsTheSystemAndARefusalIsSaid) {
    Fixture f;
    f.model->setLaunchAtLogin(true);
    EXPECT_TRUE(f.loginItem.enabled);
    EXPECT_TRUE(f.model->preferences().launchAtLogin);
    EXPECT_EQ(f.model->status(), std::nullopt);

    f.loginItem.refuse = true;
    // The system refuses to unregister, so the preference stays true and the refusal is shown.
    f.model->setLaunchAtLogin(false);
    EXPECT_TRUE(f.model->preferences().launchAtLogin);  // still registered
    EXPECT_EQ(f.model->status(), AppStrings::Status::loginItemRefused);

    f.loginItem.refuse = false;
    f.loginItem.enabled = false;
    // A refresh reads the system's current state into the preference.
    f.model->refreshLaunchAtLogin();
    EXPECT_FALSE(f.model->preferences().launchAtLogin);
}

TEST(AppModel, AdoptsAReadyMadeDocumentQueueOrBuildsAnEmptyOne) {
    Fixture f;
    // Without a queue in the services, the model builds an empty, idle one.
    EXPECT_TRUE(f.model->documents().isEmpty());
    EXPECT_FALSE(f.model->documents().isWorking());

    DocumentJob job;
    job.id = QUuid::createUuid();
    job.path = QStringLiteral("/nowhere/notes.md");
    job.kind = DocumentKind::markdown;
    job.state = DocumentFileState::queued;
    job.request = DocumentRequest::analyze;
    f.documents = std::make_shared<BatchCleaner>(std::vector<DocumentJob>{job});
    f.model.reset();
    f.build();
    // A queue passed in is used as that very object, as the matching address shows, not copied.
    ASSERT_EQ(&f.model->documents(), f.documents.get());
    EXPECT_EQ(f.model->documents().jobs(), std::vector<DocumentJob>{job});

    // The adopted queue tells the model of its changes like one of its own.
    QSignalSpy changed(f.model.get(), &AppModel::documentsChanged);
    // A change made through the shared pointer still reaches the model's documentsChanged.
    f.documents->remove(job.id);
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(f.model->documents().isEmpty());
}

// The document queue cleans with the cleaning options of the preferences as
// they stand when each request starts.
TEST(AppModel, TheUsersCleaningOptionsReachADocumentClean) {
    Fixture f;
    const QString source = f.dir.filePath(QStringLiteral("memo.txt"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds a no-break space and a zero-width space, written as UTF-8.
        file.write("ten\u00A0past\u200B nine");
    }
    const auto cleanCopy = [&] {
        BatchCleaner& queue = f.model->documents();
        // The first call adds the file, and later calls clean the same job again.
        if (queue.isEmpty()) queue.add({QUrl::fromLocalFile(source)});
        queue.waitUntilIdle();
        queue.clean(queue.jobs().front().id);
        queue.waitUntilIdle();
        const auto& job = queue.jobs().front();
        EXPECT_EQ(job.state, DocumentFileState::cleaned);
        QFile copy(job.output.value_or(QString()));
        // If no output can be opened, this yields "(none)", so the comparison fails visibly
        // instead of reading nothing.
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray("(none)");
    };
    f.model->updatePreferences([](Preferences& p) { p.options.spaces = true; });
    // With spaces on, the no-break space becomes a plain space and the zero-width space is
    // removed.
    EXPECT_EQ(cleanCopy(), QByteArray("ten past nine"));
    f.model->updatePreferences([](Preferences& p) { p.options.spaces = false; });
    // With spaces off, only the zero-width space goes, which shows the second request read the
    // options changed just before it.
    EXPECT_EQ(cleanCopy(), QByteArray("ten\u00A0past nine"));
}

TEST(AppModel, AllowingAccessWhileUntrustedAwaitsTheAnswerFor20Seconds) {
    Fixture f(false);
    // This clock is fixed: services.now returns it, so the test moves time by hand.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    f.model.reset();
    {
        AppModel::Services services;
        services.preferencesStore = &f.store;
        services.cleaner = TextCleanerFactory::live();
        services.accessibility = f.accessibility.get();
        services.pasteboard = &f.board;
        services.keys = &f.keys;
        services.now = [&clock] { return clock; };
        f.model = std::make_unique<AppModel>(std::move(services));
    }
    f.model->allowAccessibility();
    // While untrusted, asking for access prompts once and starts waiting for the answer.
    EXPECT_FALSE(f.model->isAccessibilityTrusted());
    EXPECT_TRUE(f.model->isAwaitingAccessibilityAnswer());
    EXPECT_EQ(f.model->permission().promptCount, 1);
    clock = clock.addSecs(19);
    f.model->refreshAccessibilityState();
    // At 19 seconds after the prompt the wait goes on; at 20 it has ended, so the limit is reached
    // at exactly 20 seconds.
    EXPECT_TRUE(f.model->isAwaitingAccessibilityAnswer());
    clock = clock.addSecs(1);
    f.model->refreshAccessibilityState();
    EXPECT_FALSE(f.model->isAwaitingAccessibilityAnswer());
}
