// The coordinator's creation, its setup chain and the profile it keeps in step
// with the corpus, against the fake model server and a temporary voice folder.
#include "Voice/VoiceFixture.h"

using namespace Parvelle;
using namespace ParvelleTest;
using Case = VoiceState::Case;

namespace {
class VoiceSetupTest : public VoiceFixture {};
}  // namespace

TEST_F(VoiceSetupTest, ANewCoordinatorHasTouchedNothing) {
    auto voice = makeCoordinator();
    EXPECT_EQ(voice->state(), VoiceState::checkingOllama());
    EXPECT_TRUE(voice->draft().isEmpty());
    EXPECT_EQ(voice->meta(), std::nullopt);
    EXPECT_EQ(voice->profileStamp(), std::nullopt);
    EXPECT_EQ(voice->modelState(), std::nullopt);
    EXPECT_EQ(voice->lastRewrite(), std::nullopt);
    EXPECT_EQ(voice->seeds(), VoiceCoordinator::RewriteSession::defaultSeeds);
    EXPECT_EQ(voice->seedsPerRun(), 3);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(voiceDir));
}

TEST_F(VoiceSetupTest, SetupStatesFromTheServer) {
    {
        auto voice = makeCoordinator();
        server.stopListening();
        runTask(voice->refresh());
        EXPECT_EQ(voice->state(), VoiceState::ollamaMissing());
        EXPECT_EQ(voice->modelState(), VoiceRuntime::VoiceModelState::ollamaMissing);
        EXPECT_TRUE(voice->needsWindow());
    }
    {
        auto voice = makeCoordinator({.physicalMemory = 8ull << 30});
        runTask(voice->refresh());
        EXPECT_EQ(voice->state(), VoiceState::insufficientMemory());
        EXPECT_FALSE(voice->hasEnoughMemory());
        // Exactly 16 GiB is enough.
        EXPECT_TRUE(makeCoordinator({.physicalMemory = 16ull << 30})->hasEnoughMemory());
    }
    EXPECT_TRUE(server.requests().isEmpty());  // neither asked anything
}

TEST_F(VoiceSetupTest, TheChainFromCheckingToReadyThroughAnImport) {
    serveModel(false);
    auto voice = makeCoordinator();
    StateLog log(*voice);
    runTask(voice->refresh());
    EXPECT_EQ(voice->state(), VoiceState::modelMissing());
    serveModel(true);
    runTask(voice->refresh());
    EXPECT_EQ(voice->state(), VoiceState::corpusNotReady(std::nullopt));  // no summary at all

    runTask(voice->importMessages(textFileOf(60), VoiceEngine::VoiceImportFormat::text));
    // A new coordinator is checking already: the first check changes nothing visible.
    EXPECT_EQ(log.cases(), (std::vector<Case>{Case::modelMissing, Case::checkingOllama,
                                              Case::corpusNotReady, Case::importing, Case::importing,
                                              Case::buildingProfile, Case::ready}));
    EXPECT_EQ(log.states[3], VoiceState::importing(0));
    EXPECT_EQ(log.states[4], VoiceState::importing(1));
    ASSERT_TRUE(voice->meta());
    EXPECT_EQ(voice->meta()->messages, 60);
    EXPECT_TRUE(voice->isCorpusReady());
    EXPECT_TRUE(voice->hasCorpus());
    // The profile and its stamp, for the corpus as stored and the chosen pronoun.
    ASSERT_TRUE(voice->profileStamp());
    EXPECT_EQ(voice->profileStamp()->corpusSHA256, VoiceProfileStore::fingerprint(voiceFile("corpus.jsonl")));
    EXPECT_EQ(voice->profileStamp()->pronoun, "they");
    EXPECT_FALSE(readVoiceFile("profile.txt").isEmpty());
    EXPECT_TRUE(readVoiceFile("profile.meta.json").startsWith("{\n  \"builtAt\" : \"2026-03-14T09:26:53Z\""));
    EXPECT_TRUE(strayEntries().isEmpty()) << strayEntries().join(", ").toStdString();

    // Checking again with nothing changed keeps the profile; a new pronoun rebuilds it.
    const QByteArray profile = readVoiceFile("profile.txt");
    StateLog again(*voice);
    runTask(voice->refresh());
    EXPECT_EQ(again.cases(), (std::vector<Case>{Case::checkingOllama, Case::ready}));
    pronoun = VoicePronoun::she;
    runTask(voice->ensureProfile());
    EXPECT_EQ(again.cases().back(), Case::ready);
    EXPECT_EQ(again.cases()[again.cases().size() - 2], Case::buildingProfile);
    EXPECT_EQ(voice->profileStamp()->pronoun, "she");
    EXPECT_NE(readVoiceFile("profile.txt"), profile);
}

TEST_F(VoiceSetupTest, CorpusStatesAndTheProfileCheck) {
    serveModel();
    {
        // A summary below its thresholds.
        storeCorpus(10);
        auto voice = makeCoordinator();
        runTask(voice->refresh());
        ASSERT_TRUE(voice->state().asCorpusNotReady());
        ASSERT_TRUE(voice->state().asCorpusNotReady()->meta);
        EXPECT_EQ(voice->state().asCorpusNotReady()->meta->messages, 10);
        EXPECT_FALSE(voice->isCorpusReady());
        EXPECT_TRUE(voice->hasCorpus());
    }
    {
        // A ready summary whose corpus file is gone: no build, no profile written.
        storeCorpus(60);
        QFile::remove(voiceFile("corpus.jsonl"));
        auto voice = makeCoordinator();
        StateLog log(*voice);
        runTask(voice->refresh());
        EXPECT_EQ(log.cases(), (std::vector<Case>{Case::corpusNotReady}));
        EXPECT_TRUE(voice->state().asCorpusNotReady()->meta);
        runTask(voice->rebuildProfile());
        EXPECT_TRUE(voice->state().is(Case::corpusNotReady));
        EXPECT_FALSE(QFile::exists(voiceFile("profile.txt")));
    }
    {
        // A stamp that is not JSON reads as none: the profile is built again.
        storeCorpus(60);
        writeFile(QStringLiteral("share/Parvelle/voice/profile.txt"), "old profile\n");
        writeFile(QStringLiteral("share/Parvelle/voice/profile.meta.json"), "not json {");
        auto voice = makeCoordinator();
        runTask(voice->refresh());
        EXPECT_EQ(voice->state(), VoiceState::ready());
        ASSERT_TRUE(voice->profileStamp());
        EXPECT_NE(readVoiceFile("profile.txt"), QByteArray("old profile\n"));
    }
}

TEST_F(VoiceSetupTest, AppearanceAndTheImportPage) {
    serveModel();
    storeCorpus(60);
    auto voice = makeCoordinator();
    voice->showImportPanel(true);
    EXPECT_TRUE(voice->state().is(Case::corpusNotReady));
    EXPECT_TRUE(voice->meta());
    runTask(voice->refreshOnAppear({}));  // the first appearance keeps the import page
    EXPECT_TRUE(voice->state().is(Case::corpusNotReady));
    EXPECT_TRUE(server.requests().isEmpty());
    runTask(voice->refreshOnAppear({}));  // the next one checks
    EXPECT_EQ(voice->state(), VoiceState::ready());

    // Work on show is not interrupted: an import held on its worker stays importing.
    Barrier barrier;
    workerHook = [&](VoiceCoordinator::Job) { barrier.arrive(); };
    auto importing = voice->importMessages(textFileOf(3), VoiceEngine::VoiceImportFormat::text);
    ASSERT_TRUE(barrier.waitForArrival());
    const auto asked = server.requests().size();
    runTask(voice->refreshOnAppear({}));
    EXPECT_EQ(voice->state(), VoiceState::importing(0));
    EXPECT_EQ(server.requests().size(), asked);
    barrier.open();
    runTask(std::move(importing));
    EXPECT_TRUE(voice->state().is(Case::ready));

    // A failure or an empty clipboard is.
    runTask(voice->rewriteClipboard());  // empty clipboard
    EXPECT_EQ(voice->state(), VoiceState::clipboardEmpty());
    const auto requests = server.requests().size();
    runTask(voice->refreshOnAppear({}));
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_GT(server.requests().size(), requests);
}

// The window's refresh stops when the window goes: the server is asked no
// more, and the state goes back to what it was (nothing was found out).
TEST_F(VoiceSetupTest, AnAppearanceRefreshStopsWithItsWindow) {
    serveModel();
    storeCorpus(60);
    auto voice = makeCoordinator();
    voice->showImportPanel(false);
    const VoiceState before = voice->state();
    server.setStanding("GET", "/", FakeOllama::Answer::hang());
    const VoiceRuntime::CancellationToken appearance;
    auto refreshing = voice->refreshOnAppear(appearance);
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() > 0; }, 5000));
    EXPECT_EQ(voice->state(), VoiceState::checkingOllama());
    appearance.cancel();
    runTask(std::move(refreshing));
    EXPECT_EQ(voice->state(), before);
    EXPECT_EQ(voice->modelState(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 5000));
}

TEST_F(VoiceSetupTest, RebuildKeepsAResultOnShow) {
    serveModel();
    storeCorpus(60);
    const std::string draft = "We will meet Anna on Friday to go over the budget for the spring launch.";
    server.enqueue("POST", "/api/chat", streamedReply(draft));
    pasteboard.simulateCopyText(QString::fromStdString(draft));
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    runTask(voice->rewriteClipboard());
    ASSERT_TRUE(voice->state().is(Case::result));
    const VoiceState shown = voice->state();
    QFile::remove(voiceFile("profile.txt"));
    StateLog log(*voice);
    runTask(voice->rebuildProfile());
    EXPECT_EQ(log.cases(), (std::vector<Case>{Case::buildingProfile, Case::ready, Case::result}));
    EXPECT_EQ(voice->state(), shown);
    EXPECT_TRUE(QFile::exists(voiceFile("profile.txt")));
    // From ready it ends in ready.
    voice->backToDraft();
    runTask(voice->rebuildProfile());
    EXPECT_EQ(voice->state(), VoiceState::ready());
}

TEST_F(VoiceSetupTest, EqualWritesEmitNothing) {
    serveModel();
    storeCorpus(60);
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    // The stamp as read back carries whole seconds; the one the build answered more.
    voice->reloadCorpus();
    int state = 0, meta = 0, stamp = 0, draft = 0;
    QObject::connect(voice.get(), &VoiceCoordinator::stateChanged, [&] { ++state; });
    QObject::connect(voice.get(), &VoiceCoordinator::metaChanged, [&] { ++meta; });
    QObject::connect(voice.get(), &VoiceCoordinator::profileStampChanged, [&] { ++stamp; });
    QObject::connect(voice.get(), &VoiceCoordinator::draftChanged, [&] { ++draft; });
    voice->reloadCorpus();
    voice->setDraft(QStringLiteral("caf\u00E9"));
    voice->setDraft(QStringLiteral("cafe\u0301"));  // canonically the same
    voice->backToDraft();                          // not in result: nothing
    runTask(voice->ensureProfile());               // fresh profile, already ready
    EXPECT_EQ(state, 0);
    EXPECT_EQ(meta, 0);
    EXPECT_EQ(stamp, 0);
    EXPECT_EQ(draft, 1);
    EXPECT_TRUE(voice->canRewrite());
    voice->setDraft(QStringLiteral(" \t\n\u3000"));
    EXPECT_FALSE(voice->canRewrite());
}
