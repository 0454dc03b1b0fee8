// The parvelle executable on a real X server, against other programs the way
// a desktop has them: a text field that handles its paste late while a
// clipboard manager fetches every copy, a clipboard holding bytes that are
// not UTF-8, a picture copied from a Qt program, a program that takes the
// clipboard and never answers, and a tray that starts after the app.
// Other programs are this executable started again in a helper mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <limits>
#include <unistd.h>
#include <optional>

#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/ClipboardText.h"
#include "Parvelle/Preferences/PreferencesStore.h"
#include "Parvelle/Design/Palette.h"
#include "QtTestSupport.h"
#include "e2e/Screenshot.h"
#include "e2e/X11TestSupport.h"

using namespace Parvelle;

namespace {

QString g_self;  // this executable, for its helper modes

bool haveX() { return !qEnvironmentVariableIsEmpty("DISPLAY") && AccessibilityService().isTrusted(); }

void tap(Display* display, KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
    XFlush(display);
}

void pressHotkey() {
    Display* display = XOpenDisplay(nullptr);
    tap(display, XK_Control_L, true);
    tap(display, XK_Alt_L, true);
    tap(display, XK_v, true);
    tap(display, XK_v, false);
    tap(display, XK_Alt_L, false);
    tap(display, XK_Control_L, false);
    XCloseDisplay(display);
}

int g_grabError = 0;
int recordError(Display*, XErrorEvent* event) {
    g_grabError = event->error_code;
    return 0;
}

// Whether another client (the app) holds Ctrl+Alt+V: its grab is in place.
bool hotkeyHeldByTheApp() {
    Display* display = XOpenDisplay(nullptr);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    g_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    XGrabKey(display, v, ControlMask | Mod1Mask, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    const bool held = g_grabError == BadAccess;
    if (!held) XUngrabKey(display, v, ControlMask | Mod1Mask, DefaultRootWindow(display));
    XCloseDisplay(display);
    return held;
}

// Takes away the root window's word for the active window, as on a desktop
// whose window manager does not keep one (one left by an earlier window
// manager would name a window that is gone).
void forgetTheActiveWindow() {
    Display* display = XOpenDisplay(nullptr);
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    XSync(display, False);
    XCloseDisplay(display);
}

// The app's mark where a tray has it on screen: a small window of the app's
// class under `window` (the popover and the app's hidden windows are bigger
// or smaller).
std::optional<QRect> findMark(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    XClassHint hint{};
    if (attributes.width >= 16 && attributes.width <= 64 && attributes.height >= 16 && attributes.height <= 64 &&
        XGetClassHint(display, window, &hint)) {
        const bool ours = hint.res_class && QByteArray(hint.res_class) == "Parvelle";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (ours) {
            int x = 0, y = 0;
            Window child;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            return QRect(x, y, attributes.width, attributes.height);
        }
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<QRect> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) found = findMark(display, children[i]);
        if (children) XFree(children);
    }
    return found;
}

std::optional<QRect> markOnScreen() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    XErrorHandler previous = XSetErrorHandler(ParvelleTest::ignoreXError);  // a window may go while we look
    const auto found = findMark(display, DefaultRootWindow(display));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

// The app in a home of its own, with its status line written to a file.
class RunningApp {
public:
    explicit RunningApp(const std::optional<Preferences>& preferences = std::nullopt) {
        m_env = ParvelleTest::appEnvironment(m_home.path());
        m_env.insert(QStringLiteral("PARVELLE_TEST_STATUS_FILE"), statusFile());
        if (preferences) {
            QSettings settings(m_home.filePath(QStringLiteral("config/Parvelle/Parvelle.conf")), QSettings::IniFormat);
            PreferencesStore(&settings, std::nullopt).save(*preferences);
        }
    }
    ~RunningApp() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Starts the app and waits until its hotkey is grabbed (once an app of an
    // earlier test, still on its way out, has let it go). The check grabs the
    // keys for a moment itself, and a check at the instant of the app's own
    // grab would refuse it: so it waits until the app listens for a second
    // launch (just before its grab) and then looks only now and then.
    bool start() {
        ParvelleTest::waitUntil([] { return !hotkeyHeldByTheApp(); }, 10000);
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(PARVELLE_APP), {});
        if (!m_process.waitForStarted(5000)) return false;
        const QString socket = m_home.filePath(QStringLiteral("runtime/parvelle-instance"));
        if (!ParvelleTest::waitUntil([&] { return QFile::exists(socket); }, 10000)) return false;
        for (int look = 0; look < 40; ++look) {
            ParvelleTest::waitUntil([] { return false; }, 250);
            if (hotkeyHeldByTheApp()) return true;
        }
        return false;
    }
    // Launches the app again, as a user would; returns the second launch's exit status.
    int launchAgain() {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(PARVELLE_APP), {});
        return second.waitForFinished(10000) ? second.exitCode() : -1;
    }
    QString statusFile() const { return m_home.filePath(QStringLiteral("status.txt")); }
    QString status() const { return QString::fromUtf8(ParvelleTest::readAll(statusFile())); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_process;
};

// This executable in one of its helper modes, until the test ends.
class HelperProcess {
public:
    explicit HelperProcess(const QStringList& arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(g_self, arguments);
        m_process.waitForReadyRead(10000);  // it prints a line once it is ready
    }
    ~HelperProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Waits until it prints the line.
    bool says(const QByteArray& line, int milliseconds) {
        return ParvelleTest::waitUntil(
            [&] {
                while (m_process.canReadLine())
                    if (m_process.readLine().trimmed() == line) return true;
                return false;
            },
            milliseconds);
    }

private:
    QProcess m_process;
};

// A text field of another application that handles a paste `delayMs` after the key.
class SlowField : public QLineEdit {
public:
    SlowField(int delayMs, QString file) : m_delay(delayMs), m_file(std::move(file)) {
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            QFile out(m_file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(text.toUtf8());
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste)) {
            QTimer::singleShot(m_delay, this, [this] { paste(); });
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    int m_delay;
    QString m_file;
};

int runSlowField(const QString& text, int delayMs, const QString& file) {
    SlowField field(delayMs, file);
    field.setText(text);
    field.setWindowTitle(QStringLiteral("slow field"));
    field.show();
    field.activateWindow();
    field.setFocus();
    ParvelleTest::waitUntil([&] { return field.hasFocus() && QGuiApplication::focusWindow(); }, 5000);
    field.selectAll();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// A clipboard manager: fetches the clipboard's text whenever it changes hands.
int runClipboardManager() {
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !QGuiApplication::clipboard()->ownsClipboard()) ClipboardText::readUtf8();
    });
    std::printf("watching\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int runClipboardOwner(const QString& type, const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return 2;
    auto* mime = new QMimeData;
    mime->setData(type, in.readAll());
    QGuiApplication::clipboard()->setMimeData(mime);
    std::printf("owning\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// A program that copies a picture (QClipboard::setImage): it offers it in
// every image format Qt knows, converting each on request.
int runPictureOwner() {
    QGuiApplication::clipboard()->setImage(ParvelleTest::screenshot());
    std::printf("owning\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// A program that takes the clipboard and then hangs: no request is ever
// answered. It says when it is first asked.
int runSilentOwner() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
    XSync(display, False);
    std::printf("owning\n");
    std::fflush(stdout);
    for (bool asked = false;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest && !asked) {
            asked = true;
            std::printf("asked\n");
            std::fflush(stdout);
        }
    }
}

// Another program's copy of a text.
class CopiedText {
public:
    explicit CopiedText(const QString& text) {
        const QString path = m_dir.filePath(QStringLiteral("text"));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8());
        out.close();
        m_owner.emplace(QStringList{QStringLiteral("--clipboard-owner"), QStringLiteral("text/plain"), path});
    }

private:
    QTemporaryDir m_dir;
    std::optional<HelperProcess> m_owner;
};

// The app as a user who finished setup has it, with clean-on-copy on or off.
Preferences setUp(bool cleanOnCopy) {
    Preferences preferences;
    preferences.cleanOnCopyEnabled = cleanOnCopy;
    preferences.hasCompletedOnboarding = true;
    return preferences;
}

// Presses the hotkey and waits for the status line it leads to.
::testing::AssertionResult pressAndSee(const RunningApp& app, const QString& status, int milliseconds) {
    QFile::remove(app.statusFile());
    pressHotkey();
    if (ParvelleTest::waitUntil([&] { return app.status() == status; }, milliseconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line says \"" << app.status().toStdString() << "\"";
}

bool clipboardTextIs(const QByteArray& expected) {
    const auto now = ClipboardText::readUtf8();
    return now.outcome == ClipboardText::Read::Outcome::bytes && now.bytes == expected;
}

}  // namespace

// Whether a window manager names the active window or not (none runs, or it
// has not got round to it yet), the paste's target is the window that has the
// keyboard: a clipboard manager's fetch is no paste.
TEST(AppDesktopEndToEnd, AFieldThatPastesLateGetsTheCleanedTextAndTheClipboardComesBackAfterwards) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "under a window manager" : "with no window named active");
        std::optional<ParvelleTest::Helper> openbox;
        if (windowManager)
            openbox.emplace(QStringLiteral("openbox"), QStringList{});
        else
            forgetTheActiveWindow();
        RunningApp app;
        ASSERT_TRUE(app.start());

        // A clipboard manager fetches every new copy at once.
        HelperProcess manager({QStringLiteral("--clipboard-manager")});
        // What the user had on the clipboard, owned by this process.
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
        QTemporaryDir dir;
        const QString fieldFile = dir.filePath(QStringLiteral("field.txt"));
        HelperProcess field(
            {QStringLiteral("--slow-field"), QStringLiteral("a\u200Bb"), QStringLiteral("400"), fieldFile});

        pressHotkey();
        // The field handles the paste 0.4 s after the key, with the cleaned text
        // still on the clipboard: the selection is replaced, not deleted.
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return ParvelleTest::readAll(fieldFile) == "ab"; }, 8000))
            << ParvelleTest::readAll(fieldFile).toStdString();
        EXPECT_TRUE(ParvelleTest::waitUntil(
            [&] { return app.status() == AppStrings::Status::cleaned(CleanTarget::selection, 1, true); }, 3000))
            << app.status().toStdString();
        // Then the clipboard is the user's again.
        EXPECT_TRUE(ParvelleTest::waitUntil(
            [] { return QGuiApplication::clipboard()->text() == QStringLiteral("what the user had"); }, 4000))
            << QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(ParvelleTest::readAll(fieldFile), "ab");
    }
}

TEST(AppDesktopEndToEnd, BytesThatAreNotUtf8AreLeftOnTheClipboardAsTheyAre) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    Preferences preferences;
    preferences.cleanOnCopyEnabled = true;
    preferences.hasCompletedOnboarding = true;
    RunningApp app(preferences);
    ASSERT_TRUE(app.start());

    // "ab", two bytes that are not UTF-8, " c", a zero-width space, "d".
    const QByteArray invalid = QByteArray::fromHex("6162fffe2063e2808b64");
    QTemporaryDir dir;
    const QString bytesFile = dir.filePath(QStringLiteral("bytes"));
    {
        QFile out(bytesFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(invalid);
    }
    HelperProcess owner({QStringLiteral("--clipboard-owner"), QStringLiteral("text/plain"), bytesFile});
    const auto sent = ClipboardText::readUtf8();
    ASSERT_EQ(sent.outcome, ClipboardText::Read::Outcome::bytes);
    ASSERT_EQ(sent.bytes, invalid);

    // Clean-on-copy passes over it (it polls twice a second) ...
    ParvelleTest::waitUntil([] { return false; }, 1500);
    // ... and the hotkey finds nothing to clean on the clipboard.
    pressHotkey();
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] { return app.status() == AppStrings::Status::nothingSelectedOrOnClipboard; }, 5000))
        << app.status().toStdString();
    const auto after = ClipboardText::readUtf8();
    EXPECT_EQ(after.outcome, ClipboardText::Read::Outcome::bytes);
    EXPECT_EQ(after.bytes.toHex(), invalid.toHex());

    // Valid text is still cleaned on copy: the monitor was running all along.
    const QByteArray dirty = QStringLiteral("x\u200By").toUtf8();
    {
        QFile out(bytesFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dirty);
    }
    HelperProcess second({QStringLiteral("--clipboard-owner"), QStringLiteral("text/plain"), bytesFile});
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [] {
            const auto now = ClipboardText::readUtf8();
            return now.outcome == ClipboardText::Read::Outcome::bytes && now.bytes == "xy";
        },
        5000));
}

TEST(AppDesktopEndToEnd, ACopiedPictureDoesNotHoldUpCleanOnCopy) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    RunningApp app(setUp(true));
    ASSERT_TRUE(app.start());

    // Clean-on-copy looks at the picture; a text copied a second later is cleaned at once.
    HelperProcess picture({QStringLiteral("--picture-owner")});
    ParvelleTest::waitUntil([] { return false; }, 1000);
    CopiedText text(QStringLiteral("a\u200Bb"));
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return clipboardTextIs("ab"); }, 3000));
}

TEST(AppDesktopEndToEnd, TheHotkeyOnACopiedPictureAnswersAtOnceAndCleansTheTextCopiedNext) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    RunningApp app(setUp(false));
    ASSERT_TRUE(app.start());

    HelperProcess picture({QStringLiteral("--picture-owner")});
    EXPECT_TRUE(pressAndSee(app, AppStrings::Status::nothingSelectedOrOnClipboard, 3000));
    CopiedText text(QStringLiteral("c\u200Bd"));
    EXPECT_TRUE(pressAndSee(app, AppStrings::Status::cleaned(CleanTarget::clipboard, 1, true), 3000));
    EXPECT_TRUE(clipboardTextIs("cd"));
}

TEST(AppDesktopEndToEnd, ASelectionCleanGivesTheCopiedPictureBack) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    // The program that copied the picture encodes it as PNG when asked, and a
    // snapshot waits for that a bounded time (a picture that takes longer is
    // left out). On a machine so busy that encoding it takes more than half
    // that time here, the outcome would say more about the machine than the app.
    {
        const QImage picture = ParvelleTest::screenshot();
        qint64 quickest = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 2; ++attempt) {  // the first also loads the encoder
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QElapsedTimer encoding;
            encoding.start();
            picture.save(&buffer, "PNG");
            quickest = std::min(quickest, encoding.elapsed());
        }
        if (quickest > SnapshotBounds{}.perType.count() / 2)
            GTEST_SKIP() << "the machine is too busy: a 4K PNG took " << quickest << " ms to encode";
    }
    RunningApp app(setUp(false));
    ASSERT_TRUE(app.start());

    HelperProcess picture({QStringLiteral("--picture-owner")});
    QTemporaryDir dir;
    const QString fieldFile = dir.filePath(QStringLiteral("field.txt"));
    HelperProcess field({QStringLiteral("--slow-field"), QStringLiteral("a\u200Bb"), QStringLiteral("0"), fieldFile});
    pressHotkey();
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return ParvelleTest::readAll(fieldFile) == "ab"; }, 8000))
        << ParvelleTest::readAll(fieldFile).toStdString();

    // The clipboard holds the user's picture again, as PNG.
    QImage back;
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] {
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            return mime && mime->hasFormat(QStringLiteral("image/png")) &&
                   back.loadFromData(mime->data(QStringLiteral("image/png")), "PNG");
        },
        5000));
    const QImage original = ParvelleTest::screenshot();
    ASSERT_EQ(back.size(), original.size());
    for (const QPoint at : {QPoint(0, 0), QPoint(1919, 1079), QPoint(3839, 2159), QPoint(60, 52)})
        EXPECT_EQ(back.pixel(at), original.pixel(at)) << at.x() << "," << at.y();
}

TEST(AppDesktopEndToEnd, AClipboardOwnerThatNeverAnswersHoldsNothingUp) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    RunningApp app(setUp(true));
    ASSERT_TRUE(app.start());

    HelperProcess silent({QStringLiteral("--silent-owner")});
    // Clean-on-copy asks it and gets no answer ...
    ASSERT_TRUE(silent.says("asked", 10000));
    // ... which holds up neither the next press nor the next copy. Each waits
    // at most the app's own bounds (for the copy the press asks for, and for
    // the owner's answer), not the 5 s that Qt's clipboard waits for an owner;
    // the rest of the deadline is room for a busy machine.
    const int bounds =
        static_cast<int>(CleanSelectionCoordinator::copyTimeout * 1000) + int(ClipboardPasteboard::answerBound.count());
    const int deadline = bounds + 2000;
    EXPECT_TRUE(pressAndSee(app, AppStrings::Status::nothingSelectedOrOnClipboard, deadline));
    CopiedText text(QStringLiteral("x\u200By"));
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return clipboardTextIs("xy"); }, deadline));
}

TEST(AppDesktopEndToEnd, ATrayThatStartsAfterTheAppTakesTheMarkAndTheWindowGivesWay) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) GTEST_SKIP() << "needs trayer";
    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    Preferences finished;
    finished.hasCompletedOnboarding = true;
    RunningApp app(finished);
    ASSERT_TRUE(app.start());
    const auto popover = [] { return ParvelleTest::windowOnScreen("Parvelle"); };
    // No tray yet: the popover is open as an ordinary window.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return popover().has_value(); }, 15000));

    // The panel starts after the app, as at login.
    std::optional<ParvelleTest::Helper> tray;
    tray.emplace(QStringLiteral("trayer"), QStringList{QStringLiteral("--edge"), QStringLiteral("top"),
                                                       QStringLiteral("--align"), QStringLiteral("right"),
                                                       QStringLiteral("--height"), QStringLiteral("24")});
    ASSERT_TRUE(tray->running());
    // The window gives way to the mark in the tray, which the panel places at
    // the top right of the screen ...
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !popover().has_value(); }, 5000));
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] {
            const auto mark = markOnScreen();
            return mark && mark->top() < 100 && mark->right() > screen.right() - 100;
        },
        10000));
    // ... and a second launch opens the popover under the mark, at the top right
    // of the screen where the panel holds it (not at the pointer, as without a
    // mark). The popup, frameless, draws its own edge all round (in the light
    // scheme here), once it is drawn. Qt closes an app's popups when the app
    // loses the keyboard, and tells it that a window that hid lost it only a
    // moment later (in case the focus comes back): a popup opened within that
    // moment of the window giving way closes at once, and the user launches again.
    const QColor edge = Palette::light().controlBorder;
    std::optional<QRect> shown;
    QImage popup;
    const auto drawn = [&] {
        shown = popover();
        if (!shown) return false;
        popup = ParvelleTest::screenshot(*shown);
        return popup.pixelColor(popup.width() / 2, 0) == edge;
    };
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        EXPECT_EQ(app.launchAgain(), 0);
        open = ParvelleTest::waitUntil(drawn, 5000);
    }
    ASSERT_TRUE(open) << (shown ? "shown, but its edge is not drawn" : "not shown");
    EXPECT_LT(shown->top(), 100);
    EXPECT_GT(shown->right(), screen.right() - 100);
    EXPECT_EQ(popup.pixelColor(popup.width() / 2, popup.height() - 1), edge);
    EXPECT_EQ(popup.pixelColor(0, popup.height() / 2), edge);
    EXPECT_EQ(popup.pixelColor(popup.width() - 1, popup.height() / 2), edge);

    // A click elsewhere closes the popup; then the panel ends and stays away:
    // the popover opens as a window again.
    ParvelleTest::clickAt(QPoint(10, 700));
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !popover().has_value(); }, 5000));
    tray.reset();
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return popover().has_value(); }, 10000));
    EXPECT_TRUE(app.running());
}

int main(int argc, char** argv) {
    g_self = QString::fromLocal8Bit(argv[0]);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication qtApp(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QStringLiteral("--slow-field"))
        return runSlowField(arguments[2], arguments[3].toInt(), arguments[4]);
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--clipboard-manager")) return runClipboardManager();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--clipboard-owner"))
        return runClipboardOwner(arguments[2], arguments[3]);
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--picture-owner")) return runPictureOwner();
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--silent-owner")) return runSilentOwner();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
