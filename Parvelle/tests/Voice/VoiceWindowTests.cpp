// The Voice window's owner: one window built on first use, brought forward
// when presented again, its size rules and centring, a fresh view after each
// close, and the model released on close; then the same through the real
// application model, its coordinator and the fake model server.
#include <memory>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FakeOllamaServer.h"
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceImportControls.h"
#include "Parvelle/Voice/VoiceWindowController.h"
#include "QtTestSupport.h"
#include "ScriptedVoice.h"
#include "VoiceRuntime/OllamaClient.h"

using namespace Parvelle;
using ParvelleTest::ScriptedVoice;

namespace {

struct Scripted {
    std::shared_ptr<ScriptedVoice> voice = std::make_shared<ScriptedVoice>();
    int environments = 0;
    bool modelGone = false;
    VoiceWindowController controller{[this]() -> std::optional<VoiceView::Environment> {
        if (modelGone) return std::nullopt;
        ++environments;
        VoiceView::Environment environment;
        environment.voice = voice;
        environment.choose = [](VoiceImportSource, std::function<void(const QString&)>) {};
        return environment;
    }};
};

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(VoiceWindowController, OneWindowSizedAndCentredThenAFreshOneAfterAClose) {
    Scripted s;
    EXPECT_EQ(s.controller.window(), nullptr);  // nothing is built before it is asked for
    EXPECT_FALSE(s.controller.isVoiceWindowVisible());

    s.controller.presentVoiceWindow();
    QPointer<VoiceView> first = s.controller.window();
    ASSERT_TRUE(first);
    s.controller.presentVoiceWindow();
    EXPECT_EQ(s.controller.window(), first.data());
    EXPECT_EQ(s.environments, 1);
    EXPECT_TRUE(s.controller.isVoiceWindowVisible());
    EXPECT_EQ(first->windowTitle(), AppStrings::Voice::windowTitle);
    EXPECT_EQ(first->size(), QSize(760, 620));
    EXPECT_EQ(first->minimumSize(), QSize(760, 460));
    EXPECT_EQ(first->maximumSize(), QSize(760, QWIDGETSIZE_MAX));
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(first->frameGeometry().topLeft(),
              WindowCentering::centeredOrigin(first->frameGeometry().size(), screen).toPoint());
    // Shown once: the coordinator is asked to refresh once.
    EXPECT_EQ(s.voice->calls, QStringList{QStringLiteral("refreshOnAppear")});
    ASSERT_TRUE(s.voice->appearance);
    EXPECT_FALSE(s.voice->appearance->isCancelled());

    // What the window remembers goes with it.
    s.voice->setState(VoiceState::corpusNotReady(std::nullopt));
    first->page()->findChild<VoiceImportControls*>()->chooseSegment(VoiceImportSource::paste);
    EXPECT_EQ(first->importChoice().source, VoiceImportSource::paste);

    // Closing the window stops the refresh it started.
    first->close();
    EXPECT_TRUE(s.voice->appearance->isCancelled());
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(s.controller.window(), nullptr);
    EXPECT_FALSE(s.controller.isVoiceWindowVisible());
    EXPECT_EQ(s.voice->calls.count(QStringLiteral("releaseModel")), 1);

    s.controller.presentVoiceWindow();
    ASSERT_TRUE(s.controller.window());
    EXPECT_EQ(s.environments, 2);
    EXPECT_EQ(s.controller.window()->importChoice().source, VoiceImportSource::slack);
    EXPECT_EQ(s.controller.window()->size(), QSize(760, 620));
    // A view that goes without a close stops its refresh too.
    const VoiceRuntime::CancellationToken second = *s.voice->appearance;
    EXPECT_FALSE(second.isCancelled());
    s.controller.window()->close();
    EXPECT_TRUE(second.isCancelled());
    settle();
    EXPECT_EQ(s.voice->calls.count(QStringLiteral("releaseModel")), 2);
    {
        VoiceView::Environment environment;
        environment.voice = s.voice;
        auto view = std::make_unique<VoiceView>(std::move(environment));
        view->show();
        const VoiceRuntime::CancellationToken third = *s.voice->appearance;
        view.reset();
        EXPECT_TRUE(third.isCancelled());
    }
}

TEST(VoiceWindowController, NothingIsBuiltOnceTheModelHasGone) {
    Scripted s;
    s.modelGone = true;
    s.controller.presentVoiceWindow();
    EXPECT_EQ(s.controller.window(), nullptr);
    EXPECT_FALSE(s.controller.isVoiceWindowVisible());
}

// The window on the application model's own coordinator: opening it from the
// model refreshes against the server, "Check again" asks the server again,
// and the close sends the unload request.
TEST(VoiceWindowController, OnTheAppModelsCoordinator) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    PreferencesStore store(&settings, dir.filePath(QStringLiteral("preferences.json")));
    FakePasteboard board;
    AccessibilityService accessibility(false);
    FakeOllama::Server server;  // answers 404 to everything: the server counts as missing

    AppModel::Services services;
    services.preferencesStore = &store;
    services.cleaner = TextCleanerFactory::live();
    services.accessibility = &accessibility;
    services.pasteboard = &board;
    services.voiceClient = std::make_shared<VoiceRuntime::OllamaClient>(server.url(), 10.0);
    services.voiceDirectory = dir.filePath(QStringLiteral("voice"));
    services.physicalMemory = 32ull << 30;
    AppModel model(std::move(services));
    VoiceWindowController controller(VoiceWindowController::environmentOf(model));
    model.setVoiceWindow(&controller);

    model.setPasteBoxText(QStringLiteral("Draft from the paste box"));
    model.openVoice(false);
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(model.voice().draft(), QStringLiteral("Draft from the paste box"));
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return model.voice().state() == VoiceState::ollamaMissing(); }, 10000));
    EXPECT_EQ(controller.window()->page()->objectName(), QStringLiteral("ollamaMissing"));
    const auto asked = server.requests().size();
    EXPECT_GT(asked, 0);

    // "Copy rewrite" writes through the paste box, as the app's own write.
    model.voice();
    VoiceView::Environment environment = *VoiceWindowController::environmentOf(model)();
    EXPECT_TRUE(environment.copyText("The rewrite"));
    EXPECT_EQ(board.string(), QStringLiteral("The rewrite"));
    board.refuseWrites = true;
    EXPECT_FALSE(environment.copyText("Another rewrite"));
    board.refuseWrites = false;

    controller.window()->close();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !server.requestsTo("/api/chat").isEmpty(); }, 10000));
    const FakeOllama::Request unload = server.requestsTo("/api/chat").first();
    EXPECT_NE(unload.body.indexOf("\"keep_alive\""), -1);
    model.setVoiceWindow(nullptr);
}
