// The shortcut component's change of a shortcut (kept when the new grab is
// refused) and the recorder that drives it with real key events: which
// presses make a chord, cancel, back to the default, and the refusal message;
// the recorder and the single key cap drawn offscreen in light and dark.
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

// The shortcut cleanSelection has while nothing is stored for it; the tests expect it back after a
// refusal and after Backspace.
const Shortcut kDefault{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier};
// A chord the fake grabber accepts in every test here, used as the free choice that does get
// taken.
const Shortcut kCtrlShiftK{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
// The tests put this chord in heldElsewhere, so grabbing it fails with GrabRefusal::heldElsewhere.
const Shortcut kCtrlShiftX{Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier};

// Gives each test a settings file in a fresh temporary directory, so no shortcut is stored at
// start and nothing carries over between tests. Members are built in declaration order, which the
// settings path and the shortcuts object both rely on.
struct Fixture {
    QTemporaryDir dir;
    // The settings path comes from dir, so dir must be declared, and so built, before settings.
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // Kept as a pointer in the fixture so tests can set heldElsewhere, read grabbed and call
    // press() after handing it to shortcuts.
    FakeHotkeyGrabber* grabber = new FakeHotkeyGrabber;
    GlobalShortcuts shortcuts{grabber, &settings};
    // Counts calls of the key-up callback, so a test can fire the fake grabber and see that the
    // held chord still works.
    int presses = 0;

    Fixture() {
        ParvelleTest::app();
        // Registering the callback grabs the shortcut in force, the default here, which is why the
        // first test finds grabber->grabbed equal to kDefault before any change.
        shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [this] { ++presses; });
    }
    // An absent settings key reads as an empty string, which the tests take to mean that nothing
    // was stored.
    QString stored() const { return settings.value(QStringLiteral("KeyboardShortcuts/cleanSelection")).toString(); }
};

}  // namespace

// A refused change must leave everything as it was: the default stays in shortcut(), in the
// grabber and out of the settings. No shortcutChanged or registrationChanged fires; only
// shortcutRefused carries the rejected chord and the reason.
TEST(ShortcutChange, ARefusedGrabKeepsTheOldShortcutStoredAndHeld) {
    Fixture f;
    f.grabber->heldElsewhere = {kCtrlShiftX};
    QSignalSpy changed(&f.shortcuts, &GlobalShortcuts::shortcutChanged);
    QSignalSpy refused(&f.shortcuts, &GlobalShortcuts::shortcutRefused);
    QSignalSpy registration(&f.shortcuts, &GlobalShortcuts::registrationChanged);

    std::optional<GrabRefusal> refusal;
    // The out-parameter receives the reason; the bool return says only that the change failed.
    EXPECT_FALSE(f.shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftX, &refusal));
    EXPECT_EQ(refusal, GrabRefusal::heldElsewhere);
    EXPECT_EQ(f.shortcuts.shortcut(GlobalShortcuts::cleanSelection), kDefault);
    EXPECT_TRUE(f.stored().isEmpty());
    ASSERT_TRUE(f.grabber->grabbed);
    EXPECT_EQ(*f.grabber->grabbed, kDefault);
    // The old shortcut held all along as far as anyone watching can tell.
    EXPECT_EQ(f.shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt);
    EXPECT_EQ(registration.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(refused.count(), 1);
    // Argument 1 of shortcutRefused is the rejected chord and argument 2 the reason.
    EXPECT_EQ(refused.at(0).at(1).value<Shortcut>(), kCtrlShiftX);
    EXPECT_EQ(refused.at(0).at(2).value<GrabRefusal>(), GrabRefusal::heldElsewhere);
    // A press through the fake grabber still reaches the callback, so the default chord is still
    // in effect.
    f.grabber->press();
    EXPECT_EQ(f.presses, 1);

    // A free chord is taken: stored, held, announced once.
    EXPECT_TRUE(f.shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftK, &refusal));
    EXPECT_EQ(refusal, std::nullopt);
    EXPECT_EQ(f.stored(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(*f.grabber->grabbed, kCtrlShiftK);
    EXPECT_EQ(changed.count(), 1);
    // The same chord again changes nothing and announces nothing.
    EXPECT_TRUE(f.shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftK));
    EXPECT_EQ(changed.count(), 1);
}

// Here the default itself is refused at start, so the failure shows in refusal() and
// registrationChanged rather than in shortcutRefused.
TEST(ShortcutChange, AShortcutRefusedAtStartIsNotRegisteredUntilAFreeOneIsChosen) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    auto* grabber = new FakeHotkeyGrabber;
    grabber->heldElsewhere = {kDefault};
    GlobalShortcuts shortcuts(grabber, &settings);
    QSignalSpy registration(&shortcuts, &GlobalShortcuts::registrationChanged);
    // onKeyUp returns false when its first grab fails.
    EXPECT_FALSE(shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [] {}));
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), GrabRefusal::heldElsewhere);
    // One registrationChanged, for the refusal at start.
    EXPECT_EQ(registration.count(), 1);

    // Another refused chord: still the default, still not held, nothing new to announce.
    grabber->heldElsewhere.push_back(kCtrlShiftX);
    // A second refused chord leaves refusal() as it was, so registrationChanged stays at 1.
    EXPECT_FALSE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftX));
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), GrabRefusal::heldElsewhere);
    // grabbed stays empty because no chord was ever held.
    EXPECT_FALSE(grabber->grabbed);
    EXPECT_EQ(registration.count(), 1);

    // A free one is held, and the registration says so.
    EXPECT_TRUE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftK));
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt);
    // The second registrationChanged marks the move from refused to held.
    EXPECT_EQ(registration.count(), 2);
}

TEST(ShortcutRecorder, WhichPressesMakeAChord) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // nullopt means the press is not accepted as a chord.
        std::optional<Shortcut> chord;
    };
    const Case cases[] = {
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, kDefault},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, kCtrlShiftK},
        {Qt::Key_P, Qt::MetaModifier, Shortcut{Qt::Key_P, Qt::MetaModifier}},
        {Qt::Key_F5, Qt::NoModifier, Shortcut{Qt::Key_F5, Qt::NoModifier}},
        // Typing keys alone or with Shift only would take the key from every application.
        {Qt::Key_V, Qt::NoModifier, std::nullopt},
        {Qt::Key_V, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, std::nullopt},
        // A lone modifier is not a chord yet.
        {Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_Super_L, Qt::MetaModifier, std::nullopt},
        // The keypad flag is not part of a shortcut.
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, Shortcut{Qt::Key_1, Qt::ControlModifier}},
    };
    for (const Case& c : cases) {
        const auto chord = ShortcutRecorder::chord(c.key, c.modifiers);
        // Streaming c.key names the failing case by its key code.
        EXPECT_EQ(chord.has_value(), c.chord.has_value()) << c.key;
        // Compares chords only when both exist; a mismatch in has_value() is already reported on
        // the line above.
        if (chord && c.chord) {
            EXPECT_EQ(*chord, *c.chord) << c.key;
        }
    }
}

// A click starts recording. Held modifiers show as a partial chord ending in an ellipsis. A key
// without a needed modifier shows needsModifier and keeps recording. A full chord ends recording,
// then is stored and grabbed.
TEST(ShortcutRecorder, RecordsAChordFromKeyPresses) {
    Fixture f;
    ShortcutRecorder recorder(f.shortcuts);
    QSignalSpy recorded(&recorder, &ShortcutRecorder::shortcutChanged);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Alt+V"));

    QTest::mouseClick(&recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.displayText(), AppStrings::Shortcut::recordPrompt);
    // Each press carries the modifiers already down, so the second one reports both Ctrl and
    // Shift.
    QTest::keyPress(&recorder, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&recorder, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Shift+\u2026"));
    // Tab is recorded like any key, it does not move the focus away.
    QTest::keyClick(&recorder, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(recorder.isRecording());
    // Tab with no modifier is not a chord, so recording goes on and the message explains why.
    EXPECT_EQ(recorder.message(), AppStrings::Shortcut::needsModifier);
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(recorder.message().isEmpty());
    ASSERT_EQ(recorded.count(), 1);
    EXPECT_EQ(recorded.at(0).at(0).value<Shortcut>(), kCtrlShiftK);
    // The chord is stored as text and grabbed in the same step that ends recording.
    EXPECT_EQ(f.stored(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(*f.grabber->grabbed, kCtrlShiftK);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Shift+K"));
}

// Events carry a native scan code, so the recorder can look the key up in the fake grabber's
// keysByCode table.
TEST(ShortcutRecorder, NamesTheKeyAsTheKeyboardMapDoes) {
    Fixture f;
    // Shift+1 gives "!" and Ctrl+Pause gives Break; the map names the keys 1 and Pause.
    f.grabber->keysByCode = {{10, Qt::Key_1}, {127, Qt::Key_Pause}};
    ShortcutRecorder recorder(f.shortcuts);
    // Builds the key event by hand with the given native scan code, then sends it straight to the
    // recorder.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, quint32 keycode) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, keycode, 0, 0);
        QCoreApplication::sendEvent(&recorder, &event);
    };

    // Each accepted chord ends recording, so it is started again before every press.
    recorder.startRecording();
    // Qt reports Exclam for this press; the table's Key_1 for code 10 wins, giving Ctrl+Shift+1.
    press(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10);
    EXPECT_EQ(f.stored(), QStringLiteral("Ctrl+Shift+1"));
    // A key Qt cannot name is still recorded by the name the map gives it.
    recorder.startRecording();
    press(Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier, 127);
    EXPECT_EQ(f.stored(), QStringLiteral("Ctrl+Alt+Pause"));
    // Where the map cannot tell, the key Qt reports stands.
    recorder.startRecording();
    // Code 86 has no entry, so Qt's Key_Plus stands. The keypad flag is dropped from both the text
    // and the grab.
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, 86);
    EXPECT_EQ(f.stored(), QStringLiteral("Ctrl+Alt++"));
    EXPECT_EQ(*f.grabber->grabbed, (Shortcut{Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier}));
}

TEST(ShortcutRecorder, EscapeCancelsBackspaceRestoresTheDefaultAndLeavingCancels) {
    Fixture f;
    // Starts from a chord other than the default so that Escape and Backspace have something
    // different to keep or undo.
    f.shortcuts.setShortcut(GlobalShortcuts::cleanSelection, kCtrlShiftK);
    ShortcutRecorder recorder(f.shortcuts);
    QSignalSpy recorded(&recorder, &ShortcutRecorder::shortcutChanged);

    recorder.startRecording();
    QTest::keyClick(&recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(f.shortcuts.shortcut(GlobalShortcuts::cleanSelection), kCtrlShiftK);

    // Space starts recording from the keyboard; Backspace goes back to Ctrl+Alt+V.
    QTest::keyClick(&recorder, Qt::Key_Space);
    ASSERT_TRUE(recorder.isRecording());
    // Backspace sets the default and removes the settings key rather than writing the default as
    // text; it counts as one shortcutChanged.
    QTest::keyClick(&recorder, Qt::Key_Backspace);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(f.shortcuts.shortcut(GlobalShortcuts::cleanSelection), kDefault);
    EXPECT_EQ(*f.grabber->grabbed, kDefault);
    EXPECT_FALSE(f.settings.contains(QStringLiteral("KeyboardShortcuts/cleanSelection")));
    EXPECT_EQ(recorded.count(), 1);

    recorder.startRecording();
    // The focus event is sent directly because the recorder is never shown.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&recorder, &out);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorded.count(), 1);
}

TEST(ShortcutRecorder, ARefusedChordKeepsTheOldShortcutAndSaysWhy) {
    Fixture f;
    f.grabber->heldElsewhere = {kCtrlShiftX};
    ShortcutRecorder recorder(f.shortcuts);
    QSignalSpy recorded(&recorder, &ShortcutRecorder::shortcutChanged);
    QSignalSpy message(&recorder, &ShortcutRecorder::messageChanged);

    recorder.startRecording();
    QTest::keyClick(&recorder, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorded.count(), 0);
    // The message names the refused chord and the shortcut that stays, both in display form.
    EXPECT_EQ(recorder.message(),
              QStringLiteral("Ctrl+Shift+X is already taken by another application, so the shortcut stays Ctrl+Alt+V."));
    // One messageChanged so far, for the refusal text.
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Alt+V"));
    // The default chord still fires the callback after the refusal.
    f.grabber->press();
    EXPECT_EQ(f.presses, 1);

    // The next attempt starts with a clean slate.
    recorder.startRecording();
    // Starting again clears the refusal message.
    EXPECT_TRUE(recorder.message().isEmpty());
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorded.count(), 1);
}

TEST(ShortcutRecorder, DrawnIdleAndRecordingInLightAndDark) {
    Fixture f;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        QWidget host;
        Theme::setScheme(&host, scheme);
        host.setAutoFillBackground(true);
        // Parented to host, so Qt deletes them with it at the end of each pass.
        auto* idle = new ShortcutRecorder(f.shortcuts, GlobalShortcuts::cleanSelection, &host);
        auto* recording = new ShortcutRecorder(f.shortcuts, GlobalShortcuts::cleanSelection, &host);
        auto* cap = new ShortcutKeyCap(13, &f.shortcuts, GlobalShortcuts::cleanSelection, &host);
        // The idle recorder sits at (10,10), the recording one 10 px below it and the key cap 10
        // px to its right.
        idle->setGeometry(QRect(QPoint(10, 10), idle->sizeHint()));
        recording->setGeometry(QRect(QPoint(10, 20 + idle->height()), recording->sizeHint()));
        cap->setGeometry(QRect(QPoint(20 + idle->width(), 10), cap->sizeHint()));
        recording->startRecording();
        // A lone Control press leaves a partial chord, so the recording look is drawn with the
        // text Ctrl+….
        QTest::keyPress(recording, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(recording->displayText(), QStringLiteral("Ctrl+\u2026"));
        // Leaves 10 px around and between the widgets: three gaps of 10 across two widths, three
        // down two rows of idle height.
        host.resize(30 + idle->width() + cap->width(), 30 + 2 * idle->height());
        const QImage image = ParvelleTest::renderAsIs(host, QStringLiteral("parvelle-settings-renders"),
                                                      QStringLiteral("shortcut-recorder-") +
                                                          ParvelleTest::schemeName(scheme));
        // Recording: primarySoft inside a primary edge; idle: card.
        EXPECT_TRUE(ParvelleTest::near(image.pixelColor(recording->geometry().topLeft() + QPoint(6, 6)), p.primarySoft));
        EXPECT_TRUE(ParvelleTest::near(image.pixelColor(idle->geometry().topLeft() + QPoint(6, 6)), p.card));
        recording->cancelRecording();
    }
}
