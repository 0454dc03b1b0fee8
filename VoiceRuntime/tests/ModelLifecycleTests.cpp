/*
 * Checks ModelLifecycle against a FakeOllama::Server on a client shared by each test. The tests
 * cover the memory floor that blocks state and pull but not unload, and how the root and /api/tags
 * answers map to a VoiceModelState. They also cover pull reporting and errors, the sum of
 * per-layer progress into one forward-only download, model name matching, and reading MemTotal
 * from meminfo text.
 */
#include "TestSupport.h"
#include "VoiceRuntime/ModelLifecycle.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;

namespace {

// The lowest memory figure the lifecycle accepts: one byte less is reported as insufficient, and
// the meminfo test rounds MemTotal up to this same value.
constexpr std::uint64_t floorBytes = 17'179'869'184ull;

class ModelLifecycleTest : public ::testing::Test {
protected:
    FakeOllama::Server server;
    // The timeout argument is in seconds, as the client tests show.
    std::shared_ptr<OllamaClient> client = std::make_shared<OllamaClient>(server.url(), 10.0);

    // Memory is passed in rather than measured, so each test chooses which side of the floor it is
    // on.
    ModelLifecycle lifecycle(std::uint64_t memory = floorBytes) { return ModelLifecycle(client, memory); }
};

TEST_F(ModelLifecycleTest, BelowTheMemoryFloorNothingIsAsked) {
    const auto small = lifecycle(floorBytes - 1);
    EXPECT_FALSE(small.hasEnoughMemory());
    // Below the floor, state() answers without contacting the server, as the empty request log
    // below confirms.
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
    // Reachability comes from GET /, where any status below 500 counts, even 404. Readiness comes
    // from the tag list, where a match may be the exact name, the model field, or a tag-less base
    // name. A tag list that fails or is not JSON means ollamaMissing. A list without the model, or
    // an empty list, means modelMissing.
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
        // Standing answers replace the previous case's answers on each pass, and a fresh lifecycle
        // is built each time.
        server.setStanding("GET", "/", c.root);
        server.setStanding("GET", "/api/tags", c.tags);
        EXPECT_EQ(run(lifecycle().state()), c.expected) << c.name;
    }
}

TEST_F(ModelLifecycleTest, NoServerIsOllamaMissing) {
    // With nothing listening the connection is refused, and state() reports ollamaMissing instead
    // of throwing.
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
    // A line carrying "error" fails the pull with its text as a malformedResponse. nullptr is
    // accepted as the progress callback.
    EXPECT_EQ(errorOf(lifecycle().pull(nullptr)), OllamaError::malformedResponse("manifest unknown"));

    server.stopListening();
    EXPECT_EQ(errorOf(lifecycle().unload()), OllamaError::unreachable());
}

// The server reports each layer on its own; the download's progress is the sum
// over the layers seen so far, and its fraction never goes back: not when a
// new layer starts, not on a line without counts, not when a layer restarts.
TEST_F(ModelLifecycleTest, PullProgressIsTheWholeDownloadsAndOnlyMovesForward) {
    // Layer totals add up as each new digest is seen: aa gives 8150000000, bb adds 4200000 for
    // 8154200000, and cc adds 12000 for 8154212000. When bb restarts at 100, the completed count
    // does not drop.
    server.enqueue("POST", "/api/pull",
                   Answer::lines({
                       R"({"status":"pulling manifest"})",
                       R"({"status":"pulling aa","digest":"sha256:aa","total":8150000000,"completed":1000000000})",
                       R"({"status":"pulling aa","digest":"sha256:aa","total":8150000000,"completed":5500000000})",
                       R"({"status":"pulling aa","digest":"sha256:aa","total":8150000000,"completed":8150000000})",
                       R"({"status":"pulling bb","digest":"sha256:bb","total":4200000,"completed":0})",
                       R"({"status":"pulling bb","digest":"sha256:bb","total":4200000,"completed":211000})",
                       R"({"status":"pulling cc","digest":"sha256:cc","total":12000,"completed":12000})",
                       R"({"status":"pulling bb","digest":"sha256:bb","total":4200000,"completed":100})",
                       R"({"status":"pulling bb","digest":"sha256:bb","total":4200000,"completed":4200000})",
                       R"({"status":"verifying sha256 digest"})",
                       R"({"status":"writing manifest"})",
                       R"({"status":"success"})",
                   }));
    std::vector<OllamaPullProgress> seen;
    run(lifecycle().pull([&](const OllamaPullProgress& p) { seen.push_back(p); }));
    // There is one report per line, including the lines that carry no counts.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen[0], (OllamaPullProgress{"pulling manifest", 0, 0}));
    EXPECT_EQ(seen[2], (OllamaPullProgress{"pulling aa", 5'500'000'000, 8'150'000'000}));
    EXPECT_EQ(seen[5].total, 8'154'200'000);  // the second layer adds to the total
    // On success, completed is raised to the total, so the fraction ends at 1.
    EXPECT_EQ(seen.back(), (OllamaPullProgress{"success", 8'154'212'000, 8'154'212'000}));
    double before = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Reports from the lifecycle carry no digest, even though the lines had one.
        EXPECT_TRUE(seen[i].digest.empty());
        EXPECT_LE(seen[i].completed, seen[i].total) << i;
        EXPECT_GE(seen[i].fraction(), before) << i << ": " << seen[i].completed << " of " << seen[i].total;
        before = seen[i].fraction();
    }
}

// A tag-less name matches the base of the wanted name. A different tag ("latest") or a different
// case does not.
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
    // ":::" has no non-empty piece, yet it still matches itself exactly.
    EXPECT_TRUE(ModelLifecycle::contains({named(":::")}, ":::"));
}

TEST(ModelLifecycleMemory, MeminfoRoundsUpToWholeGiB) {
    // MemTotal is in kB and is rounded up to a whole GiB: 16318024 kB rounds up to 16777216 kB,
    // which equals floorBytes. Other lines and their order do not matter.
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal:       16318024 kB\nMemFree: 1 kB\n"), floorBytes);
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemFree: 1 kB\nMemTotal: 16777216 kB\n"), floorBytes);
    // One kB over a whole GiB rounds up to the next GiB.
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal: 16777217 kB"), floorBytes + (1ull << 30));
    // A value that is not a number, or text with no MemTotal at all, gives 0.
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo("MemTotal: lots"), 0u);
    EXPECT_EQ(ModelLifecycle::physicalMemoryFromMeminfo(""), 0u);
    // Reads the real machine's memory, so the test asserts only that the value is positive.
    EXPECT_GT(ModelLifecycle::systemPhysicalMemory(), 0u);
}

}  // namespace
