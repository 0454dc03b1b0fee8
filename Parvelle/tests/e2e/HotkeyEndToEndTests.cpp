// End-to-end tests of the hotkey clean and clean-on-copy against a real X
// server: a Qt window with a text field is the application in front, the
// hotkey is pressed through XTest by a second X client, and a second process
// owns the clipboard where a test needs another application's copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <qguiapplication_platform.h>

#include "Parvelle/Cleaning/CleanOnCopyMonitor.h"
#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Platform/KeySynthesizing.h"
#include "Parvelle/Platform/SystemState.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Parvelle;

namespace {

// A zero-width space. The tests put it between letters, and a clean drops it: for example, "x" +
// kZwsp + "y" becomes "xy".
const QString kZwsp = QStringLiteral("\u200B");
// Set from argv[0] in main before any test runs. ClipboardOwner runs it again with
// --clipboard-owner.
QString g_self;  // this executable, for the clipboard-owner child

// Opens its own X connection, so the key events come from a client other than the Qt application
// under test.
class Keyboard {
public:
    Keyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~Keyboard() { XCloseDisplay(m_display); }
    // Maps the keysym to a keycode using this connection's keyboard map. XFlush sends the fake
    // event at once but does not wait for the server to handle it.
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, sym), down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    // Ctrl+Alt+V: the keys go down in order and come up in reverse. The V release happens while
    // both modifiers are still held, which is the key-up that App's onKeyUp handler waits for.
    void pressHotkey() {
        key(XK_Control_L, true);
        key(XK_Alt_L, true);
        key(XK_v, true);
        key(XK_v, false);
        key(XK_Alt_L, false);
        key(XK_Control_L, false);
    }
    // Sets _NET_ACTIVE_WINDOW on the root window to the given window, or deletes the property when
    // given 0. XSync waits until the server has applied the change, so a read of the front
    // application straight after sees it.
    void setActiveWindow(unsigned long window) {
        const Window root = DefaultRootWindow(m_display);
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        if (window)
            XChangeProperty(m_display, root, active, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&window), 1);
        else
            XDeleteProperty(m_display, root, active);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// The app's hotkey path, wired as the running app wires it.
struct App {
    // The hotkey path's collaborators. Their lifetimes are tied to App, and the coordinator holds
    // pointers to them.
    ClipboardPasteboard pasteboard{QGuiApplication::clipboard()};
    AccessibilityService accessibility;
    SystemKeySynthesizer keys;
    X11FrontmostApplication frontmost;
    UndoStack undo;
    Preferences preferences;
    std::unique_ptr<CleanSelectionCoordinator> coordinator;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::vector<HotkeyOutcome> outcomes;

    App() {
        CleanSelectionCoordinator::Dependencies deps;
        deps.accessibility = &accessibility;
        deps.undoStack = &undo;
        deps.cleaner = [] { return TextCleanerFactory::live(); };
        // Options and preferences are read through these lambdas, not copied into the coordinator.
        // A change made after construction, such as the disabled list in
        // AnExcludedApplicationIsLeftAlone, reaches the next clean. Both lambdas capture this, so
        // they read the App that made them.
        deps.options = [this] { return preferences.options; };
        deps.preferences = [this] { return preferences; };
        deps.pasteboard = &pasteboard;
        deps.keys = &keys;
        deps.frontmost = &frontmost;
        coordinator = std::make_unique<CleanSelectionCoordinator>(std::move(deps));
        shortcuts = std::make_unique<GlobalShortcuts>(new X11HotkeyGrabber, nullptr);
        // Each hotkey release runs one clean and stores its outcome. The tests wait for this
        // vector to fill, then inspect the first entry.
        shortcuts->onKeyUp(GlobalShortcuts::cleanSelection, [this] { outcomes.push_back(coordinator->cleanSelection()); });
    }
};

// Another application that owns the clipboard with the given MIME data.
class ClipboardOwner {
public:
    // Writes each format's bytes to its own file, named after the current argument count. Because
    // args starts with one entry and each format adds two, the files are named "1", "3", "5", and
    // so on. The child receives "--clipboard-owner type path type path…", which main reads back in
    // pairs.
    explicit ClipboardOwner(const std::vector<std::pair<QString, QByteArray>>& formats) {
        QStringList args{QStringLiteral("--clipboard-owner")};
        for (const auto& [type, bytes] : formats) {
            const QString path = m_dir.filePath(QString::number(args.size()));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            args << type << path;
        }
        // Only stderr is forwarded, so the child's stdout stays readable here.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(g_self, args);
        // Waits up to five seconds for the child's "owning" line. The result is not checked; the
        // tests then wait for the clipboard content itself.
        m_process.waitForReadyRead(5000);  // it prints a line once it owns the clipboard
    }
    // Kills the child and waits for it, so the next owner starts after this one is gone.
    ~ClipboardOwner() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    // Declared before m_process, so the files outlive the child that reads them.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Waits until the X server has done what this process asked of it so far (its
// widgets' grabs and releases of the keyboard among them). Qt sends those
// requests when its event loop next turns, as a running app's loop does
// between two presses of a hand; a chord sent from here at once could reach
// the server first.
void letTheServerCatchUp() {
    // nativeInterface gives null on the offscreen platform, and the sync is then skipped.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->display()) XSync(x11->display(), False);
}

// Both tests need a display and a trusted accessibility service. Without either, every test in
// this file skips itself.
bool haveX() { return !qEnvironmentVariableIsEmpty("DISPLAY") && AccessibilityService().isTrusted(); }

}  // namespace

TEST(HotkeyEndToEnd, NothingSelectedCleansTheClipboard) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    App app;
    // The empty, focused field means the copy yields no selection, so the coordinator falls back
    // to cleaning the clipboard.
    ParvelleTest::SelectedField field{QString()};  // focused, empty: Ctrl+C copies nothing
    ClipboardOwner owner({{QStringLiteral("text/plain"), QString("x" + kZwsp + "y").toUtf8()}});
    // Pressing only after the pasteboard sees the other process's text ensures the clean works on
    // that text.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return app.pasteboard.string() == QString("x" + kZwsp + "y"); }));

    // A temporary Keyboard: its connection closes at the end of this statement, after the events
    // have been flushed.
    Keyboard().pressHotkey();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !app.outcomes.empty(); }, 5000));
    ASSERT_TRUE(app.outcomes[0].is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(app.outcomes[0].as<HotkeyOutcome::Cleaned>()->target, CleanTarget::clipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("xy"));
}

// The selected "a" + kZwsp + "b" becomes "ab" in the field. The clipboard that another process
// owned before the clean must read the same afterwards.
TEST(HotkeyEndToEnd, ASelectionIsCleanedInPlaceAndTheClipboardGivenBack) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    App app;
    ClipboardOwner owner({{QStringLiteral("text/plain"), QByteArray("what the user had")}});
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return app.pasteboard.string() == QStringLiteral("what the user had"); }));
    ParvelleTest::SelectedField field("a" + kZwsp + "b");

    Keyboard().pressHotkey();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !app.outcomes.empty(); }, 5000));
    ASSERT_TRUE(app.outcomes[0].is<HotkeyOutcome::Cleaned>());
    EXPECT_EQ(app.outcomes[0].as<HotkeyOutcome::Cleaned>()->target, CleanTarget::selection);
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return field.edit.text() == QStringLiteral("ab"); }, 3000))
        << field.edit.text().toStdString();
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] { return QGuiApplication::clipboard()->text() == QStringLiteral("what the user had"); }, 3000));
}

TEST(HotkeyEndToEnd, AnExcludedApplicationIsLeftAlone) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    App app;
    // The field's window is made the active one, so the front application resolves to this test
    // process. Its identifier then goes on the disabled list.
    ParvelleTest::SelectedField field("a" + kZwsp + "b");
    Keyboard keyboard;
    keyboard.setActiveWindow(field.edit.window()->winId());
    const auto identifier = app.frontmost.bundleIdentifier();
    ASSERT_TRUE(identifier.has_value());
    app.preferences.disabledBundleIdentifiers.push_back(identifier->toStdString());

    keyboard.pressHotkey();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !app.outcomes.empty(); }, 5000));
    EXPECT_TRUE(app.outcomes[0].is<HotkeyOutcome::DisabledForApp>());
    // The condition never holds, so this waits the full 300 ms. That gives a wrongly run clean
    // time to change the field before the check.
    ParvelleTest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(field.edit.text(), QString("a" + kZwsp + "b"));
    // Deletes the property so no later test sees this window as active.
    keyboard.setActiveWindow(0);
}

// Chords of keys beyond letters and digits, recorded from real key presses
// and then grabbed system-wide: each press of the chord fires once.
TEST(HotkeyEndToEnd, AChordOfAnyKeyIsRecordedAsPressedAndFires) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    struct Case {
        std::vector<KeySym> keys;
        const char* recorded;
    };
    // Each case lists its keys in press order and gives the description expected once it is
    // recorded.
    const Case cases[] = {
        {{XK_Control_L, XK_Shift_L, XK_1}, "Ctrl+Shift+1"},
        // Plus: Shift+= on the main keys, or the keypad's own key (the X server
        // keeps Ctrl+Alt with the keypad's plus for itself).
        {{XK_Control_L, XK_Alt_L, XK_Shift_L, XK_equal}, "Ctrl+Alt+Shift+="},
        {{XK_Control_L, XK_KP_Add}, "Ctrl++"},
        {{XK_Control_L, XK_Print}, "Ctrl+Print"},
        {{XK_Control_L, XK_Alt_L, XK_Pause}, "Ctrl+Alt+Pause"},
        {{XK_Control_L, XK_Alt_L, XK_Home}, "Ctrl+Alt+Home"},
        {{XK_Control_L, XK_Alt_L, XK_bracketleft}, "Ctrl+Alt+["},
    };
    int fired = 0;
    QTemporaryDir dir;
    // An INI file in a temporary folder receives the recorded chords.
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    GlobalShortcuts shortcuts(new X11HotkeyGrabber, &settings);
    shortcuts.onKeyUp(GlobalShortcuts::cleanSelection, [&] { ++fired; });
    ShortcutRecorder recorder(shortcuts);
    recorder.show();
    recorder.activateWindow();
    // The recorder must be the active window, or the fake key events do not reach it.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return recorder.isActiveWindow(); }, 3000));
    // All keys go down in order, then come up in reverse. Closing the connection flushes the
    // events.
    const auto press = [](const std::vector<KeySym>& keys) {
        letTheServerCatchUp();
        Display* display = XOpenDisplay(nullptr);
        for (KeySym key : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
        XCloseDisplay(display);
    };
    // For each case: record the chord and check its description and that it has no refusal. Then
    // check one press fires exactly once, and that the last key alone or with Ctrl+Super added
    // does not fire at all.
    for (const Case& c : cases) {
        recorder.startRecording();
        press(c.keys);
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return !recorder.isRecording(); }, 3000))
            << c.recorded << ": " << recorder.message().toStdString();
        EXPECT_EQ(shortcuts.description(GlobalShortcuts::cleanSelection).toStdString(), std::string(c.recorded))
            << recorder.message().toStdString();
        EXPECT_EQ(shortcuts.refusal(GlobalShortcuts::cleanSelection), std::nullopt) << c.recorded;
        // Reset so that only presses made after recording are counted.
        fired = 0;
        press(c.keys);
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return fired == 1; }, 3000)) << c.recorded;
        // The key alone, or with other modifiers, does not fire.
        press({c.keys.back()});
        press({XK_Control_L, XK_Super_L, c.keys.back()});
        // A fixed 200 ms in which a wrong firing could still arrive before fired is checked.
        ParvelleTest::waitUntil([] { return false; }, 200);
        EXPECT_EQ(fired, 1) << c.recorded;
    }
}

TEST(CleanOnCopyEndToEnd, CleansThePlainTextKeepsHtmlAndSkipsPasswordManagers) {
    if (!haveX()) GTEST_SKIP() << "needs an X server with XTEST";
    ClipboardPasteboard pasteboard(QGuiApplication::clipboard());
    EngineCleaner cleaner;
    int cleaned = 0;
    // Each clean uses CleanOptions::none. The last callback counts the records the monitor
    // reports.
    CleanOnCopyMonitor monitor(
        pasteboard, 0.05, [] { return false; },
        [&] { return [&](const std::string& t) { return cleaner.clean(t, CleanOptions::none()); }; },
        [&](const CleanRecord&) { ++cleaned; });
    monitor.start();
    const QByteArray html = QString("<p>x" + kZwsp + "y</p>").toUtf8();
    {
        // Plain text and HTML are offered together. Only text/plain must be cleaned; the HTML must
        // come back byte for byte.
        ClipboardOwner owner({{QStringLiteral("text/plain"), QString("x" + kZwsp + "y").toUtf8()},
                              {QStringLiteral("text/html"), html}});
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return cleaned == 1; }, 5000));
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(mime->data(QStringLiteral("text/plain")), QByteArray("xy"));
        EXPECT_EQ(mime->data(QStringLiteral("text/html")), html);
    }
    {
        // The extra password-manager hint format must keep the monitor off this copy. After it is
        // seen, 300 ms pass, the count stays at 1, and the text keeps its zero-width space.
        ClipboardOwner owner({{QStringLiteral("text/plain"), QString("pw" + kZwsp).toUtf8()},
                              {QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret")}});
        ASSERT_TRUE(ParvelleTest::waitUntil(
            [&] { return QGuiApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"); }, 5000));
        ParvelleTest::waitUntil([] { return false; }, 300);
        EXPECT_EQ(cleaned, 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("pw" + kZwsp));
    }
}

int main(int argc, char** argv) {
    g_self = QString::fromLocal8Bit(argv[0]);
    // Owner mode is decided before QApplication is built, so the child process uses the same
    // platform choice.
    const bool owner = argc > 1 && QByteArray(argv[1]) == "--clipboard-owner";
    // A real X clipboard and real key events need the xcb platform; without a
    // display the tests skip themselves.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication qtApp(argc, argv);
    if (owner) {
        // The clipboard takes ownership of the mime data. The loop reads type and path pairs from
        // argv[2] onward; a trailing unpaired argument is ignored.
        auto* mime = new QMimeData;
        for (int i = 2; i + 1 < argc; i += 2) {
            QFile file(QString::fromLocal8Bit(argv[i + 1]));
            file.open(QIODevice::ReadOnly);
            mime->setData(QString::fromLocal8Bit(argv[i]), file.readAll());
        }
        QGuiApplication::clipboard()->setMimeData(mime);
        std::printf("owning\n");
        // Stdout is a pipe here, so without the flush the parent's waitForReadyRead could time
        // out.
        std::fflush(stdout);
        // The event loop keeps this process serving the clipboard until the parent kills it.
        return qtApp.exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
