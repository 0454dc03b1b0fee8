// The coordinator's creation and its setup chain against the fake model server.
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
    }
    {
        auto voice = makeCoordinator({.physicalMemory = 8ull << 30});
        runTask(voice->refresh());
        EXPECT_EQ(voice->state(), VoiceState::insufficientMemory());
        EXPECT_FALSE(voice->hasEnoughMemory());
    }
    EXPECT_TRUE(server.requests().isEmpty());  // neither asked anything
}
