// The application model's voice routing and the tray mark during a rewrite,
// with the voice coordinator on the fake model server and a temporary folder.
#include <QSettings>
#include <QSignalSpy>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/App/MenuBarLabel.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceWindowPresenting.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"
#include "Voice/ReadOnlyFolder.h"
#include "Voice/VoiceFixture.h"

using namespace Parvelle;
using namespace ParvelleTest;
using FakeOllama::Answer;

namespace {

const std::string kDraft = "We will meet Anna on Friday to go over the budget for the spring launch.";

struct FakeVoiceWindow : VoiceWindowPresenting {
    bool visible = false;
    int presented = 0;
    bool isVoiceWindowVisible() const override { return visible; }
    void presentVoiceWindow() override {
        ++presented;
        visible = true;
    }
};

class AppModelVoiceTest : public VoiceFixture {
protected:
    QSettings settings{root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    PreferencesStore store{&settings, root.filePath(QStringLiteral("preferences.json"))};
    AccessibilityService accessibility{false};
    NoKeySynthesizer keys;
    FakeFrontmostApplication frontmost;
    FakeScreenLock screenLock;
    FakeLoginItem loginItem;
    FakeVoiceWindow window;
    std::unique_ptr<AppModel> model;

    void SetUp() override {
        AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = TextCleanerFactory::live();
        services.accessibility = &accessibility;
        services.pasteboard = &pasteboard;
        services.keys = &keys;
        services.frontmost = &frontmost;
        services.screenLock = &screenLock;
        services.loginItem = &loginItem;
        services.voiceClient = std::make_shared<VoiceRuntime::OllamaClient>(server.url(), 10.0);
        services.voiceDirectory = voiceDir;
        services.physicalMemory = 32ull << 30;
        model = std::make_unique<AppModel>(std::move(services));
        model->setVoiceWindow(&window);
    }
};

}  // namespace

TEST_F(AppModelVoiceTest, OpenVoiceBringsThePasteBoxIntoABlankDraft) {
    VoiceCoordinator& voice = model->voice();
    EXPECT_EQ(voice.state(), VoiceState::checkingOllama());  // created with the model, untouched
    EXPECT_TRUE(server.requests().isEmpty());

    model->setPasteBoxText(QStringLiteral(" \n "));
    model->openVoice(false);
    EXPECT_TRUE(voice.draft().isEmpty());  // white space never becomes the draft
    EXPECT_EQ(window.presented, 1);

    model->setPasteBoxText(QStringLiteral("  a word  "));
    model->openVoice(false);
    EXPECT_EQ(voice.draft(), QStringLiteral("  a word  "));  // as it is, untrimmed
    model->setPasteBoxText(QStringLiteral("something else"));
    model->openVoice(false);
    EXPECT_EQ(voice.draft(), QStringLiteral("  a word  "));  // a draft with text stays

    // The import page: pending while the window is not on screen.
    window.visible = false;
    model->openVoice(true);
    EXPECT_TRUE(voice.state().is(VoiceState::Case::corpusNotReady));
    serveModel();
    runTask(voice.refreshOnAppear({}));
    EXPECT_TRUE(voice.state().is(VoiceState::Case::corpusNotReady));
    EXPECT_TRUE(server.requests().isEmpty());  // the first appearance kept the page
    model->openVoice(true);  // visible now: nothing pending
    runTask(voice.refreshOnAppear({}));
    EXPECT_FALSE(server.requests().isEmpty());
}

TEST_F(AppModelVoiceTest, AClipboardRewriteOpensTheWindowOnlyWhenTheFeatureNeedsIt) {
    serveModel(false);
    pasteboard.simulateCopyText(QString::fromStdString(kDraft));
    runTask(model->rewriteClipboard());
    EXPECT_EQ(model->voice().state(), VoiceState::modelMissing());
    EXPECT_EQ(window.presented, 1);

    serveModel(true);
    storeCorpus(60);
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    window.presented = 0;
    runTask(model->rewriteClipboard());
    EXPECT_TRUE(model->voice().state().is(VoiceState::Case::result));
    EXPECT_EQ(window.presented, 0);

    // The copy tells clean-on-copy what the clipboard now holds.
    model->updatePreferences([](Preferences& p) { p.cleanOnCopyEnabled = true; });
    ASSERT_TRUE(model->cleanOnCopyMonitor());
    EXPECT_TRUE(model->voice().copyLastRewrite());
    EXPECT_EQ(pasteboard.string(), QString::fromStdString(kDraft));
}

// Every failure of a rewrite the user started shows its message: the
// popover's card tells only that the model did not finish, so for any other
// failure (here the profile cannot be written) the window opens on its page.
TEST_F(AppModelVoiceTest, AFailedRewriteAlwaysShowsItsMessage) {
    serveModel();
    storeCorpus(60);
    pasteboard.simulateCopyText(QString::fromStdString(kDraft));
    {
        ReadOnlyFolder readOnly(voiceDir);
        if (!readOnly.holds()) GTEST_SKIP() << "cannot make a folder read-only here";
        runTask(model->rewriteClipboard());
        EXPECT_EQ(model->voice().state(), VoiceState::failed(VoiceError::profile));
        EXPECT_EQ(window.presented, 1);
    }
    // The model's own failure is the popover's card: no window.
    server.enqueue("POST", "/api/chat", Answer::json(500, R"({"error":"boom"})"));
    window.presented = 0;
    runTask(model->rewriteClipboard());
    EXPECT_EQ(model->voice().state(), VoiceState::failed(VoiceError::rewrite));
    EXPECT_EQ(window.presented, 0);
    // "Try again" from that card, when the profile then cannot be written.
    QFile::remove(voiceFile(QStringLiteral("profile.txt")));
    ReadOnlyFolder readOnly(voiceDir);
    runTask(model->tryRewriteAgain());
    EXPECT_EQ(model->voice().state(), VoiceState::failed(VoiceError::profile));
    EXPECT_EQ(window.presented, 1);
}

TEST_F(AppModelVoiceTest, TheTrayMarkBreathesWhileARewriteRuns) {
    serveModel();
    storeCorpus(60);
    SystemAppearance appearance;
    MenuBarLabel label(*model, appearance, nullptr);
    model->updatePreferences([](Preferences& p) { p.hasCompletedOnboarding = true; });
    VoiceCoordinator& voice = model->voice();
    runTask(voice.refresh());

    Answer slow = Answer::lines({chatLine("We will meet ")});
    slow.pieces.push_back({600000, chatLine("never")});
    server.setStanding("POST", "/api/chat", slow);
    voice.setDraft(QString::fromStdString(kDraft));
    auto running = voice.rewrite();
    ASSERT_TRUE(waitUntil([&] { return voice.isRewriting(); }, 5000));
    EXPECT_TRUE(label.isBreathing());
    EXPECT_EQ(label.accessibilityText(), QStringLiteral("Parvelle, rewriting"));
    double lowest = 1.0;
    QObject::connect(&label, &MenuBarLabel::markOpacityChanged, [&](double o) { lowest = std::min(lowest, o); });
    EXPECT_TRUE(waitUntil([&] { return lowest <= MenuBarLabel::breathOpacity + 0.01; }, 3000));
    EXPECT_GE(lowest, MenuBarLabel::breathOpacity - 0.01);

    // A clean during the rewrite does not dip the mark.
    pasteboard.simulateCopyText(QStringLiteral("x\u200B"));
    model->handleHotkey();
    EXPECT_FALSE(label.isPulsing());
    EXPECT_TRUE(label.isBreathing());

    // The end of the rewrite puts the mark back at full opacity at once.
    voice.cancelRewrite();
    runTask(std::move(running));
    EXPECT_FALSE(label.isBreathing());
    EXPECT_DOUBLE_EQ(label.markOpacity(), 1.0);
    EXPECT_EQ(label.accessibilityText(), QStringLiteral("Parvelle"));

    // With reduced motion a rewrite leaves the mark alone.
    appearance.setReduceMotion(true);
    auto again = voice.rewrite();
    ASSERT_TRUE(waitUntil([&] { return voice.isRewriting(); }, 5000));
    EXPECT_FALSE(label.isBreathing());
    EXPECT_DOUBLE_EQ(label.markOpacity(), 1.0);
    EXPECT_EQ(label.accessibilityText(), QStringLiteral("Parvelle, rewriting"));
    voice.cancelRewrite();
    runTask(std::move(again));
}
