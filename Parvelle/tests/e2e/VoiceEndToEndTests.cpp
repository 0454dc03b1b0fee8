// The parvelle executable end to end with the voice feature: the test starts
// the fake model server on loopback (the app reaches it through OLLAMA_HOST),
// stores a corpus of the user's messages in the app's data folder, puts a
// draft on the clipboard, opens the popover and clicks "Rewrite clipboard in
// my voice" through XTest; the app builds the profile, rewrites the draft
// with the model, and "Copy last rewrite" puts the rewrite on the clipboard.
// The app reports its voice state and the places of its voice controls
// through its test hook file. A second test drives the Voice window itself:
// it imports a mailbox through the open panel, builds the profile, rewrites a
// typed draft and copies the result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "Voice/VoiceFixture.h"
#include "e2e/X11TestSupport.h"

namespace {

using ParvelleTest::clickAt;
using ParvelleTest::Helper;
using ParvelleTest::waitUntil;

// What the app's voice hook file says: its state and the controls on screen.
struct VoiceReport {
    QString state;
    QString page;   // the Voice window's page, while the window is open
    QString focus;  // the named widget that has the keyboard
    int source = -1;  // the import source chosen in the window
    std::map<QString, QRect> controls;

    static VoiceReport read(const QString& path) {
        VoiceReport report;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return report;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts[0] == "state") report.state = QString::fromLatin1(parts[1]);
            if (parts.size() == 2 && parts[0] == "windowPage") report.page = QString::fromLatin1(parts[1]);
            if (parts.size() == 2 && parts[0] == "focus") report.focus = QString::fromLatin1(parts[1]);
            if (parts.size() == 2 && parts[0] == "windowSource") report.source = parts[1].toInt();
            if (parts.size() == 5)
                report.controls[QString::fromLatin1(parts[0])] =
                    QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        }
        return report;
    }
};

}  // namespace

TEST(VoiceEndToEnd, RewriteTheClipboardFromThePopoverAndCopyTheResult) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !Parvelle::AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    const QString voiceDir = home.filePath(QStringLiteral("data/Parvelle/voice"));
    const QString hookFile = home.filePath(QStringLiteral("voice.txt"));

    // The user's own messages, already imported.
    {
        std::vector<VoiceEngine::VoiceRow> rows;
        for (int i = 0; i < 60; ++i) {
            VoiceEngine::VoiceRow row;
            row.ts = "2026-01-01T00:00:00Z";
            row.text = ParvelleTest::userMessage(i);
            row.words = 27;
            row.source = "text";
            rows.push_back(row);
        }
        VoiceEngine::VoiceCorpusStore(std::filesystem::path(voiceDir.toStdString()))
            .write(rows, std::nullopt, std::string("2026-01-01T00:00:00Z"));
    }

    const std::string draft = "We will meet Anna on Friday to go over the budget for the spring launch.";
    const std::string rewrite = "We will meet Anna on Friday and go over the budget for the spring launch.";
    FakeOllama::Server server;
    server.setStanding("GET", "/", FakeOllama::Answer::text(200, "Ollama is running"));
    server.setStanding("GET", "/api/tags", FakeOllama::Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"));
    server.setStanding("POST", "/api/chat", ParvelleTest::streamedReply(rewrite, 20));

    Helper windowManager(QStringLiteral("openbox"), {});
    Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                           QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) waitUntil([] { return false; }, 500);

    env.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    env.insert(QStringLiteral("PARVELLE_TEST_PHYSICAL_MEMORY"), QString::number(32ull << 30));
    env.insert(QStringLiteral("PARVELLE_TEST_VOICE_FILE"), hookFile);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); },
                          10000));
    // The popover: a second launch shows it (under the tray, or as a window).
    if (tray.running()) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PARVELLE_APP), {});
        ASSERT_TRUE(second.waitForFinished(10000));
    }

    QGuiApplication::clipboard()->setText(QString::fromStdString("\n" + draft + "\n"));
    VoiceReport report;
    ASSERT_TRUE(waitUntil([&] { return (report = VoiceReport::read(hookFile)).controls.count("clipboardRow") > 0; },
                          10000));
    EXPECT_EQ(report.state, QStringLiteral("checkingOllama"));  // nothing asked before the click
    EXPECT_TRUE(server.requests().isEmpty());
    waitUntil([] { return false; }, 300);
    const QRect clipboardRow = report.controls["clipboardRow"];
    clickAt(clipboardRow.center());

    // The profile is built, the draft rewritten, and the result shown.
    EXPECT_TRUE(waitUntil([&] { return (report = VoiceReport::read(hookFile)).state == QStringLiteral("result"); },
                          30000))
        << report.state.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(voiceDir).filePath(QStringLiteral("profile.txt"))));
    EXPECT_TRUE(QFile::exists(QDir(voiceDir).filePath(QStringLiteral("profile.meta.json"))));
    const auto chats = server.requestsTo("/api/chat");
    ASSERT_FALSE(chats.isEmpty());
    const auto body = nlohmann::json::parse(chats[0].body.toStdString());
    EXPECT_NE(body["messages"][1]["content"].get<std::string>().find(draft), std::string::npos);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString("\n" + draft + "\n"));  // untouched

    // Copy last rewrite, scrolling the popover down to it when the result lies below its fold.
    const QPoint popoverPoint = report.controls.count("clipboardRow") ? report.controls["clipboardRow"].center()
                                                                       : clipboardRow.center();
    QElapsedTimer sinceWheel;
    sinceWheel.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            if ((report = VoiceReport::read(hookFile)).controls.count("copyButton") > 0) return true;
            if (sinceWheel.elapsed() > 250) {
                clickAt(popoverPoint, 5);  // the wheel, one notch down
                sinceWheel.restart();
            }
            return false;
        },
        8000));
    clickAt(report.controls["copyButton"].center());
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(rewrite); },
                          5000))
        << QGuiApplication::clipboard()->text().toStdString();

    ParvelleTest::stop(app);
}

namespace {

// Types ASCII text through XTest into whatever has the keyboard focus.
void typeText(const QString& text) {
    Display* display = XOpenDisplay(nullptr);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const QChar c : text) {
        const KeySym sym = c == QLatin1Char('\n') ? XK_Return : static_cast<KeySym>(c.unicode());
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0) continue;
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
        const bool shifted = perCode > 0 && syms[0] != sym;  // the key's first symbol is its unshifted one
        XFree(syms);
        if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
}

}  // namespace

// The Voice window driven as a user would: open it from the popover, import a
// small mailbox as its owner through the open panel, see the profile built,
// type a draft, rewrite it, read the result with its checks, and copy it.
TEST(VoiceEndToEnd, TheWindowImportsAMailboxAndRewritesADraft) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !Parvelle::AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    const QString voiceDir = home.filePath(QStringLiteral("data/Parvelle/voice"));
    const QString hookFile = home.filePath(QStringLiteral("voice.txt"));
    const QString mailbox = home.filePath(QStringLiteral("Sent.mbox"));
    {
        QFile file(mailbox);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ParvelleTest::sentMailbox(60, 3));
    }

    const std::string rewrite = "We meet Anna on Friday to go over the budget for the spring launch.";
    FakeOllama::Server server;
    server.setStanding("GET", "/", FakeOllama::Answer::text(200, "Ollama is running"));
    server.setStanding("GET", "/api/tags", FakeOllama::Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"));
    server.setStanding("POST", "/api/chat", ParvelleTest::streamedReply(rewrite, 20));

    Helper windowManager(QStringLiteral("openbox"), {});
    Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                           QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) waitUntil([] { return false; }, 500);

    env.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    env.insert(QStringLiteral("PARVELLE_TEST_PHYSICAL_MEMORY"), QString::number(32ull << 30));
    env.insert(QStringLiteral("PARVELLE_TEST_VOICE_FILE"), hookFile);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); },
                          10000));
    if (tray.running()) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PARVELLE_APP), {});
        ASSERT_TRUE(second.waitForFinished(10000));
    }

    VoiceReport report;
    auto until = [&](const std::function<bool()>& condition, int ms = 10000) {
        return waitUntil(
            [&] {
                report = VoiceReport::read(hookFile);
                return condition();
            },
            ms);
    };
    auto shows = [&](const char* name) { return report.controls.count(QString::fromLatin1(name)) > 0; };
    // Clicks a control once it is on screen and has stopped moving (a new
    // window is placed by the window manager after it shows).
    auto click = [&](const char* name) {
        const QString key = QString::fromLatin1(name);
        QRect last;
        const bool still = until(
            [&] {
                if (!shows(name)) return false;
                const QRect now = report.controls[key];
                const bool same = now == last;
                last = now;
                if (!same) waitUntil([] { return false; }, 250);
                return same;
            },
            15000);
        ASSERT_TRUE(still) << name << " is not on screen";
        clickAt(last.center());
    };

    // The popover's voice row opens the window, which finds no corpus yet.
    click("voiceRow");
    ASSERT_TRUE(until([&] { return report.page == QStringLiteral("importPanel"); }, 15000)) << report.page.toStdString();

    // Sent mail, then the mailbox through the open panel.
    // A click on a window the window manager is still bringing forward may
    // only bring it forward: click again until the source is chosen.
    for (int attempt = 0; attempt < 3 && report.source != 1; ++attempt) {
        click("window.segment1");
        until([&] { return report.source == 1; }, 2000);
    }
    ASSERT_EQ(report.source, 1);
    click("window.chooseButton");
    ASSERT_TRUE(until([&] { return shows("openPanel") && report.focus == QStringLiteral("fileNameEdit"); }))
        << report.focus.toStdString();
    typeText(mailbox + QLatin1Char('\n'));
    // The sender picker: this mailbox's owner sent most of it, so is listed first.
    click("window.senderPicker");
    click("window.senderItem0");
    click("window.importButton");

    // The import reaches the thresholds: the profile is built and the draft page shows.
    ASSERT_TRUE(until([&] { return report.state == QStringLiteral("ready") && shows("window.draftBox"); }, 30000))
        << report.state.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(voiceDir).filePath(QStringLiteral("corpus.jsonl"))));
    EXPECT_TRUE(QFile::exists(QDir(voiceDir).filePath(QStringLiteral("profile.txt"))));

    // Type a draft and rewrite it.
    const QString draft = QStringLiteral("We will meet Anna on Friday to go over the budget for the spring launch.");
    click("window.draftBox");
    ASSERT_TRUE(until([&] { return report.focus == QStringLiteral("draftBox"); })) << report.focus.toStdString();
    typeText(draft);
    click("window.rewriteButton");
    ASSERT_TRUE(until([&] { return report.page == QStringLiteral("resultPage") && shows("window.checkList"); }, 30000))
        << report.page.toStdString();
    const auto chats = server.requestsTo("/api/chat");
    ASSERT_FALSE(chats.isEmpty());
    const auto body = nlohmann::json::parse(chats[0].body.toStdString());
    EXPECT_NE(body["messages"][1]["content"].get<std::string>().find(draft.toStdString()), std::string::npos)
        << body["messages"][1]["content"].get<std::string>();

    // Copy rewrite puts the rewrite on the clipboard.
    click("window.copyButton");
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(rewrite); },
                          5000))
        << QGuiApplication::clipboard()->text().toStdString();

    app.terminate();
    if (!app.waitForFinished(3000)) {
        app.kill();
        app.waitForFinished();
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication qtApp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
