/*
 * Checks the platform services against fakes, with a Qt application from ParvelleTest::app() where
 * events or the clipboard are needed: accessibility trust answers and the prompts made while
 * untrusted, waiting for a pasteboard change, clipboard change counting, and the autostart entry
 * being written, hidden and removed. Most tests drive GlobalShortcuts through a FakeHotkeyGrabber
 * and INI settings in a temporary folder, covering the stored choice under
 * KeyboardShortcuts/cleanSelection, refusals kept per name and announced by registrationChanged,
 * quiet retries while an earlier copy holds the keys, and grabs released and taken back. The last
 * test reads a tray's foreground colour from 16-bit channels.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Platform/KeySynthesizing.h"
#include "Parvelle/Platform/LoginItem.h"
#include "Parvelle/Platform/TrayPresence.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// A requester whose answers the test sets: trusted answers isTrusted, answerOnRequest is what
// every requestTrust returns, and requests counts those calls.
struct FakeRequesting : AccessibilityRequesting {
    bool trusted = false;
    bool answerOnRequest = false;
    int requests = 0;
    bool isTrusted() const override { return trusted; }
    bool requestTrust() override {
        ++requests;
        return answerOnRequest;
    }
};

}  // namespace

TEST(AccessibilityService, TrustOverrideAnswersEveryQuestion) {
    // The flag given at construction fixes both answers, and the untrusted service reports no
    // focused selection.
    AccessibilityService trusted(true), untrusted(false);
    EXPECT_TRUE(trusted.isTrusted());
    EXPECT_TRUE(trusted.requestTrust());
    EXPECT_FALSE(untrusted.isTrusted());
    EXPECT_FALSE(untrusted.requestTrust());
    EXPECT_FALSE(untrusted.focusedSelection().has_value());
}

TEST(AccessibilityPermissionRequest, PromptsOnlyWhileUntrusted) {
    // A fixed moment, so the recorded prompt time can be compared exactly.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    FakeRequesting already;
    already.trusted = true;
    AccessibilityPermissionRequest granted(already);
    // Already trusted: access is allowed without asking, so no prompt is counted or timed and
    // requestTrust is never called.
    EXPECT_TRUE(granted.allowAccess(now));
    EXPECT_EQ(granted.promptCount, 0);
    EXPECT_FALSE(granted.promptedAt.has_value());
    EXPECT_EQ(already.requests, 0);

    FakeRequesting denied;
    AccessibilityPermissionRequest request(denied);
    // Each call while untrusted prompts again: two calls give a count of 2 and keep the later
    // time, now plus 5 seconds.
    EXPECT_FALSE(request.allowAccess(now));
    EXPECT_FALSE(request.allowAccess(now.addSecs(5)));
    EXPECT_EQ(request.promptCount, 2);
    EXPECT_EQ(request.promptedAt, now.addSecs(5));
    EXPECT_EQ(denied.requests, 2);

    // The overriding service can stand as the requester, and, untrusted, it is prompted once for
    // one call.
    AccessibilityService overridden(false);
    AccessibilityPermissionRequest viaService(overridden);
    EXPECT_FALSE(viaService.allowAccess(now));
    EXPECT_EQ(viaService.promptCount, 1);
}

TEST(KeyEventSynthesizer, ZeroTimeoutReturnsAtOnceAndAChangeEndsTheWait) {
    ParvelleTest::app();
    FakePasteboard board;
    // With no time to wait and the current count as the baseline, the wait reports no change at
    // once.
    EXPECT_FALSE(KeyEventSynthesizer::waitForChange(board, board.changeCount(), 0));

    // The copy comes from a timer 30 ms later, so it is seen only if the wait keeps processing
    // events until then.
    QTimer::singleShot(30, [&] { board.simulateCopyText(QStringLiteral("copied")); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(KeyEventSynthesizer::waitForChange(board, 0, 0.4));
    EXPECT_EQ(board.string(), QStringLiteral("copied"));
    // No change at all: the wait gives up.
    EXPECT_FALSE(KeyEventSynthesizer::waitForChange(board, board.changeCount(), 0.1));
}

TEST(ClipboardPasteboard, CountsForeignChangesAndOwnWritesOnce) {
    ParvelleTest::app();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPasteboard board(clipboard);
    const auto start = board.changeCount();

    // The clipboard takes ownership of the mime data it is given.
    auto* mime = new QMimeData;
    mime->setData("text/plain", "x\xE2\x80\x8By");
    mime->setData("text/html", "<p>x</p>");
    clipboard->setMimeData(mime);  // another writer, as far as the counter knows
    EXPECT_EQ(board.changeCount(), start + 1);
    // The plain-text bytes are read as UTF-8, the three-byte sequence coming back as the single
    // character in the expected string, and the HTML part is not what string() returns.
    EXPECT_EQ(board.string(), QStringLiteral("x\u200By"));

    PasteboardItemData item;
    item.types = {"text/plain"};
    item.payloads.insert("text/plain", "xy");
    // The board's own write raises the count by exactly one more, to start plus two, though it
    // also changes the clipboard it watches.
    EXPECT_TRUE(board.writeItems({item}));
    EXPECT_EQ(board.changeCount(), start + 2);
    EXPECT_EQ(clipboard->text(), QStringLiteral("xy"));
}

TEST(XdgAutostartLoginItem, WritesRemovesAndHonoursHidden) {
    QTemporaryDir dir;
    // The program path has a space, so the Exec line is expected in quotes.
    XdgAutostartLoginItem item(dir.path() + "/autostart", QStringLiteral("/opt/My Apps/parvelle"));
    EXPECT_FALSE(item.isEnabled());
    QString error;
    EXPECT_TRUE(item.setEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(item.isEnabled());
    QFile file(item.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"/opt/My Apps/parvelle\"\n"));
    file.close();

    // Appending Hidden=true to the entry makes isEnabled false while the file still exists.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(item.isEnabled());

    // Turning it off deletes the file; doing so again with no file still succeeds.
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(QFile::exists(item.filePath()));
    EXPECT_TRUE(item.setEnabled(false));  // already off
}

TEST(XdgAutostartLoginItem, ReportsAFolderThatCannotBeCreated) {
    QTemporaryDir dir;
    // A plain file sits where a folder of the autostart path must go, so the folder cannot be
    // created.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItem item(dir.path() + "/file/autostart", QStringLiteral("/usr/bin/parvelle"));
    QString error;
    EXPECT_FALSE(item.setEnabled(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.isEnabled());
}

TEST(GlobalShortcuts, DefaultStoredChoiceAndKeyUpHandler) {
    ParvelleTest::app();
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
    // The grabber is created with new and handed to GlobalShortcuts; the test keeps the pointer to
    // drive presses and refusals.
    auto* grabber = new FakeHotkeyGrabber;
    GlobalShortcuts shortcuts(grabber, &settings);

    // Nothing is stored yet, so the default chord is described.
    EXPECT_EQ(shortcuts.description(GlobalShortcuts::cleanSelection), QStringLiteral("Ctrl+Alt+V"));
    int fired = 0;
    // Registering the handler grabs the default chord; a simulated press then fires it once.
    EXPECT_TRUE(shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [&] { ++fired; }));
    ASSERT_TRUE(grabber->grabbed.has_value());
    EXPECT_EQ(*grabber->grabbed, GlobalShortcuts::defaultShortcut(GlobalShortcuts::cleanSelection));
    grabber->press();
    EXPECT_EQ(fired, 1);

    const Shortcut choice{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
    // A new choice is grabbed at once and stored as its portable description.
    EXPECT_TRUE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, choice));
    EXPECT_EQ(*grabber->grabbed, choice);
    EXPECT_EQ(settings.value("KeyboardShortcuts/cleanSelection").toString(), QStringLiteral("Ctrl+Shift+K"));
    {
        // A second instance on the same settings reads the stored choice back; the braces end it
        // before the test goes on.
        GlobalShortcuts reloaded(new FakeHotkeyGrabber, &settings);
        EXPECT_EQ(reloaded.shortcut(GlobalShortcuts::cleanSelection), choice);
    }
    // Clearing the choice returns to the default.
    EXPECT_TRUE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, std::nullopt));
    EXPECT_EQ(shortcuts.description(GlobalShortcuts::cleanSelection), QStringLiteral("Ctrl+Alt+V"));

    // A refused grab is kept per name and announced; the next grab that holds clears it.
    QSignalSpy registrations(&shortcuts, &GlobalShortcuts::registrationChanged);
    // The grabber now refuses every grab as held elsewhere: the change fails, the refusal is kept
    // for this name and the signal fires once.
    grabber->refuse = GrabRefusal::heldElsewhere;
    EXPECT_FALSE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, choice));
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), GrabRefusal::heldElsewhere);
    EXPECT_EQ(registrations.count(), 1);
    grabber->refuse.reset();
    // With refusals off, the next successful grab clears the kept refusal and announces that
    // change too, making two.
    EXPECT_TRUE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, std::nullopt));
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt);
    EXPECT_EQ(registrations.count(), 2);
}

// A copy started by an earlier one that is quitting: keys held elsewhere are
// tried again, silently, while the earlier copy may still hold them, and
// reported only once the wait is over; any other refusal, and a refusal on an
// ordinary start, is reported at once. The same for a chord the user recorded.
TEST(GlobalShortcuts, KeysAnEarlierCopyStillHoldsAreTriedAgainBeforeTheyAreReported) {
    ParvelleTest::app();
    struct Case {
        const char* what;
        std::optional<Shortcut> recorded;
        int patienceMs;  // 0: an ordinary start
        std::optional<GrabRefusal> refusal;
        bool letGo;  // the holder lets go a moment after the start
        std::optional<GrabRefusal> reported;
    };
    const Shortcut recorded{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
    const Case cases[] = {
        {"the earlier copy lets go", std::nullopt, 5000, GrabRefusal::heldElsewhere, true, std::nullopt},
        {"the earlier copy lets go of a recorded chord", recorded, 5000, GrabRefusal::heldElsewhere, true,
         std::nullopt},
        {"the keys stay taken", std::nullopt, 300, GrabRefusal::heldElsewhere, false, GrabRefusal::heldElsewhere},
        {"a key the keyboard lacks", std::nullopt, 5000, GrabRefusal::noKey, false, GrabRefusal::noKey},
        {"an ordinary start", std::nullopt, 0, GrabRefusal::heldElsewhere, true, GrabRefusal::heldElsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
        if (c.recorded) settings.setValue("KeyboardShortcuts/cleanSelection", c.recorded->description());
        const Shortcut wanted = c.recorded.value_or(GlobalShortcuts::defaultShortcut(GlobalShortcuts::cleanSelection));
        auto* grabber = new FakeHotkeyGrabber;
        // A held-elsewhere refusal applies only while the wanted chord is in heldElsewhere, so
        // clearing that set lets the holder go; other refusals are set for every grab.
        if (c.refusal == GrabRefusal::heldElsewhere)
            grabber->heldElsewhere = {wanted};
        else
            grabber->refuse = c.refusal;
        GlobalShortcuts shortcuts(grabber, &settings);
        QSignalSpy registrations(&shortcuts, &GlobalShortcuts::registrationChanged);
        // Only the quitting-copy cases arm the wait, with the case's patience in milliseconds.
        if (c.patienceMs > 0) shortcuts.awaitEarlierCopy(c.patienceMs, 5);
        int fired = 0;
        // The first grab is refused in every case, so registration reports failure.
        EXPECT_FALSE(shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [&] { ++fired; }));
        // Only a held-elsewhere refusal during a wait is retried quietly; a missing key, or any
        // refusal on an ordinary start, is reported straight away.
        const bool waits = c.patienceMs > 0 && c.refusal == GrabRefusal::heldElsewhere;
        if (waits) {
            // Tried again and again, with nothing reported.
            ASSERT_TRUE(ParvelleTest::waitUntil([&] { return grabber->grabs >= 3; }, 2000));
            EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt);
            EXPECT_EQ(registrations.count(), 0);
        } else {
            EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), c.refusal);
            EXPECT_EQ(registrations.count(), 1);
        }
        // In the ordinary start the holder lets go too, but the refusal was already reported and
        // nothing retries.
        if (c.letGo) grabber->heldElsewhere.clear();

        if (c.reported) {
            // In the stay-taken case the 300 ms patience runs out and the held-elsewhere refusal
            // is reported then, still as one signal.
            EXPECT_TRUE(ParvelleTest::waitUntil(
                [&] { return shortcuts.refusal(GlobalShortcuts::cleanSelection) == c.reported; }, 2000));
            EXPECT_EQ(registrations.count(), 1);
            // Said once; no more tries.
            const int grabs = grabber->grabs;
            // A 50 ms pause with no further tries shows the retrying stopped once reported, and
            // nothing is grabbed.
            ParvelleTest::waitUntil([] { return false; }, 50);
            EXPECT_EQ(grabber->grabs, grabs);
            EXPECT_FALSE(grabber->grabbed.has_value());
        } else {
            // After the holder lets go a retry takes the wanted chord, the stored one when
            // recorded, without any report, and a press fires the handler.
            ASSERT_TRUE(ParvelleTest::waitUntil([&] { return grabber->grabbed.has_value(); }, 2000));
            EXPECT_EQ(*grabber->grabbed, wanted);
            EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt);
            EXPECT_EQ(registrations.count(), 0);
            grabber->press();
            EXPECT_EQ(fired, 1);
        }
    }
}

// Before the new copy starts, the old one lets go of its keys; when the new
// copy does not come up it takes them back, and says so if it cannot.
TEST(GlobalShortcuts, ReleasedGrabsAreTakenBackForTheSameHandler) {
    ParvelleTest::app();
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
    const Shortcut recorded{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier};
    settings.setValue("KeyboardShortcuts/cleanSelection", recorded.description());
    auto* grabber = new FakeHotkeyGrabber;
    GlobalShortcuts shortcuts(grabber, &settings);
    int fired = 0;
    ASSERT_TRUE(shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [&] { ++fired; }));

    // Letting go drops the grab; taking it back grabs the recorded chord again for the same
    // handler, as the press shows.
    shortcuts.releaseGrabs();
    EXPECT_FALSE(grabber->grabbed.has_value());
    shortcuts.reclaimGrabs();
    ASSERT_TRUE(grabber->grabbed.has_value());
    EXPECT_EQ(*grabber->grabbed, recorded);
    grabber->press();
    EXPECT_EQ(fired, 1);

    // The new copy kept the keys: the refusal is reported at once.
    QSignalSpy registrations(&shortcuts, &GlobalShortcuts::registrationChanged);
    shortcuts.releaseGrabs();
    grabber->heldElsewhere = {recorded};
    // No wait is armed, so the refused take-back is reported at once with one signal.
    shortcuts.reclaimGrabs();
    EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), GrabRefusal::heldElsewhere);
    EXPECT_EQ(registrations.count(), 1);

    // A wait for an earlier copy ends when the keys are let go of.
    grabber->heldElsewhere = {recorded};
    // With a wait armed, the refused take-back keeps retrying; the counter also holds this test's
    // earlier grabs, so reaching eight shows several retries.
    shortcuts.awaitEarlierCopy(5000, 5);
    shortcuts.reclaimGrabs();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return grabber->grabs >= 8; }, 2000));
    // Letting go ends the wait: the count stays the same over the next 50 ms.
    shortcuts.releaseGrabs();
    const int grabs = grabber->grabs;
    ParvelleTest::waitUntil([] { return false; }, 50);
    EXPECT_EQ(grabber->grabs, grabs);
}

TEST(GlobalShortcuts, UnreadableStoredChoiceFallsBackToTheDefault) {
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
    // Text that cannot be read as a shortcut is ignored in favour of the default chord.
    settings.setValue("KeyboardShortcuts/cleanSelection", "not a shortcut at all, really");
    GlobalShortcuts shortcuts(new FakeHotkeyGrabber, &settings);
    EXPECT_EQ(shortcuts.description(GlobalShortcuts::cleanSelection), QStringLiteral("Ctrl+Alt+V"));
}

TEST(TrayColours, TheForegroundATrayPublishes) {
    // The first three values are the red, green and blue channels at 16 bits; extra values are
    // ignored.
    const std::uint32_t white[] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0x8000, 0, 0, 0xFFFF, 0};
    EXPECT_EQ(TrayColors::foreground(white), QColor(255, 255, 255));
    const std::uint32_t grey[] = {0x8080, 0x4000, 0x0101};
    // Each channel keeps its high byte: 0x8080 gives 0x80, 0x4000 gives 0x40 and 0x0101 gives
    // 0x01.
    EXPECT_EQ(TrayColors::foreground(grey), QColor(0x80, 0x40, 0x01));
    // Channels past 16 bits are read as full.
    const std::uint32_t over[] = {0x1FFFF, 0, 0};
    EXPECT_EQ(TrayColors::foreground(over), QColor(255, 0, 0));
    const std::uint32_t two[] = {0xFFFF, 0xFFFF};
    // Fewer than three values give no colour.
    EXPECT_FALSE(TrayColors::foreground(two));
    EXPECT_FALSE(TrayColors::foreground({}));
}
