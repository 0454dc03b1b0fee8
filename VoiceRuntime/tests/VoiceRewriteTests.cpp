// The rewrite session with the voice engine, against the fake model server.
#include "TestSupport.h"
#include "VoiceRuntime/VoiceRewrite.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;

namespace {

// One chunk of a chat reply as the fake server sends it: an assistant message piece with no `done`
// field. The first test streams it as a line; the second returns it as a whole JSON answer.
QByteArray chatLine(const std::string& content) {
    const std::string line = nlohmann::json{{"model", "gemma4:12b"}, {"message", {{"role", "assistant"}, {"content", content}}}}.dump();
    return QByteArray::fromStdString(line);
}

// The closing chunk: empty content, `done` true and `done_reason` "stop".
QByteArray doneLine() { return R"({"model":"gemma4:12b","message":{"content":""},"done":true,"done_reason":"stop"})"; }

// Each test gets a new fake server, so queued answers and recorded requests never carry over
// between tests.
class VoiceRewriteTest : public ::testing::Test {
protected:
    FakeOllama::Server server;
    std::shared_ptr<OllamaClient> client = std::make_shared<OllamaClient>(server.url(), 10.0);
    // Members initialise in declaration order, so the server and client exist before the session
    // takes them. The "10m" passed here is what the first test finds as `keep_alive` in the
    // request body.
    RewriteSession session{client, std::string(ModelLifecycle::modelID), "10m",
                           std::make_shared<const VoiceEngineServices>()};
};

// A draft that comes back word for word should end the session after one seed. Passing a progress
// callback makes the request streamed; two progress reports are expected.
TEST_F(VoiceRewriteTest, AFaithfulRewriteEndsAfterOneRequest) {
    const std::string draft = "We will meet Anna on Friday to go over the budget for the spring launch.";
    server.enqueue("POST", "/api/chat", Answer::lines({chatLine("We will meet Anna on Friday "),
                                                       chatLine("to go over the budget for the spring launch."),
                                                       doneLine()}));
    std::vector<RewriteProgress> reports;
    const auto result = run(session.rewrite(draft, "Writes short, plain sentences.", std::nullopt, {},
                                            [&](const RewriteProgress& p) { reports.push_back(p); }));
    EXPECT_TRUE(result.ok) << result.best.text;
    EXPECT_EQ(result.seedsRun, 1);
    EXPECT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.best.text, draft);
    EXPECT_EQ(reports.size(), 2u);
    // The first report must not announce a block pass, since the single rewrite kept the draft
    // intact.
    EXPECT_FALSE(reports.front().blockPassMayFollow);

    ASSERT_EQ(server.requests().size(), 1);
    const auto body = bodyOf(server.requests()[0]);
    EXPECT_EQ(body["model"], "gemma4:12b");
    EXPECT_EQ(body["keep_alive"], "10m");
    EXPECT_EQ(body["stream"], true);
    // The first whole rewrite carries seed 20260901; the second test shows the next seeds adding
    // one each.
    EXPECT_EQ(body["options"]["seed"], 20260901);
    EXPECT_EQ(body["messages"][0]["content"], result.systemPrompt);
    EXPECT_EQ(body["messages"][1]["content"], result.userPrompt);
    EXPECT_NE(result.systemPrompt.find("Writes short, plain sentences."), std::string::npos);
    // Every option the prompt asset gives for 15 must reach the request unchanged, except `seed`,
    // which the session sets per run.
    const nlohmann::json assetOptions = VoiceEngine::VoicePrompt::options(15);
    for (const auto& [key, value] : assetOptions.items()) {
        if (key != "seed") {
            EXPECT_EQ(body["options"][key], value) << key;
        }
    }
}

// Three whole rewrites that flatten the heading and list fail the structure check, so the session
// falls back to rewriting block by block.
TEST_F(VoiceRewriteTest, StructureLostInEveryWholeRewriteGetsABlockPass) {
    const std::string draft =
        "# Launch plan\n\nThe team ships the new build on Monday after the final review with Anna.\n\n"
        "- Update the release notes for every customer\n- Tell support about the change in pricing";
    const std::string flat = "The team ships on Monday after a review with Anna and updates the notes and support.";
    // Answered whole: without a progress callback nothing is streamed.
    for (int i = 0; i < 3; ++i) {
        server.enqueue("POST", "/api/chat", Answer::json(200, chatLine(flat)));
    }
    // The standing answer serves every chat request after the three queued ones, that is, each
    // block request.
    server.setStanding("POST", "/api/chat", Answer::json(200, chatLine("Rewritten block text for this part.")));
    const auto blocks = VoiceEngine::VoiceStructure::blocks(draft);
    // Four blocks: the heading, the paragraph and the two list items.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(RewriteSession::blockPassPossible(VoiceEngineServices{}, draft));

    const auto result = run(session.rewrite(draft, "profile"));
    EXPECT_EQ(result.seedsRun, 3);
    ASSERT_EQ(result.candidates.size(), 4u);
    const auto& blockCandidate = result.candidates[3];
    EXPECT_EQ(blockCandidate.pass, RewritePass::blocks);
    EXPECT_EQ(blockCandidate.seed, 20260901);
    // The short heading is kept; the paragraph and the two items are sent.
    EXPECT_EQ(server.requests().size(), 3 + 3);
    EXPECT_TRUE(blockCandidate.check.structureOK);
    // The block candidate starts with the heading unchanged.
    EXPECT_EQ(blockCandidate.text.rfind("# Launch plan\n\n", 0), 0u);
    // The three rewritten blocks are joined with blank lines.
    EXPECT_EQ(blockCandidate.raw, "Rewritten block text for this part.\n\nRewritten block text for this part.\n\n"
                                  "Rewritten block text for this part.");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(result.candidates[static_cast<std::size_t>(i)].check.structureOK);
    }
    // Whole rewrites take consecutive seeds; each of the three block requests reuses the first
    // seed. Six requests in all.
    const std::int64_t seeds[] = {20260901, 20260902, 20260903, 20260901, 20260901, 20260901};
    for (qsizetype i = 0; i < server.requests().size(); ++i) {
        // No progress callback is passed, so every request asks for an unstreamed reply.
        EXPECT_EQ(bodyOf(server.requests()[i])["stream"], false);
        EXPECT_EQ(bodyOf(server.requests()[i])["options"]["seed"], seeds[i]);
    }
}

}  // namespace
