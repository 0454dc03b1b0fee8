#include <deque>

#include <QTimer>

#include "TestSupport.h"
#include "VoiceRuntime/RewriteSession.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;

namespace {

// A small stand-in for the voice engine with rules that make each outcome
// easy to arrange: blocks are separated by blank lines, a block starting with
// "#" is a heading, a word is a run with an ASCII letter, a rewrite passes
// when it holds "PASS" and keeps the structure when it has as many blocks as
// the draft.
struct FakeEngine {
    // Has no data; the only thing that matters about it is that loadAsset can throw instead of
    // returning one.
    struct Asset {
        bool operator==(const Asset&) const = default;
    };
    struct Block {
        std::string text;
        bool heading = false;
        bool operator==(const Block&) const = default;
    };
    // ok needs both the structure kept and "PASS" present; misses is what pickBest ranks, lower
    // being better.
    struct Check {
        bool ok = false;
        bool structureOK = false;
        int misses = 0;
        bool operator==(const Check&) const = default;
    };

    // When set, loadAsset throws, so a test can check that preparation fails before any request is
    // sent.
    bool failAsset = false;

    Asset loadAsset() const {
        if (failAsset) {
            throw std::runtime_error("asset unreadable");
        }
        return {};
    }
    // Fixed spans and facts, so tests can check that the result passes them through unchanged.
    std::vector<std::string> spans(const std::string&) const { return {"Acme"}; }
    std::vector<std::string> facts(const std::string&) const { return {"$5"}; }
    std::string systemPrompt(const std::string& profile, const Asset&) const { return "SYSTEM " + profile; }
    std::string userPrompt(const std::string& draft, const std::vector<std::string>&, const std::vector<std::string>&,
                           const Asset&) const {
        return "USER " + draft;
    }
    std::string blockPrompt(const std::string& block, const std::vector<std::string>&, const std::vector<std::string>&,
                            const Asset&) const {
        return "BLOCK " + block;
    }
    // Two predicted tokens per draft word: "draft text here" has 3 words, so num_predict is 6.
    nlohmann::json options(std::int64_t words, const Asset&) const { return {{"num_predict", words * 2}}; }
    std::int64_t words(const std::string& text) const {
        std::int64_t n = 0;
        bool inWord = false;
        for (char c : text) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter && !inWord) {
                ++n;
            }
            // A word starts at a letter and then runs on through digits and punctuation until a
            // space or newline. So "a1b" is one word, while "2024" and "$5" are none.
            inWord = letter || (inWord && c != ' ' && c != '\n');
        }
        return n;
    }
    std::vector<Block> blocks(const std::string& draft) const {
        std::vector<Block> out;
        std::size_t start = 0;
        // Using <= lets a draft ending in a blank line reach its end, where the empty remainder is
        // dropped; an empty draft yields no blocks.
        while (start <= draft.size()) {
            auto end = draft.find("\n\n", start);
            std::string text = draft.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Empty pieces, as from three or more newlines in a row, are skipped so they never
            // count as blocks.
            if (!text.empty()) {
                out.push_back({text, text.front() == '#'});
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 2;
        }
        return out;
    }
    // Two or more blocks, or a lone heading, count as structure; a single plain paragraph does
    // not.
    bool isStructured(const std::string& draft) const {
        const auto b = blocks(draft);
        return b.size() >= 2 || (b.size() == 1 && b[0].heading);
    }
    const std::string& blockText(const Block& block) const { return block.text; }
    bool isHeading(const Block& block) const { return block.heading; }
    // Only the counts are compared; the texts are joined with blank lines in order, and the
    // blocks' own text is not used.
    std::optional<std::string> assemble(const std::vector<Block>& blocks, const std::vector<std::string>& texts) const {
        if (blocks.size() != texts.size()) {
            return std::nullopt;
        }
        std::string out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            out += (i ? "\n\n" : "") + texts[i];
        }
        return out;
    }
    // Trims spaces only, not newlines; a reply of nothing but spaces becomes empty.
    std::string cleanReply(const std::string& raw) const {
        auto first = raw.find_first_not_of(' ');
        auto last = raw.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : raw.substr(first, last - first + 1);
    }
    Check check(const std::string& draft, const std::string& text, const std::vector<std::string>&,
                const std::vector<std::string>&) const {
        Check c;
        c.structureOK = blocks(draft).size() == blocks(text).size();
        c.ok = c.structureOK && text.find("PASS") != std::string::npos;
        // One miss each for a lost structure, a missing "PASS" and any "far". Against a one-block
        // draft, "two far" scores 2 while "one" scores 1.
        c.misses = (c.structureOK ? 0 : 1) + (text.find("PASS") != std::string::npos ? 0 : 1) +
                   (text.find("far") != std::string::npos ? 1 : 0);
        return c;
    }
    bool passed(const Check& check) const { return check.ok; }
    bool keptStructure(const Check& check) const { return check.structureOK; }
    // Returns the index with the fewest misses; the strict less-than keeps the earliest on a tie,
    // and an empty list gives nullopt.
    std::optional<std::size_t> pickBest(const std::string& draft, const std::vector<std::string>& texts,
                                        const std::vector<std::string>& facts,
                                        const std::vector<std::string>& spans) const {
        std::optional<std::size_t> best;
        int fewest = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int misses = check(draft, texts[i], facts, spans).misses;
            if (!best || misses < fewest) {
                best = i;
                fewest = misses;
            }
        }
        return best;
    }
};

using Session = BasicRewriteSession<FakeEngine>;

// Answers chats from a script, in order, and records every request.
class ScriptedClient final : public OllamaChatting {
public:
    // One scripted answer: tokens are joined into the reply and failure is thrown, after the
    // tokens when streamed. done and doneCount set how many done events a stream ends with.
    struct Reply {
        std::vector<std::string> tokens;
        bool done = true;
        int doneCount = 1;
        std::optional<OllamaError> failure;
    };
    std::deque<Reply> script;
    std::vector<ChatRequest> requests;
    std::vector<bool> streamed;

    // Non-streamed path: records the request, then throws the scripted failure or returns all
    // tokens joined as one reply.
    QCoro::Task<OllamaChatReply> chat(ChatRequest request, CancellationToken) override {
        requests.push_back(request);
        streamed.push_back(false);
        Reply next = take();
        if (next.failure) {
            throw *next.failure;
        }
        OllamaChatReply reply;
        for (const auto& t : next.tokens) {
            reply.content += t;
        }
        co_return reply;
    }

    // The request is recorded and the reply taken at call time, before the caller reads anything,
    // so a request counts even if the stream is never read.
    QCoro::AsyncGenerator<OllamaChatEvent> chatStream(ChatRequest request, CancellationToken) override {
        requests.push_back(request);
        streamed.push_back(true);
        return produce(take());
    }

private:
    Reply take() {
        if (script.empty()) {
            // An empty script fails the test but still returns a default reply (no tokens, one
            // done event), so the session keeps running.
            ADD_FAILURE() << "more requests than scripted replies";
            return Reply{};
        }
        Reply next = script.front();
        script.pop_front();
        return next;
    }
    // Takes the reply by value because the generator runs after chatStream has returned.
    static QCoro::AsyncGenerator<OllamaChatEvent> produce(Reply reply) {
        std::string content;
        for (const auto& t : reply.tokens) {
            content += t;
            OllamaChatEvent event = OllamaChatEvent::token(t);
            co_yield std::move(event);
        }
        if (reply.failure) {
            throw *reply.failure;
        }
        // Skipped entirely when done is false; each later done event adds " PASS", so a test can
        // tell which one the session kept.
        for (int i = 0; reply.done && i < reply.doneCount; ++i) {
            OllamaChatReply whole;
            whole.content = content + (i > 0 ? " PASS" : "");
            OllamaChatEvent event = OllamaChatEvent::done(whole);
            co_yield std::move(event);
        }
    }
};

class RewriteSessionTest : public ::testing::Test {
protected:
    // Declared before session, so both pointers are built by the time the session's initializer
    // below reads them.
    std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    Session session{client, "gemma4:12b", "10m", engine};

    // Replaces any replies left over from earlier in the same test.
    void script(std::initializer_list<ScriptedClient::Reply> replies) { client->script.assign(replies); }
};

TEST_F(RewriteSessionTest, DefaultSeedsInOrderWhenNothingPasses) {
    // Against the one-block draft, "one" and "three" miss once (no PASS) and "two far" misses
    // twice, so nothing passes and all three seeds run.
    script({{{"one"}}, {{"two far"}}, {{"three"}}});
    const auto result = run(session.rewrite("draft text here", "profile"));
    ASSERT_EQ(client->requests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(client->requests[i].seed, Session::defaultSeeds[i]);
        EXPECT_EQ(client->requests[i].model, "gemma4:12b");
        EXPECT_EQ(client->requests[i].keepAlive, "10m");
        EXPECT_EQ(client->requests[i].system, "SYSTEM profile");
        EXPECT_EQ(client->requests[i].user, "USER draft text here");
        EXPECT_EQ(client->requests[i].options, (nlohmann::json{{"num_predict", 6}}));
        EXPECT_FALSE(client->streamed[i]);
    }
    EXPECT_EQ(Session::defaultSeeds, (std::vector<std::int64_t>{20260901, 20260902, 20260903}));
    EXPECT_EQ(result.seedsRun, 3);
    EXPECT_EQ(result.candidates.size(), 3u);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.best.text, "one");  // fewest misses, earliest on a tie
    EXPECT_EQ(result.facts, (std::vector<std::string>{"$5"}));
    EXPECT_EQ(result.spans, (std::vector<std::string>{"Acme"}));
    EXPECT_EQ(result.userPrompt, "USER draft text here");
}

TEST_F(RewriteSessionTest, StopsAtTheFirstPassingRewrite) {
    // The two tokens join to "fine PASS ", which cleanReply trims to "fine PASS". It keeps the
    // single block and holds PASS, so seeds 8 and 9 are never tried.
    script({{{"fine ", "PASS "}}});
    std::vector<std::pair<std::int64_t, std::int64_t>> seeds;
    const auto result = run(session.rewrite("a draft", "p", std::vector<std::int64_t>{7, 8, 9},
                                            [&](std::int64_t i, std::int64_t s) { seeds.emplace_back(i, s); }));
    EXPECT_EQ(client->requests.size(), 1u);
    // The seed callback gets the zero-based index and the seed value, once for each seed started.
    EXPECT_EQ(seeds, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 7}}));
    EXPECT_EQ(result.seedsRun, 1);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.best, (Session::Candidate{7, RewritePass::whole, "fine PASS ", "fine PASS", {true, true, 0}}));
}

TEST_F(RewriteSessionTest, EmptySeedListAsksNothing) {
    EXPECT_THROW(run(session.rewrite("draft", "p", std::vector<std::int64_t>{})), VoiceModelError);
    EXPECT_TRUE(client->requests.empty());
}

// The asset is loaded before any chat, so its exception surfaces unchanged and the one scripted
// reply goes unused.
TEST_F(RewriteSessionTest, PreparationErrorsComeBeforeAnyRequest) {
    engine->failAsset = true;
    script({{{"x"}}});
    EXPECT_THROW(run(session.rewrite("draft", "p")), std::runtime_error);
    EXPECT_TRUE(client->requests.empty());
}

TEST_F(RewriteSessionTest, StreamedProgressAndFractions) {
    // Passing a progress callback switches to streaming. A report arrives per token and none for
    // the done event, hence three reports over two seeds.
    script({{{"Hello ", "there"}}, {{"PASS"}}});
    std::vector<RewriteProgress> reports;
    const auto result = run(session.rewrite("one two three four", "p", std::vector<std::int64_t>{1, 2}, {},
                                            [&](const RewriteProgress& p) { reports.push_back(p); }));
    EXPECT_TRUE(client->streamed[0]);
    ASSERT_EQ(reports.size(), 3u);
    // The fourth and fifth fields count words written so far against the draft's 4 words, so
    // "Hello " is 1 of 4.
    EXPECT_EQ(reports[0], (RewriteProgress{0, 2, 1, 1, 4, "Hello ", RewritePass::whole, false}));
    EXPECT_EQ(reports[1], (RewriteProgress{0, 2, 1, 2, 4, "Hello there", RewritePass::whole, false}));
    // 2 of 4 words within the first of two seeds: (0 + 0.5) / 2 = 0.25.
    EXPECT_DOUBLE_EQ(reports[1].fraction(), 0.25);
    EXPECT_EQ(reports[2].seedIndex, 1);
    EXPECT_EQ(result.seedsRun, 2);
    EXPECT_TRUE(result.ok);
}

TEST_F(RewriteSessionTest, StreamWithoutDoneHasNoCandidatesAndTwoDonesKeepTheLast) {
    ScriptedClient::Reply noDone{{"tok"}};
    noDone.done = false;
    // Only one reply is queued, so the throw must come as soon as the first stream ends without a
    // done event, before another seed asks for more.
    script({noDone});
    EXPECT_THROW(run(session.rewrite("draft", "p", std::nullopt, {}, [](const RewriteProgress&) {})),
                 VoiceModelError);

    ScriptedClient::Reply twice{{"tok"}};
    twice.doneCount = 2;  // the second done carries "tok PASS"
    script({twice});
    const auto result = run(session.rewrite("draft", "p", std::nullopt, {}, [](const RewriteProgress&) {}));
    EXPECT_EQ(result.best.raw, "tok PASS");
    EXPECT_TRUE(result.ok);
}

TEST_F(RewriteSessionTest, ClientErrorsEndTheRewrite) {
    ScriptedClient::Reply failing{{"partial"}};
    failing.failure = OllamaError::malformedResponse("runner died");
    // The first seed succeeds without passing. The second streams "partial" and then fails; that
    // error reaches the caller as is, and no third request follows.
    script({{{"first"}}, failing});
    try {
        run(session.rewrite("draft", "p", std::nullopt, {}, [](const RewriteProgress&) {}));
        ADD_FAILURE() << "no error";
    } catch (const OllamaError& error) {
        EXPECT_EQ(error, OllamaError::malformedResponse("runner died"));
    }
    EXPECT_EQ(client->requests.size(), 2u);
}

TEST_F(RewriteSessionTest, BlockPassAfterWholeRewritesLostTheStructure) {
    const std::string draft = "# Plan\n\nWe ship on Monday\n\n2024\n\n# A heading of exactly nine words right here now ok";
    // Four blocks: a short heading, a paragraph, a word-less "2024" and a long heading. Every
    // whole rewrite collapses to one block, so the structure is lost and a block pass follows.
    script({{{"flat one"}}, {{"flat two"}}, {{"flat three"}}, {{"Shipping is Monday"}}, {{"# Nine word heading"}}});
    std::vector<RewriteProgress> reports;
    int seedCalls = 0;
    const auto result = run(session.rewrite(draft, "p", std::vector<std::int64_t>{11, 12, 13},
                                            [&](std::int64_t, std::int64_t) { ++seedCalls; },
                                            [&](const RewriteProgress& p) { reports.push_back(p); }));
    EXPECT_EQ(seedCalls, 3);  // the block pass never announces a seed
    ASSERT_EQ(client->requests.size(), 5u);
    // The short heading and "2024" are not sent; they stay as written, and only the paragraph and
    // the long heading are asked for.
    EXPECT_EQ(client->requests[3].user, "BLOCK We ship on Monday");
    EXPECT_EQ(client->requests[3].seed, 11);  // the first seed
    // "We ship on Monday" has 4 words, giving 8, so block options are sized by the block rather
    // than the whole draft.
    EXPECT_EQ(client->requests[3].options, (nlohmann::json{{"num_predict", 8}}));
    EXPECT_EQ(client->requests[4].user, "BLOCK # A heading of exactly nine words right here now ok");
    ASSERT_EQ(result.candidates.size(), 4u);
    EXPECT_EQ(result.seedsRun, 3);
    const auto& blockCandidate = result.candidates[3];
    EXPECT_EQ(blockCandidate.pass, RewritePass::blocks);
    EXPECT_EQ(blockCandidate.seed, 11);
    // raw joins only the asked replies with blank lines, while text puts them back between the
    // kept blocks, giving four blocks again.
    EXPECT_EQ(blockCandidate.raw, "Shipping is Monday\n\n# Nine word heading");
    EXPECT_EQ(blockCandidate.text, "# Plan\n\nShipping is Monday\n\n2024\n\n# Nine word heading");
    EXPECT_TRUE(blockCandidate.check.structureOK);
    EXPECT_EQ(result.best.pass, RewritePass::blocks);

    // Whole-pass reports leave room for the block pass; block reports fill the rest.
    EXPECT_TRUE(reports.front().blockPassMayFollow);
    const auto firstBlock = std::find_if(reports.begin(), reports.end(),
                                         [](const RewriteProgress& p) { return p.pass == RewritePass::blocks; });
    ASSERT_NE(firstBlock, reports.end());
    // First block report: block 1 of 4 with seed 11, 3 of the block's 4 words written, and text
    // holding the kept heading plus the partial reply.
    EXPECT_EQ(*firstBlock, (RewriteProgress{1, 4, 11, 3, 4, "# Plan\n\nShipping is Monday", RewritePass::blocks,
                                            false}));
    for (const auto& p : reports) {
        EXPECT_LE(p.fraction(), 1.0);
        // Block reports start at 0.75, above every whole-pass report scaled down for a possible
        // block pass.
        EXPECT_GE(p.fraction(), p.pass == RewritePass::blocks ? 0.75 : 0.0);
    }
}

TEST_F(RewriteSessionTest, BlockPassLimits) {
    std::string blocks24;
    std::string blocks25;
    for (int i = 0; i < 25; ++i) {
        (i < 24 ? blocks24 += (i ? "\n\n" : "") + std::string("# Title") : blocks24);
        blocks25 += (i ? "\n\n" : "") + std::string("# Title");
    }
    // 24 blocks is still allowed and 25 is not, while a single paragraph has no structure to keep.
    EXPECT_TRUE(Session::blockPassPossible(*engine, blocks24));
    EXPECT_FALSE(Session::blockPassPossible(*engine, blocks25));
    EXPECT_FALSE(Session::blockPassPossible(*engine, "just one paragraph"));

    // 24 short headings: a block pass runs but asks nothing.
    script({{{"x"}}, {{"y"}}, {{"z"}}});
    // No progress callback, so the three whole rewrites use plain chat; each collapses the
    // structure, so a block pass follows.
    auto result = run(session.rewrite(blocks24, "p"));
    EXPECT_EQ(client->requests.size(), 3u);
    ASSERT_EQ(result.candidates.size(), 4u);
    // Each one-word heading is kept as is, so the block candidate has an empty raw reply and the
    // unchanged draft as its text.
    EXPECT_EQ(result.candidates[3].raw, "");
    EXPECT_EQ(result.candidates[3].text, blocks24);

    // 25 blocks: no block pass, and no report says one may follow.
    client->requests.clear();
    script({{{"x"}}, {{"y"}}, {{"z"}}});
    std::vector<RewriteProgress> reports;
    result = run(session.rewrite(blocks25, "p", std::nullopt, {}, [&](const RewriteProgress& p) { reports.push_back(p); }));
    EXPECT_EQ(result.candidates.size(), 3u);
    ASSERT_FALSE(reports.empty());
    for (const auto& p : reports) {
        EXPECT_FALSE(p.blockPassMayFollow);
    }
}

TEST(RewriteProgressMath, Fractions) {
    // (1 + 50/100) / 3 = 0.5.
    EXPECT_DOUBLE_EQ((RewriteProgress{1, 3, 0, 50, 100, "", RewritePass::whole, false}).fraction(), 0.5);
    // With a block pass possible, whole reports are scaled into the first three quarters: 0.5 ×
    // 0.75 = 0.375.
    EXPECT_DOUBLE_EQ((RewriteProgress{1, 3, 0, 50, 100, "", RewritePass::whole, true}).fraction(), 0.375);
    // The expected value equals 0.75 + 0.25 × (2 + 0.95) / 4, so a block at 10 of 10 words counts
    // as 0.95 of a step rather than 1.
    EXPECT_DOUBLE_EQ((RewriteProgress{2, 4, 0, 10, 10, "", RewritePass::blocks, false}).fraction(), 0.934375);
    // Zero expected words gives 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ((RewriteProgress{0, 1, 0, 5, 0, "", RewritePass::whole, false}).withinSeed(), 0.0);
    // Zero seeds gives 0 for a whole report and the 0.75 floor for a block report.
    EXPECT_DOUBLE_EQ((RewriteProgress{0, 0, 0, 5, 5, "", RewritePass::whole, false}).fraction(), 0.0);
    EXPECT_DOUBLE_EQ((RewriteProgress{0, 0, 0, 5, 5, "", RewritePass::blocks, false}).fraction(), 0.75);
    // Parsing is case-sensitive, as the two failing spellings below show.
    EXPECT_EQ(rewritePassFromRaw("whole"), RewritePass::whole);
    EXPECT_EQ(rewritePassFromRaw("blocks"), RewritePass::blocks);
    EXPECT_EQ(rewritePassFromRaw("Whole"), std::nullopt);
    EXPECT_EQ(rewritePassFromRaw("BLOCKS"), std::nullopt);
}

// Against the real client and the fake server: cancelling mid-stream ends
// the rewrite as cancelled and leaves no request running.
TEST(RewriteSessionCancel, CancellingLeavesNothingRunning) {
    FakeOllama::Server server;
    QList<QByteArray> lines;
    for (int i = 0; i < 100; ++i) {
        lines.append(R"({"message":{"content":"word "}})");
    }
    // Streams one hundred "word " lines, so a cancel on the third report lands well before the
    // reply ends.
    server.setStanding("POST", "/api/chat", Answer::lines(lines, 20));
    auto client = std::make_shared<OllamaClient>(server.url(), 10.0);
    Session session(client, "gemma4:12b", "10m", std::make_shared<FakeEngine>());
    CancellationToken cancel;
    int reports = 0;
    bool cancelled = false;
    try {
        run(session.rewrite("a draft", "p", std::nullopt, {},
                            [&](const RewriteProgress&) {
                                // Cancels from inside the progress callback; the count below
                                // checks that no further report arrives afterwards.
                                if (++reports == 3) {
                                    cancel.cancel();
                                }
                            },
                            cancel));
    } catch (const OperationCancelled&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(reports, 3);
    // The HTTP connection itself must close, not just the rewrite coroutine end.
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
    spinFor(100);
    // The short wait before this checks that no next seed or retry starts another request after
    // the cancel.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_LT(server.piecesWritten(), 20);

    // Cancelled while waiting for the first token of a silent server.
    server.setStanding("POST", "/api/chat", Answer::hang());
    CancellationToken later;
    // The lambda holds a copy of the token, and cancelling that copy still stops the rewrite, so
    // copies share one cancellation state.
    QTimer::singleShot(50, [later] { later.cancel(); });
    EXPECT_THROW(run(session.rewrite("a draft", "p", std::nullopt, {}, [](const RewriteProgress&) {}, later)),
                 OperationCancelled);
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
    // Exactly one more request reached the silent server before the timer cancelled it.
    EXPECT_EQ(server.requests().size(), 2);
}

}  // namespace
