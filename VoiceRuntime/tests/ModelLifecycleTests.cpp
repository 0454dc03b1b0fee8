#include "TestSupport.h"
#include "VoiceRuntime/ModelLifecycle.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;

namespace {

constexpr std::uint64_t floorBytes = 17'179'869'184ull;

class ModelLifecycleTest : public ::testing::Test {
protected:
    FakeOllama::Server server;
    std::shared_ptr<OllamaClient> client = std::make_shared<OllamaClient>(server.url(), 10.0);

    ModelLifecycle lifecycle(std::uint64_t memory = floorBytes) { return ModelLifecycle(client, memory); }
};

TEST_F(ModelLifecycleTest, BelowTheMemoryFloorNothingIsAsked) {
    const auto small = lifecycle(floorBytes - 1);
    EXPECT_FALSE(small.hasEnoughMemory());
    EXPECT_EQ(run(small.state()), VoiceModelState::insufficientMemory);
    bool refused = false;
    try {
        run(small.pull([](const OllamaPullProgress&) {}));
    } catch (const VoiceModelError& error) {
        refused = error.kind() == VoiceModelError::Kind::insufficientMemory;
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(server.requests().isEmpty());

    // Unloading needs no memory check.
    server.enqueue("POST", "/api/chat", Answer::json(200, "{}"));
    run(small.unload());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(bodyOf(server.requests()[0])["model"], "gemma4:12b");
    EXPECT_EQ(bodyOf(server.requests()[0])["keep_alive"], 0);
}

TEST_F(ModelLifecycleTest, StatesFromTheServer) {
    struct Case {
        const char* name;
        Answer root;
        Answer tags;
        VoiceModelState expected;
    };
    const std::vector<Case> cases = {
        {"exact name", Answer::text(200, "Ollama is running"), Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"),
         VoiceModelState::ready},
        {"root 404 still lists", Answer::text(404, ""), Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"),
         VoiceModelState::ready},
        {"model field", Answer::text(200, ""),
         Answer::json(200, R"({"models":[{"name":"mine","model":"gemma4:12b"}]})"), VoiceModelState::ready},
        {"tag-less", Answer::text(200, ""), Answer::json(200, R"({"models":[{"name":"gemma4"}]})"),
         VoiceModelState::ready},
        {"other tag", Answer::text(200, ""), Answer::json(200, R"({"models":[{"name":"gemma4:27b"}]})"),
         VoiceModelState::modelMissing},
        {"empty list", Answer::text(200, ""), Answer::json(200, R"({"models":[]})"), VoiceModelState::modelMissing},
        {"tags 500", Answer::text(200, ""), Answer::json(500, "{}"), VoiceModelState::ollamaMissing},
        {"tags not json", Answer::text(200, ""), Answer::text(200, "<html>"), VoiceModelState::ollamaMissing},
        {"root 503", Answer::text(503, ""), Answer::json(200, R"({"models":[{"name":"gemma4:12b"}]})"),
         VoiceModelState::ollamaMissing},
    };
    for (const auto& c : cases) {
        server.setStanding("GET", "/", c.root);
        server.setStanding("GET", "/api/tags", c.tags);
        EXPECT_EQ(run(lifecycle().state()), c.expected) << c.name;
    }
}

TEST_F(ModelLifecycleTest, NoServerIsOllamaMissing) {
    server.stopListening();
    EXPECT_EQ(run(lifecycle().state()), VoiceModelState::ollamaMissing);
}

TEST_F(ModelLifecycleTest, PullPassesProgressAndErrors) {
    server.enqueue("POST", "/api/pull", Answer::lines({R"({"status":"pulling","completed":5,"total":10})"}));
    std::vector<OllamaPullProgress> seen;
    run(lifecycle().pull([&](const OllamaPullProgress& p) { seen.push_back(p); }));
    EXPECT_EQ(seen, (std::vector<OllamaPullProgress>{{"pulling", 5, 10}}));
    EXPECT_EQ(bodyOf(server.requests().back())["name"], "gemma4:12b");

    server.enqueue("POST", "/api/pull", Answer::lines({R"({"error":"manifest unknown"})"}));
    EXPECT_EQ(errorOf(lifecycle().pull(nullptr)), OllamaError::malformedResponse("manifest unknown"));

    server.stopListening();
    EXPECT_EQ(errorOf(lifecycle().unload()), OllamaError::unreachable());
}

TEST(ModelLifecycleContains, NameMatching) {
    auto named = [](std::string name, std::optional<std::string> model = std::nullopt) {
        OllamaModel m;
        m.name = std::move(name);
        m.model = std::move(model);
        return m;
    };
    EXPECT_TRUE(ModelLifecycle::contains({named("gemma4:12b")}, "gemma4:12b"));
    EXPECT_TRUE(ModelLifecycle::contains({named("x", "gemma4:12b")}, "gemma4:12b"));
    EXPECT_TRUE(ModelLifecycle::contains({named("x", "gemma4")}, "gemma4:12b"));
    EXPECT_FALSE(ModelLifecycle::contains({named("gemma4:latest"), named("Gemma4:12b")}, "gemma4:12b"));
    EXPECT_FALSE(ModelLifecycle::contains({}, "gemma4:12b"));
    // The base is the first non-empty piece between colons.
    EXPECT_TRUE(ModelLifecycle::contains({named("tag")}, "::tag:1"));
    EXPECT_TRUE(ModelLifecycle::contains({named(":::")}, ":::"));
}

TEST(ModelLifecycleMemory, MeminfoRoundsUpToWholeGiB) {
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal:       16318024 kB\nMemFree: 1 kB\n"), floorBytes);
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemFree: 1 kB\nMemTotal: 16777216 kB\n"), floorBytes);
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal: 16777217 kB"), floorBytes + (1ull << 30));
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal: lots"), 0u);
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo(""), 0u);
    EXPECT_GT(ModelLifecycle::systemPhysicalMemory(), 0u);
}

}  // namespace
