// The parvelle executable end to end with the voice feature: the test starts
// the fake model server on loopback (the app reaches it through OLLAMA_HOST),
// stores a corpus of the user's messages in the app's data folder, puts a
// draft on the clipboard, opens the popover and clicks "Rewrite clipboard in
// my voice" through XTest; the app builds the profile, rewrites the draft
// with the model, and "Copy last rewrite" puts the rewrite on the clipboard.
// The app reports its voice state and the places of its voice controls
// through its test hook file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "Voice/VoiceFixture.h"
#include "e2e/X11TestSupport.h"

namespace {

using ParvelleTest::Helper;
using ParvelleTest::waitUntil;

void clickAt(QPoint point) {
    Display* display = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

// What the app's voice hook file says: its state and the controls on screen.
struct VoiceReport {
    QString state;
    std::map<QString, QRect> controls;

    static VoiceReport read(const QString& path) {
        VoiceReport report;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return report;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts[0] == "state") report.state = QString::fromLatin1(parts[1]);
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
    clickAt(report.controls["clipboardRow"].center());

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

    // Copy last rewrite.
    ASSERT_TRUE(waitUntil([&] { return (report = VoiceReport::read(hookFile)).controls.count("copyButton") > 0; },
                          5000));
    clickAt(report.controls["copyButton"].center());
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
