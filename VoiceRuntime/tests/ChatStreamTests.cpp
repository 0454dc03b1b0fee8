
/*
 * Exercises the streaming chat path from its parts up. LineSplitter and EventChannel are tested
 * alone, ChatStream is fed lines directly, and OllamaClient::chatStream runs against a fake server
 * whose answers each test queues. The fixture gives every test a fresh server and a client pointed
 * at it, and run with collect drives a stream to its end, returning its events and any error. The
 * last tests cover the default chatStream of a client that answers only whole chats, and the
 * reading of pull progress lines.
 */
#include "EventChannel.h"
#include "LineSplitter.h"
#include <QTimer>

#include "TestSupport.h"
#include "VoiceRuntime/ChatStream.h"
#include "VoiceRuntime/OllamaClient.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;
using Event = OllamaChatEvent;

namespace {

// Feeds every chunk, then calls finish so that a last line without a line feed is still delivered;
// take returns true so the splitter keeps going.
std::vector<std::string> splitAll(const std::vector<std::string>& chunks) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    auto take = [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    };
    for (const auto& chunk : chunks) {
        splitter.feed(chunk, take);
    }
    splitter.finish(take);
    return lines;
}

TEST(LineSplitter, SplitsOnLineFeedAcrossChunks) {
    // Two line feeds in a row give an empty line, and the trailing "g" arrives only through
    // finish.
    EXPECT_EQ(splitAll({"ab", "c\nde", "f\n\ng"}), (std::vector<std::string>{"abc", "def", "", "g"}));
    // Only the line feed splits: a CR before it stays in the line, and a lone CR stays inside
    // "b\rc".
    EXPECT_EQ(splitAll({"a\r\nb\rc\n"}), (std::vector<std::string>{"a\r", "b\rc"}));
    // An empty chunk yields nothing, while a leading line feed yields one empty line.
    EXPECT_EQ(splitAll({"", "\n", "x"}), (std::vector<std::string>{"", "x"}));
    // A character split between chunks is whole in its line.
    EXPECT_EQ(splitAll({"caf\xC3", "\xA9\n"}), (std::vector<std::string>{"caf\xC3\xA9"}));
}

// With a 16-byte limit, 10 pending bytes fit, but 20 do not, so feed returns false and the
// splitter is marked overflowed. It stays refused after a later line feed, and finish drops the
// partial line, so only "short" is kept.
TEST(LineSplitter, ALineThatNeverEndsStopsTheStream) {
    LineSplitter splitter(16);
    std::vector<std::string> lines;
    auto take = [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    };
    EXPECT_TRUE(splitter.feed("short\n0123456789", take));
    EXPECT_FALSE(splitter.feed("0123456789", take));
    EXPECT_TRUE(splitter.overflowed());
    EXPECT_FALSE(splitter.feed("\nmore\n", take));
    splitter.finish(take);
    EXPECT_EQ(lines, std::vector<std::string>{"short"});
}

TEST(EventChannel, EventsNotTakenAreHeldUpToALimit) {
    CancellationToken stop;
    // The limit equals three identical tokens, so the first three pushes fill it exactly.
    EventChannel channel(stop, 3 * (EventChannel::bytesOf(Event::token("0123456789"))));
    for (int i = 0; i < 3; ++i) channel.push(Event::token("0123456789"));
    EXPECT_FALSE(stop.isCancelled());
    // Taking one makes room for one more.
    EXPECT_EQ(channel.pop(), Event::token("0123456789"));
    channel.push(Event::token("0123456789"));
    EXPECT_FALSE(stop.isCancelled());
    // Past the limit the request is stopped and the stream ends in a failure
    // after the events taken in, whatever the request's own end.
    channel.push(Event::token("x"));
    EXPECT_TRUE(stop.isCancelled());
    channel.push(Event::done({}));
    EXPECT_EQ(channel.events.size(), 3u);
    channel.finish(nullptr);
    ASSERT_TRUE(channel.error);
    try {
        std::rethrow_exception(channel.error);
    } catch (const OllamaError& e) {
        EXPECT_EQ(e, OllamaError::unreachable());
    }
}

// Runs each line through the stream and gathers every event it emits, in order.
std::vector<Event> absorbAll(ChatStream& stream, const std::vector<std::string>& lines) {
    std::vector<Event> events;
    for (const auto& line : lines) {
        stream.absorb(line, [&](Event event) { events.push_back(std::move(event)); });
    }
    return events;
}

TEST(ChatStreamAccumulator, TokensAndReply) {
    ChatStream stream("gemma4:12b");
    const auto events = absorbAll(stream, {
        R"({"model":"gemma4:12b","message":{"role":"assistant","content":"Hel"},"done":false})",
        "garbage {",
        "[1,2,3]",
        "",
        R"({"model":"","message":{"content":"lo"},"done":false})",
        R"({"message":{"content":""},"done":true,"done_reason":"stop","eval_count":7,"prompt_eval_count":3.5})",
    });
    EXPECT_EQ(events, (std::vector<Event>{Event::token("Hel"), Event::token("lo")}));
    // The last field is true only after a resend without think, as the test further down shows.
    EXPECT_EQ(stream.reply(false), (OllamaChatReply{"Hello", "gemma4:12b", "stop", 7, 3, false}));
    EXPECT_FALSE(stream.failure());
}

// The first error is kept over the second, and a line with an error emits no token for its
// content. A later line still gives "after" and replaces the model. reset clears the failure and
// the pieces but keeps the model.
TEST(ChatStreamAccumulator, ErrorLineIsKeptAndLaterTokensStillCome) {
    ChatStream stream("m");
    const auto events = absorbAll(stream, {
        R"({"error":"first","message":{"content":"hidden"}})",
        R"({"error":"model ran out of memory"})",
        R"({"message":{"content":"after"},"eval_count":1e30,"model":"other"})",
    });
    EXPECT_EQ(events, (std::vector<Event>{Event::token("after")}));
    EXPECT_EQ(stream.failure(), OllamaError::malformedResponse("model ran out of memory"));
    // A count the server cannot mean is ignored, not converted.
    EXPECT_EQ(stream.evalCount(), 0);
    EXPECT_EQ(stream.model(), "other");
    stream.reset();
    EXPECT_FALSE(stream.failure());
    EXPECT_TRUE(stream.pieces().empty());
    EXPECT_EQ(stream.model(), "other");
}

TEST(ChatStreamAccumulator, BadUtf8InALineReadsAsReplacement) {
    ChatStream stream("m");
    // The lone 0xFF byte arrives as EF BF BD, the encoding of U+FFFD, and the bytes around it are
    // kept.
    const auto events = absorbAll(stream, {"{\"message\":{\"content\":\"a\xFF" "b\"}}"});
    EXPECT_EQ(events, (std::vector<Event>{Event::token("a\xEF\xBF\xBD" "b")}));
}

class ChatStreamTest : public ::testing::Test {
protected:
    FakeOllama::Server server;
    OllamaClient client{server.url(), 10.0};

    // The seed set here is checked in the request body under options.
    static ChatRequest request() {
        ChatRequest r;
        r.model = "gemma4:12b";
        r.system = "You rewrite drafts.";
        r.user = "Rewrite this draft.";
        r.seed = 7;
        r.keepAlive = "10m";
        return r;
    }
};

// The request must be sent as a stream, with think switched off and the seed inside options.
TEST_F(ChatStreamTest, StreamsTokensThenDone) {
    server.enqueue("POST", "/api/chat", Answer::lines({
        R"({"model":"gemma4:12b","message":{"role":"assistant","content":"Hel"},"done":false})",
        R"({"model":"gemma4:12b","message":{"role":"assistant","content":"lo"},"done":false})",
        R"({"model":"gemma4:12b","message":{"role":"assistant","content":""},"done":true,"done_reason":"stop"})",
    }, 5));
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_FALSE(got.error);
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("Hel"), Event::token("lo"),
                                              Event::done({"Hello", "gemma4:12b", "stop", 0, 0, false})}));
    const auto body = bodyOf(server.requests().back());
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["think"], false);
    EXPECT_EQ(body["options"]["seed"], 7);
}

// The last line has no line feed, so it is reached only when the splitter is finished. With no
// done_reason, that field is empty, and the eval_count of 2 is kept.
TEST_F(ChatStreamTest, LinesSplitAnywhereInTheBody) {
    // The body cut at arbitrary bytes, one cut inside the two bytes of "é".
    const QByteArray body = R"({"message":{"content":"caf)" "\xC3\xA9" R"("}})" "\n"
                            R"({"message":{"content":" au lait"}})" "\n"
                            R"({"done":true,"eval_count":2})";  // no final LF
    Answer answer;
    answer.kind = Answer::Kind::stream;
    const qsizetype cuts[] = {0, 7, 26, 27, 40, 52, body.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        answer.pieces.emplace_back(5, body.mid(cuts[i], cuts[i + 1] - cuts[i]));
    }
    server.enqueue("POST", "/api/chat", answer);
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_FALSE(got.error);
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("caf\xC3\xA9"), Event::token(" au lait"),
                                              Event::done({"caf\xC3\xA9 au lait", "gemma4:12b", std::nullopt, 2, 0,
                                                           false})}));
}

// Tokens after the error line are still emitted. The stream then ends with malformedResponse
// carrying the server's message, and no done event.
TEST_F(ChatStreamTest, ErrorLineEndsWithMalformedResponseAndNoDone) {
    server.enqueue("POST", "/api/chat", Answer::lines({
        R"({"message":{"content":"A"}})",
        R"({"error":"llama runner process has terminated"})",
        R"({"message":{"content":"B"}})",
    }));
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("A"), Event::token("B")}));
    EXPECT_EQ(got.error, OllamaError::malformedResponse("llama runner process has terminated"));
}

// A 400 makes the client send once more without think, and the first answer's body never becomes a
// token. When the second answer is also a 400, the error comes with empty text, since the
// streaming transport reads a body only for status 200. There is one retry, so four requests in
// all.
TEST_F(ChatStreamTest, ResendWithoutThinkAfter400) {
    server.enqueue("POST", "/api/chat", Answer::json(400, R"({"message":{"content":"never a token"}})"));
    server.enqueue("POST", "/api/chat", Answer::lines({R"({"message":{"content":"ok"}})"}));
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("ok"),
                                              Event::done({"ok", "gemma4:12b", std::nullopt, 0, 0, true})}));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(bodyOf(server.requests()[0]).contains("think"));
    EXPECT_FALSE(bodyOf(server.requests()[1]).contains("think"));

    server.enqueue("POST", "/api/chat", Answer::json(400, "{}"));
    server.enqueue("POST", "/api/chat", Answer::json(400, "{}"));
    EXPECT_EQ(run(collect(client.chatStream(request()))).error, OllamaError::http(400, ""));
    EXPECT_EQ(server.requests().size(), 4);
}

// The 404 body goes unread, so the error text is empty and no event comes before it.
TEST_F(ChatStreamTest, NonOkStatusEndsBeforeAnyEvent) {
    server.enqueue("POST", "/api/chat", Answer::json(404, R"({"error":"model 'x' not found"})"));
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_TRUE(got.events.empty());
    EXPECT_EQ(got.error, OllamaError::http(404, ""));
}

// The body breaks off, so it never reaches a complete end: the tokens already read are delivered,
// then the stream fails as unreachable.
TEST_F(ChatStreamTest, DroppedConnectionEndsUnreachableAfterTheTokens) {
    Answer answer = Answer::lines({R"({"message":{"content":"A"}})", R"({"message":{"content":"B"}})"});
    answer.dropAtEnd = true;
    server.enqueue("POST", "/api/chat", answer);
    const auto got = run(collect(client.chatStream(request())));
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("A"), Event::token("B")}));
    EXPECT_EQ(got.error, OllamaError::unreachable());
}

// Taking one event ends the read early. The server then sees the connection closed after fewer
// than 10 of its 50 pieces, so the request is aborted, not read to its end.
TEST_F(ChatStreamTest, StoppingAfterTheFirstTokenClosesTheConnection) {
    QList<QByteArray> lines;
    for (int i = 0; i < 50; ++i) {
        lines.append(R"({"message":{"content":"t"}})");
    }
    server.enqueue("POST", "/api/chat", Answer::lines(lines, 20));
    const auto got = run(collect(client.chatStream(request()), 1));
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("t")}));
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
    EXPECT_LT(server.piecesWritten(), 10);
}

// The request goes out as soon as chatStream is called, before any read. Destroying the stream at
// the end of the block closes the connection.
TEST_F(ChatStreamTest, RequestStartsWhenTheSequenceIsMadeAndStopsWhenDropped) {
    server.setStanding("POST", "/api/chat", Answer::hang());
    {
        auto stream = client.chatStream(request());
        EXPECT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
        EXPECT_EQ(server.openConnections(), 1);
    }
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
}

TEST_F(ChatStreamTest, CancellingTheTokenEndsUnreachable) {
    QList<QByteArray> lines;
    for (int i = 0; i < 50; ++i) {
        lines.append(R"({"message":{"content":"t"}})");
    }
    server.enqueue("POST", "/api/chat", Answer::lines(lines, 20));
    CancellationToken cancel;
    // Copies of the token share one cancellation state, which lets the timer's copy stop the
    // stream that collect is reading.
    QObject::connect(&server, &FakeOllama::Server::requestReceived, &server,
                     [cancel] { QTimer::singleShot(70, [cancel] { cancel.cancel(); }); });
    const auto got = run(collect(client.chatStream(request(), cancel)));
    // Cancelled partway, the stream fails as unreachable with fewer than all 50 tokens, and the
    // connection is closed.
    EXPECT_EQ(got.error, OllamaError::unreachable());
    EXPECT_LT(got.events.size(), 50u);
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
}

// A client that answers only whole chats gets the default stream.
class WholeOnly final : public OllamaChatting {
public:
    OllamaChatReply reply;
    std::optional<OllamaError> failure;
    int calls = 0;
    // Counts each call and throws the set failure instead of answering.
    QCoro::Task<OllamaChatReply> chat(ChatRequest, CancellationToken) override {
        ++calls;
        if (failure) {
            throw *failure;
        }
        OllamaChatReply copy = reply;  // co_return of a member would move from it
        co_return copy;
    }
};

// The default stream is lazy and calls chat only on the first read. Its content arrives as one
// token, then done. Empty content gives done alone, and a thrown error ends the stream with no
// events.
TEST(DefaultChatStream, OneTokenThenDone) {
    WholeOnly client;
    client.reply = {"whole text", "m", "stop", 3, 4, false};
    auto stream = client.chatStream(ChatRequest{});
    EXPECT_EQ(client.calls, 0);  // nothing happens before the first read
    const auto got = run(collect(std::move(stream)));
    EXPECT_EQ(got.events, (std::vector<Event>{Event::token("whole text"), Event::done(client.reply)}));

    client.reply.content.clear();
    EXPECT_EQ(run(collect(client.chatStream(ChatRequest{}))).events, (std::vector<Event>{Event::done(client.reply)}));

    client.failure = OllamaError::unreachable();
    const auto failed = run(collect(client.chatStream(ChatRequest{})));
    EXPECT_TRUE(failed.events.empty());
    EXPECT_EQ(failed.error, OllamaError::unreachable());
}

TEST(PullProgress, Fraction) {
    EXPECT_EQ((OllamaPullProgress{"", 5, 0}).fraction(), 0.0);
    EXPECT_EQ((OllamaPullProgress{"", 150, 100}).fraction(), 1.5);
    EXPECT_EQ((OllamaPullProgress{"", 1, 4}).fraction(), 0.25);
}

TEST(PullLines, ReadEachLine) {
    // Lines that are not JSON, or whose top level is not an object, give no progress, while {}
    // gives zero progress.
    EXPECT_FALSE(readPullLine("").progress);
    EXPECT_FALSE(readPullLine("nope").progress);
    EXPECT_FALSE(readPullLine(R"(["status"])").progress);
    EXPECT_EQ(readPullLine("{}").progress, (OllamaPullProgress{"", 0, 0}));
    EXPECT_EQ(readPullLine(R"({"status":"x","completed":10})").progress, (OllamaPullProgress{"x", 10, 0}));
    // A status that is not a string reads as empty. Both ±1.9e19 fall outside the signed 64-bit
    // range, so they count as absent and become 0.
    EXPECT_EQ(readPullLine(R"({"status":1,"completed":1.9e19,"total":-1.9e19})").progress,
              (OllamaPullProgress{"", 0, 0}));
    // An error member makes the line a failure carrying the server's message.
    EXPECT_EQ(readPullLine(R"({"error":"boom","status":"x"})").failure, OllamaError::malformedResponse("boom"));
}

}  // namespace
