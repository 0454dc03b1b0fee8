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

#include <optional>

#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "Voice/VoiceFixture.h"
#include "e2e/X11TestSupport.h"

namespace {

using ParvelleTest::clickAt;
using ParvelleTest::Helper;
using ParvelleTest::typeText;
using ParvelleTest::waitUntil;

// What the app's voice hook file says: its state and the controls on screen.
struct VoiceReport {
    QString state;
    QString page;   // the Voice window's page, while the window is open
    QString focus;  // the named widget that has the keyboard
    int source = -1;  // the import source chosen in the window
    QString panelFolder;  // the folder the open panel shows, while it is up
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
            if (parts.size() == 2 && parts[0] == "openPanelFolder") report.panelFolder = QFile::decodeName(parts[1]);
            if (parts.size() == 5)
                report.controls[QString::fromLatin1(parts[0])] =
                    QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        }
        return report;
    }
};

// Where a control settles once its window has come into place: the same
// place in two reads 300 ms apart (a busy machine may still be moving or
// resizing the popover when the control first shows). Nothing when it does
// not settle in time.
std::optional<QRect> settledPlace(const QString& hookFile, const QString& name, int timeoutMs = 10000) {
    std::optional<QRect> before;
    std::optional<QRect> settled;
    waitUntil(
        [&] {
            const auto controls = VoiceReport::read(hookFile).controls;
            const auto found = controls.find(name);
            const std::optional<QRect> now =
                found == controls.end() ? std::nullopt : std::optional<QRect>(found->second);
            if (now && now == before) settled = now;
            before = now;
            if (!settled) waitUntil([] { return false; }, 300);
            return settled.has_value();
        },
        timeoutMs);
    return settled;
}

// The hook file as it stands, for a failure's message.
std::string hookText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(no hook file)");
}

// The app on a private home, reaching the fake model server on loopback
// (which holds the model and streams `rewrite` to every chat), under a window
// manager and, when one is installed, a tray. Once start() returns true the
// app runs with its popover open; the app is ended with this object.
class VoiceApp {
public:
    explicit VoiceApp(const std::string& rewrite) : env_(ParvelleTest::appEnvironment(home.path())) {
        server.setStanding("GET", "/", FakeOllama::Answer::text(200, "Ollama is running"));
        server.setStanding("GET", "/api/tags", FakeOllama::Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"));
        server.setStanding("POST", "/api/chat", ParvelleTest::streamedReply(rewrite, 20));
        env_.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        env_.insert(QStringLiteral("PARVELLE_TEST_PHYSICAL_MEMORY"), QString::number(32ull << 30));
        env_.insert(QStringLiteral("PARVELLE_TEST_VOICE_FILE"), hookFile());
        // A launch after the welcome screens, whose window would otherwise open
        // too and may stand over the popover.
        Parvelle::Preferences finished;
        finished.hasCompletedOnboarding = true;
        ParvelleTest::storePreferences(home.path(), finished);
        if (tray_.running()) waitUntil([] { return false; }, 500);
    }
    ~VoiceApp() { ParvelleTest::stop(app_); }
    VoiceApp(const VoiceApp&) = delete;
    VoiceApp& operator=(const VoiceApp&) = delete;

    QString voiceDir() const { return home.filePath(QStringLiteral("data/Parvelle/voice")); }
    QString hookFile() const { return home.filePath(QStringLiteral("voice.txt")); }

    bool start() {
        app_.setProcessEnvironment(env_);
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(QStringLiteral(PARVELLE_APP), {});
        if (!app_.waitForStarted(5000)) return false;
        if (!waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); },
                       10000))
            return false;
        // The popover: a second launch shows it (under the tray, or as a window).
        if (!tray_.running()) return true;
        QProcess second;
        second.setProcessEnvironment(env_);
        second.start(QStringLiteral(PARVELLE_APP), {});
        return second.waitForFinished(10000);
    }

    QTemporaryDir home;
    FakeOllama::Server server;

private:
    Helper windowManager_{QStringLiteral("openbox"), {}};
    Helper tray_{QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")}};
    QProcessEnvironment env_;
    QProcess app_;
};

}  // namespace

TEST(VoiceEndToEnd, RewriteTheClipboardFromThePopoverAndCopyTheResult) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !Parvelle::AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    const std::string draft = "We will meet Anna on Friday to go over the budget for the spring launch.";
    const std::string rewrite = "We will meet Anna on Friday and go over the budget for the spring launch.";
    VoiceApp run(rewrite);
    const QString hookFile = run.hookFile();
    FakeOllama::Server& server = run.server;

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
        VoiceEngine::VoiceCorpusStore(std::filesystem::path(run.voiceDir().toStdString()))
            .write(rows, std::nullopt, std::string("2026-01-01T00:00:00Z"));
    }
    ASSERT_TRUE(run.start());

    QGuiApplication::clipboard()->setText(QString::fromStdString("\n" + draft + "\n"));
    VoiceReport report;
    ASSERT_TRUE(waitUntil([&] { return (report = VoiceReport::read(hookFile)).controls.count("clipboardRow") > 0; },
                          10000));
    EXPECT_EQ(report.state, QStringLiteral("checkingOllama"));  // nothing asked before the click
    EXPECT_TRUE(server.requests().isEmpty());
    const std::optional<QRect> clipboardRow = settledPlace(hookFile, QStringLiteral("clipboardRow"));
    ASSERT_TRUE(clipboardRow) << hookText(hookFile);
    clickAt(clipboardRow->center());

    // The profile is built, the draft rewritten, and the result shown.
    EXPECT_TRUE(waitUntil([&] { return (report = VoiceReport::read(hookFile)).state == QStringLiteral("result"); },
                          30000))
        << report.state.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(run.voiceDir()).filePath(QStringLiteral("profile.txt"))));
    EXPECT_TRUE(QFile::exists(QDir(run.voiceDir()).filePath(QStringLiteral("profile.meta.json"))));
    const auto chats = server.requestsTo("/api/chat");
    ASSERT_FALSE(chats.isEmpty());
    const auto body = nlohmann::json::parse(chats[0].body.toStdString());
    EXPECT_NE(body["messages"][1]["content"].get<std::string>().find(draft), std::string::npos);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString("\n" + draft + "\n"));  // untouched

    // Copy last rewrite, scrolling the popover down to it when the result lies below its fold.
    const QPoint popoverPoint = report.controls.count("clipboardRow") ? report.controls["clipboardRow"].center()
                                                                       : clipboardRow->center();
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
    // The popover grows as the result shows, and the window manager may move
    // it; the button is clicked where it settles.
    const std::optional<QRect> copyButton = settledPlace(hookFile, QStringLiteral("copyButton"));
    ASSERT_TRUE(copyButton) << hookText(hookFile);
    clickAt(copyButton->center());
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(rewrite); },
                          5000))
        << QGuiApplication::clipboard()->text().toStdString() << "\n" << hookText(hookFile);
}

// The Voice window driven as a user would: open it from the popover, import a
// small mailbox as its owner through the open panel, see the profile built,
// type a draft, rewrite it, read the result with its checks, and copy it.
TEST(VoiceEndToEnd, TheWindowImportsAMailboxAndRewritesADraft) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !Parvelle::AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    const std::string rewrite = "We meet Anna on Friday to go over the budget for the spring launch.";
    VoiceApp run(rewrite);
    const QString hookFile = run.hookFile();
    const QString mailFolder = run.home.filePath(QStringLiteral("Mail"));
    QDir().mkpath(mailFolder);
    const QString mailbox = QDir(mailFolder).filePath(QStringLiteral("Sent.mbox"));
    {
        QFile file(mailbox);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ParvelleTest::sentMailbox(60, 3));
    }
    ASSERT_TRUE(run.start());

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
        const std::optional<QRect> place = settledPlace(hookFile, QString::fromLatin1(name), 15000);
        ASSERT_TRUE(place) << name << " is not on screen\n" << hookText(hookFile);
        clickAt(place->center());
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
    // "Open" on a folder goes into it, as a user looking for the mailbox expects;
    // nothing is chosen yet. Then the mailbox in it.
    typeText(mailFolder + QLatin1Char('\n'));
    ASSERT_TRUE(until([&] { return report.panelFolder == QDir(mailFolder).absolutePath(); }))
        << report.panelFolder.toStdString() << "\n" << hookText(hookFile);
    EXPECT_TRUE(shows("openPanel"));
    typeText(QStringLiteral("Sent.mbox\n"));
    // The sender picker: this mailbox's owner sent most of it, so is listed first.
    click("window.senderPicker");
    click("window.senderItem0");
    click("window.importButton");

    // The import reaches the thresholds: the profile is built and the draft page shows.
    ASSERT_TRUE(until([&] { return report.state == QStringLiteral("ready") && shows("window.draftBox"); }, 30000))
        << report.state.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(run.voiceDir()).filePath(QStringLiteral("corpus.jsonl"))));
    EXPECT_TRUE(QFile::exists(QDir(run.voiceDir()).filePath(QStringLiteral("profile.txt"))));

    // Type a draft and rewrite it.
    const QString draft = QStringLiteral("We will meet Anna on Friday to go over the budget for the spring launch.");
    click("window.draftBox");
    ASSERT_TRUE(until([&] { return report.focus == QStringLiteral("draftBox"); })) << report.focus.toStdString();
    typeText(draft);
    click("window.rewriteButton");
    ASSERT_TRUE(until([&] { return report.page == QStringLiteral("resultPage") && shows("window.checkList"); }, 30000))
        << report.page.toStdString();
    const auto chats = run.server.requestsTo("/api/chat");
    ASSERT_FALSE(chats.isEmpty());
    const auto body = nlohmann::json::parse(chats[0].body.toStdString());
    EXPECT_NE(body["messages"][1]["content"].get<std::string>().find(draft.toStdString()), std::string::npos)
        << body["messages"][1]["content"].get<std::string>();

    // Copy rewrite puts the rewrite on the clipboard.
    click("window.copyButton");
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(rewrite); },
                          5000))
        << QGuiApplication::clipboard()->text().toStdString();
}
