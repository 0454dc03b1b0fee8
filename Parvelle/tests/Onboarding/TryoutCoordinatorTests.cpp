// The try-out's model against the real text engine: its verdicts on what is
// pasted, the sample's copy with clean-on-copy off and on, the press highlight
// on a fake clock, and the key state behind the lit caps.
#include <map>

#include <QString>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"

using namespace Parvelle;

namespace {

// Delayed work that runs when the test moves the clock past its time.
struct FakeClock {
    // Seconds on the fake clock. Only advance() moves it, so delays are measured from the last
    // time the test moved to.
    double now = 0;
    // Pending work keyed by due time. The multimap keeps entries with equal times in the order
    // they were scheduled, so they run in that order.
    std::multimap<double, std::function<void()>> due;
    // The scheduler is handed to the coordinator and captures this clock. The clock must outlive
    // any coordinator that uses it; Tryout does this by declaring the clock before the
    // coordinator.
    TryoutCoordinator::Schedule schedule() {
        return [this](double delay, std::function<void()> work) { due.emplace(now + delay, std::move(work)); };
    }
    // Moves to an absolute time, not by an offset. It then runs every entry due by then, earliest
    // first. Work scheduled by a running entry also runs in the same call if it falls due by the
    // new time.
    void advance(double to) {
        now = to;
        // The 1e-9 slack lets sums that come out a hair late still fire when the test advances to
        // their nominal time, such as a delay added to 0.4.
        while (!due.empty() && due.begin()->first <= now + 1e-9) {
            // The entry is taken out and erased before it runs. Work that schedules something
            // earlier cannot then make the loop erase the wrong entry.
            auto work = std::move(due.begin()->second);
            due.erase(due.begin());
            work();
        }
    }
};

// Fields are built in declaration order and destroyed in reverse. The board comes before the paste
// box that points at it. The coordinator comes last, so it goes first, before the clock and box it
// was given.
struct Tryout {
    FakePasteboard board;
    CleanOptions options = CleanOptions::none();
    std::vector<std::int64_t> reported;
    // The paste box is built by a lambda that is called at once. It uses the live text engine and
    // reads the test's options on each call. It records each change count handed to
    // pasteboardDidChange in reported.
    PasteBoxCoordinator box{[this] {
        PasteBoxCoordinator::Dependencies d;
        d.pasteboard = &board;
        d.cleaner = [] { return TextCleanerFactory::live(); };
        d.options = [this] { return options; };
        d.pasteboardDidChange = [this](std::int64_t count) { reported.push_back(count); };
        return d;
    }()};
    bool cleanOnCopy = false;
    int polls = 0;
    std::function<void()> onPoll;
    bool reduceMotion = false;
    FakeClock clock;
    std::unique_ptr<TryoutCoordinator> tryout;

    // Defaults to the onboarding sample. Other tests pass their own text to show rules that the
    // sample cannot.
    explicit Tryout(std::string sample = std::string(OnboardingSample::text)) {
        tryout = std::make_unique<TryoutCoordinator>(
            std::move(sample), box, [this] { return cleanOnCopy; },
            [this] {
                // Counts monitor polls. onPoll lets a test act as the monitor and react during the
                // poll itself.
                ++polls;
                if (onPoll) onPoll();
            },
            clock.schedule(), [this] { return reduceMotion; });
    }
    // Cleans with the same live engine and the options currently set. Expectations therefore
    // follow whatever the coordinator would work out.
    CleanResult clean(const std::string& text) const { return TextCleanerFactory::live()->clean(text, options); }
};

// Caps follow the order of the shortcut text. Ctrl is cap 0, Alt cap 1 and the V key cap 2, and
// the held-cap sets below use these indices.
TryoutShortcut ctrlAltV() { return TryoutShortcut(QStringLiteral("Ctrl+Alt+V"), Qt::Key_V); }

}  // namespace

// The three size checks fix the sample's hidden characters.
TEST(OnboardingSample, IsTheSentenceWithItsHiddenCharacters) {
    const QString text = QString::fromUtf8(OnboardingSample::text.data(), static_cast<qsizetype>(OnboardingSample::text.size()));
    // 70 code points, of which 66 are ASCII at one byte each, plus three 3-byte characters
    // (U+200B, U+2014, U+2060) and one 2-byte character (U+00A0): 66 + 9 + 2 = 77 bytes.
    EXPECT_EQ(OnboardingSample::text.size(), 77u);
    EXPECT_EQ(text.toUcs4().size(), 70);
    EXPECT_EQ(text, QStringLiteral("The apple crumble recipe\u200B is ready \u2014 it may carry\u00A0a few hidden marks\u2060."));
}

TEST(TryoutCoordinator, ANewTryoutWaits) {
    Tryout f;
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::waiting());
    EXPECT_FALSE(f.tryout->isStep1Done());
    EXPECT_FALSE(f.tryout->isStep2Done());
    EXPECT_TRUE(f.tryout->heldCaps().empty());
    // Not lit, no presses, animated unless reduced motion is asked for.
    EXPECT_EQ(f.tryout->pressFeedback(), (HotkeyPressFeedback{false, 0, true}));
    EXPECT_EQ(f.tryout->expected().text, f.clean(std::string(OnboardingSample::text)).text);
    // Reduced motion is read through the callback each time, so no signal is needed for the
    // feedback to change.
    f.reduceMotion = true;
    EXPECT_FALSE(f.tryout->pressFeedback().isAnimated);
}

TEST(TryoutCoordinator, TheCleanedSampleIsWorkedOutWithTheOptionsInForceWhenFirstAskedFor) {
    Tryout f;
    const std::string sample(OnboardingSample::text);
    // The spy counts expectedChanged emissions from here on.
    QSignalSpy changed(f.tryout.get(), &TryoutCoordinator::expectedChanged);
    // The options change before anything looks at the try-out: nothing is said.
    f.options = CleanOptions::max();
    f.tryout->targetTextDidChange("something else");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.tryout->expected().text, f.clean(sample).text);
    EXPECT_EQ(f.tryout->expected().summary, f.clean(sample).summary);

    // Once it has been shown, a change of options that changes it is said once.
    f.options = CleanOptions::none();
    // Guards the test: the two option sets must give different cleans, or the next check would
    // prove nothing.
    ASSERT_NE(f.clean(sample).text, f.tryout->expected().text);
    f.tryout->targetTextDidChange("something");
    // Options are checked again when the pasted text changes. A different clean is announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.tryout->expected().text, f.clean(sample).text);
    f.tryout->targetTextDidChange("something more");
    // Same options, same clean: no second emission.
    EXPECT_EQ(changed.count(), 1);
}

TEST(TryoutCoordinator, VerdictsOnThePastedTextAgainstTheEngine) {
    // Runs under both option extremes, so verdicts must follow the engine rather than a fixed list
    // of characters.
    for (const CleanOptions& options : {CleanOptions::none(), CleanOptions::max()}) {
        Tryout f;
        f.options = options;
        const std::string sample(OnboardingSample::text);
        const CleanResult cleaned = f.clean(sample);
        ASSERT_TRUE(cleaned.didChangeText);
        ASSERT_GE(cleaned.summary.changed(), 1);

        f.tryout->targetTextDidChange(sample);
        // The count in the verdict is the engine's number of changes for the pasted text.
        EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::stillHiding(cleaned.summary.changed()));
        EXPECT_FALSE(f.tryout->isStep2Done());
        EXPECT_EQ(f.tryout->pasted(), sample);

        // Pasting the exact bytes of the clean is the only way to get the cleaned verdict and
        // finish step 2.
        f.tryout->targetTextDidChange(cleaned.text);
        EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::cleaned(cleaned.summary.changed()));
        EXPECT_TRUE(f.tryout->isStep2Done());

        // One extra space: clean or still hiding by the options, never the cleaned sample.
        const std::string spaced = cleaned.text + " ";
        // The expected verdict depends on whether these options would clean a trailing space.
        // Either way it is never the cleaned verdict.
        const TryoutVerdict spacedVerdict = f.clean(spaced).didChangeText ? TryoutVerdict::stillHiding(1)
                                                                          : TryoutVerdict::alreadyClean();
        f.tryout->targetTextDidChange(spaced);
        EXPECT_EQ(f.tryout->verdict(), spacedVerdict);

        f.tryout->targetTextDidChange("Nothing hides in here.");
        EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::alreadyClean());
        // Already-clean text also counts as step 2 done.
        EXPECT_TRUE(f.tryout->isStep2Done());

        f.tryout->targetTextDidChange("");
        // Empty text goes back to waiting.
        EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::waiting());
    }
}

TEST(TryoutCoordinator, ATextThatDiffersOnlyInNormalisationIsNeverTheCleanedSample) {
    // The onboarding's own sample has no letter that decomposes, so the NFD form of
    // its clean is the same bytes and judges as the cleaned sample.
    {
        // Control case: NFD of this clean is byte-identical, so it still matches.
        Tryout own;
        const std::string& cleaned = own.tryout->expected().text;
        const std::string nfd = QString::fromStdString(cleaned).normalized(QString::NormalizationForm_D).toStdString();
        ASSERT_EQ(nfd, cleaned);
        own.tryout->targetTextDidChange(nfd);
        EXPECT_EQ(own.tryout->verdict(), TryoutVerdict::cleaned(own.tryout->expected().summary.changed()));
    }
    // A sample with an accented letter shows the rule.
    const std::string sample = "Caf\u00E9\u200B au lait";
    // Same words as the cleaned sample but decomposed: e followed by a combining acute accent.
    const std::string nfd = "Cafe\u0301 au lait";
    for (bool nfc : {false, true}) {
        Tryout f(sample);
        f.options.nfc = nfc;
        // Whatever the clean of this sample is, pasting it gives a cleaned verdict with one
        // change.
        f.tryout->targetTextDidChange(f.tryout->expected().text);
        EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::cleaned(1));
        f.tryout->targetTextDidChange(nfd);
        // With NFC on a clean would compose it; with it off the clean leaves it alone.
        EXPECT_EQ(f.tryout->verdict(), nfc ? TryoutVerdict::stillHiding(1) : TryoutVerdict::alreadyClean()) << nfc;
    }
}

// Copying with clean-on-copy off puts the raw sample on the board.
TEST(TryoutCoordinator, CopyingWithCleanOnCopyOffLeavesTheRawSampleMarkedAsSeen) {
    Tryout f;
    QSignalSpy copied(f.tryout.get(), &TryoutCoordinator::didCopySampleChanged);
    EXPECT_TRUE(f.tryout->copySample());
    EXPECT_EQ(f.board.string(), QString::fromUtf8(OnboardingSample::text.data(), static_cast<qsizetype>(OnboardingSample::text.size())));
    // Exactly one change count is reported, the count the board holds after the copy.
    EXPECT_EQ(f.reported, std::vector<std::int64_t>{f.board.changeCount()});
    // The monitor is not polled when clean-on-copy is off.
    EXPECT_EQ(f.polls, 0);
    EXPECT_TRUE(f.tryout->isStep1Done());
    EXPECT_EQ(copied.count(), 1);
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::waiting());
    f.tryout->copySample();
    // Step 1 stays done, so a second copy emits nothing.
    EXPECT_EQ(copied.count(), 1);  // still done: no second notice
}

TEST(TryoutCoordinator, CopyingWithCleanOnCopyOnIsCleanedOnTheWayAndDoneAtOnce) {
    Tryout f;
    f.cleanOnCopy = true;
    const std::string sample(OnboardingSample::text);
    const CleanResult cleaned = f.clean(sample);
    // The monitor's poll cleans the clipboard and reports its record before copySample returns.
    f.onPoll = [&] {
        const std::string copied = f.board.string()->toStdString();
        f.tryout->cleanOnCopyDidClean(CleanRecord::make(copied, f.clean(copied), CleanRecord::Source::cleanOnCopy,
                                                        CleanRecord::WriteBack::pasteboard));
    };
    EXPECT_TRUE(f.tryout->copySample());
    EXPECT_TRUE(f.reported.empty());  // not suppressed: the monitor is meant to see it
    EXPECT_EQ(f.polls, 1);
    EXPECT_TRUE(f.tryout->didCleanOnCopySample());
    // The clean-on-copy verdict carries the engine's change count for the sample.
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::cleanedOnCopy(cleaned.summary.changed()));
    EXPECT_TRUE(f.tryout->isStep2Done());

    // Pasting the cleaned sample keeps the clean-on-copy verdict; clearing the box too.
    f.tryout->targetTextDidChange(cleaned.text);
    // Once set, this verdict is kept for both the cleaned paste and an empty box.
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::cleanedOnCopy(cleaned.summary.changed()));
    f.tryout->targetTextDidChange("");
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::cleanedOnCopy(cleaned.summary.changed()));

    // A record of any other text changes nothing.
    f.tryout->cleanOnCopyDidClean(CleanRecord::make("other\u200B", f.clean("other\u200B"),
                                                    CleanRecord::Source::cleanOnCopy, CleanRecord::WriteBack::pasteboard));
    // Only a record whose text matches the sample updates the removed count.
    EXPECT_EQ(f.tryout->cleanOnCopyRemoved(), cleaned.summary.changed());

    // Copying again after clean-on-copy was turned off: the count is gone and the box waits again.
    f.cleanOnCopy = false;
    // No monitor reaction this time, so the copy leaves the raw sample.
    f.onPoll = nullptr;
    f.tryout->copySample();
    EXPECT_FALSE(f.tryout->didCleanOnCopySample());
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::waiting());
}

TEST(TryoutCoordinator, ARefusedCopyIsNotStepOneYetThePollStillRuns) {
    Tryout f;
    f.board.refuseWrites = true;
    f.cleanOnCopy = true;
    f.tryout->targetTextDidChange(std::string(OnboardingSample::text));
    // The board refuses the write, so copySample returns false.
    EXPECT_FALSE(f.tryout->copySample());
    EXPECT_FALSE(f.tryout->isStep1Done());
    // The poll runs even though the copy failed.
    EXPECT_EQ(f.polls, 1);
    // The verdict from the earlier paste is left as it was.
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::stillHiding(f.clean(std::string(OnboardingSample::text)).summary.changed()));
}

TEST(TryoutCoordinator, ThePressHighlightEndsOnlyAfterTheLastPressOfARun) {
    Tryout f;
    for (double at : {0.0, 0.2, 0.4}) {
        // Presses at 0, 0.2 and 0.4 seconds.
        f.clock.advance(at);
        f.tryout->hotkeyDidFire();
    }
    EXPECT_EQ(f.tryout->pressCount(), 3);
    // Expiries from the presses at 0 and 0.2 have fallen due by now. The light must stay on
    // because a later press is still pending.
    f.clock.advance(0.84);
    EXPECT_TRUE(f.tryout->isAcknowledgingPress());
    EXPECT_TRUE(f.tryout->pressFeedback().isLit);
    // Between 0.84 and 0.85 the last press's expiry runs. That puts the highlight length between
    // 0.44 and 0.45 s after a press.
    f.clock.advance(0.85);
    EXPECT_FALSE(f.tryout->isAcknowledgingPress());
    EXPECT_EQ(f.tryout->pressFeedback(), (HotkeyPressFeedback{false, 3, true}));

    // Reduced motion keeps the full highlight; it only stops the animation.
    f.reduceMotion = true;
    // Pressed at 0.85, so the same length ends the highlight between 1.2 and 1.3.
    f.tryout->hotkeyDidFire();
    f.clock.advance(1.2);
    EXPECT_TRUE(f.tryout->isAcknowledgingPress());
    EXPECT_FALSE(f.tryout->pressFeedback().isAnimated);
    f.clock.advance(1.3);
    EXPECT_FALSE(f.tryout->isAcknowledgingPress());

    // An expiry that runs after the try-out is gone does nothing.
    f.tryout->hotkeyDidFire();
    // The coordinator is destroyed while its expiry is still queued. The clock then runs that
    // expiry against a coordinator that is gone, and the test needs this to be harmless.
    f.tryout.reset();
    f.clock.advance(5);
}

TEST(TryoutCoordinator, HeldKeysLightTheirCaps) {
    Tryout f;
    f.tryout->shortcutDidChange(ctrlAltV());
    // These modifier names map to the Ctrl and Alt caps of the shortcut text.
    const TryoutModifiers ctrl = TryoutModifiers::command, alt = TryoutModifiers::option;
    struct Step {
        const char* what;
        std::function<void(TryoutCoordinator&)> act;
        std::set<int> held;
        bool keyDown;
    };
    // The steps run in order and each builds on the state the last one left. The key counts as
    // down only when the required modifiers are held. Extra modifiers or another key do not clear
    // it, but releasing all modifiers, ending the watch or changing the shortcut does.
    const Step steps[] = {
        {"Alt", [&](TryoutCoordinator& t) { t.modifiersDidChange(alt); }, {1}, false},
        {"Ctrl and Alt", [&](TryoutCoordinator& t) { t.modifiersDidChange(ctrl | alt); }, {0, 1}, false},
        {"V with both", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_V, ctrl | alt); }, {0, 1, 2}, true},
        {"V up", [&](TryoutCoordinator& t) { t.keyDidGoUp(Qt::Key_V, ctrl | alt); }, {0, 1}, false},
        {"V with Alt only", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_V, alt); }, {1}, false},
        {"V with extra Shift", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_V, ctrl | alt | TryoutModifiers::shift); }, {0, 1, 2}, true},
        {"another key", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_A, ctrl | alt | TryoutModifiers::shift); }, {0, 1, 2}, true},
        {"all modifiers let go", [&](TryoutCoordinator& t) { t.modifiersDidChange({}); }, {}, false},
        {"held again", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_V, ctrl | alt); }, {0, 1, 2}, true},
        {"watch ended", [&](TryoutCoordinator& t) { t.keyWatchDidEnd(); }, {}, false},
        {"held once more", [&](TryoutCoordinator& t) { t.keyDidGoDown(Qt::Key_V, ctrl | alt); }, {0, 1, 2}, true},
        {"a new shortcut", [&](TryoutCoordinator& t) { t.shortcutDidChange(ctrlAltV()); }, {0, 1}, false},
    };
    for (const Step& s : steps) {
        s.act(*f.tryout);
        EXPECT_EQ(f.tryout->heldCaps(), s.held) << s.what;
        EXPECT_EQ(f.tryout->isShortcutKeyDown(), s.keyDown) << s.what;
    }

    // Without a key code (no shortcut) the key cap never lights; modifier caps still do.
    f.tryout->shortcutDidChange(TryoutShortcut(QStringLiteral("Ctrl+Alt+V"), std::nullopt));
    f.tryout->keyDidGoDown(Qt::Key_V, ctrl | alt);
    EXPECT_EQ(f.tryout->heldCaps(), (std::set<int>{0, 1}));
    // A shortcut without modifiers is down on its key alone, and letting go of
    // modifiers does not end it.
    f.tryout->shortcutDidChange(TryoutShortcut(QStringLiteral("F8"), Qt::Key_F8));
    f.tryout->keyDidGoDown(Qt::Key_F8, {});
    EXPECT_TRUE(f.tryout->isShortcutKeyDown());
    // With no required modifiers, a report of no modifiers leaves the key down.
    f.tryout->modifiersDidChange({});
    EXPECT_TRUE(f.tryout->isShortcutKeyDown());
}

// Reset clears the copy, the paste and the verdict. It keeps the press count and the held keys.
TEST(TryoutCoordinator, ResetKeepsPressesAndKeys) {
    Tryout f;
    f.tryout->shortcutDidChange(ctrlAltV());
    f.tryout->modifiersDidChange(TryoutModifiers::command);
    f.tryout->hotkeyDidFire();
    f.tryout->copySample();
    f.tryout->targetTextDidChange(f.tryout->expected().text);
    f.tryout->reset();
    EXPECT_FALSE(f.tryout->isStep1Done());
    EXPECT_EQ(f.tryout->pasted(), "");
    EXPECT_EQ(f.tryout->verdict(), TryoutVerdict::waiting());
    EXPECT_EQ(f.tryout->pressCount(), 1);
    // Only Ctrl is still held, so only cap 0 is lit.
    EXPECT_EQ(f.tryout->heldCaps(), std::set<int>{0});
}

// Each repeated write is a no-op. The verdict, the pasted text and the key feedback each signal
// only once for the first real change.
TEST(TryoutCoordinator, EqualWritesNotifyNothing) {
    Tryout f;
    QSignalSpy verdict(f.tryout.get(), &TryoutCoordinator::verdictChanged);
    QSignalSpy pasted(f.tryout.get(), &TryoutCoordinator::pastedChanged);
    QSignalSpy keys(f.tryout.get(), &TryoutCoordinator::keyFeedbackChanged);
    f.tryout->targetTextDidChange("plain");
    f.tryout->targetTextDidChange("plain");
    f.tryout->modifiersDidChange(TryoutModifiers::shift);
    f.tryout->modifiersDidChange(TryoutModifiers::shift);
    EXPECT_EQ(verdict.count(), 1);
    EXPECT_EQ(pasted.count(), 1);
    EXPECT_EQ(keys.count(), 1);
}
