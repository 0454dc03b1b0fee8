/*
 * Drives OllamaClient against a FakeOllama::Server and checks both the replies it decodes and the
 * requests the server logged. The tests cover what counts as reachable, how timeouts and
 * cancellation surface as unreachable, and how model lists and chat replies are read leniently.
 * They also cover errors by status, the exact chat and unload bodies, the single resend without
 * "think" after a 400, proxy and cookie behaviour on loopback, URL building, and pull streaming,
 * which has an idle limit but no total limit.
 */
#include <QElapsedTimer>
#include <QNetworkProxy>

#include "TestSupport.h"
#include "VoiceRuntime/OllamaClient.h"

using namespace VoiceRuntime;
using namespace RuntimeTest;
using FakeOllama::Answer;
using Kind = OllamaError::Kind;

namespace {

class OllamaClientTest : public ::testing::Test {
protected:
    FakeOllama::Server server;
    // Each test gets a new server and a client with a 10-second limit aimed at it, so queued
    // answers and request logs never leak between tests.
    OllamaClient client{server.url(), 10.0};

    // The seed is set on the request itself; an options["seed"] entry is overwritten by it in the
    // sent body.
    static ChatRequest sampleChat() {
        ChatRequest request;
        request.model = "gemma4:12b";
        request.system = "You rewrite.";
        request.user = "Draft: café";
        request.seed = 20260901;
        request.options = {{"temperature", 0.7}, {"num_predict", 300}};
        request.keepAlive = "10m";
        return request;
    }
};

// A port on which nothing listens.
quint16 closedPort() {
    // Takes a free port from a server that then stops listening. The probe is destroyed on return,
    // so nothing listens there afterwards.
    FakeOllama::Server probe;
    const quint16 port = probe.port();
    probe.stopListening();
    return port;
}

TEST_F(OllamaClientTest, ReachabilityCountsAnyAnswerBelow500) {
    struct Case {
        Answer answer;
        bool reachable;
    };
    // Any status below 500 counts as reachable. 500 and up, bytes that are not HTTP, and a dropped
    // connection all count as unreachable, without an exception.
    const std::vector<Case> cases = {
        {Answer::text(200, "Ollama is running"), true},
        {Answer::text(404, "404 page not found"), true},
        {Answer::text(499, ""), true},
        {Answer::text(500, "boom"), false},
        {Answer::text(503, "busy"), false},
        {Answer::garbage("SSH-2.0-OpenSSH\r\n"), false},
        {Answer::close(), false},
    };
    for (const auto& c : cases) {
        // Standing, so that a resend of the HTTP layer after a dropped
        // connection meets the same answer.
        server.setStanding("GET", "/", c.answer);
        EXPECT_EQ(run(client.isReachable()), c.reachable) << "status " << c.answer.status;
    }
    // The last request is checked for the probe's headers: JSON Accept, a Host with the port, and
    // no Content-Type or body on a GET.
    const auto& probe = server.requests().back();
    EXPECT_EQ(probe.method, "GET");
    EXPECT_EQ(probe.header("accept"), "application/json");
    EXPECT_EQ(probe.header("host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_TRUE(probe.header("content-type").isEmpty());
    EXPECT_TRUE(probe.body.isEmpty());
}

TEST_F(OllamaClientTest, ClosedPortIsUnreachableWithoutError) {
    OllamaClient nobody(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())), 5.0);
    // isReachable reports false, while tags() fails with the unreachable error.
    EXPECT_FALSE(run(nobody.isReachable()));
    auto error = errorOf(nobody.tags());
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OllamaError::unreachable());
}

TEST_F(OllamaClientTest, SilentServerTimesOutAsUnreachable) {
    OllamaClient impatient(server.url(), 0.3);
    // Hanging answers leave the client waiting until its 0.3 s limit runs out.
    server.setStanding("GET", "/", Answer::hang());
    server.setStanding("GET", "/api/tags", Answer::hang());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(run(impatient.isReachable()));
    // The limit is never cut short.
    EXPECT_GE(timer.elapsed(), 300);
    auto error = errorOf(impatient.tags());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::unreachable);
    // Both calls together stay well under 5 s, so the limit is applied to each request and is not
    // retried.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(OllamaClientTest, ModelListReadsFieldsLeniently) {
    // The entry without a name is dropped. A fractional size is truncated, so 8149190253.9 becomes
    // 8149190253. Fields of the wrong type (a numeric model, a null digest, details as a string, a
    // text size) fall back to nullopt, 0 or an empty string.
    server.enqueue("GET", "/api/tags", Answer::json(200, R"({"models":[
        {"name":"a"},
        {"size":5},
        {"name":"gemma4:12b","model":"gemma4:12b","size":8149190253.9,"digest":"abc",
         "details":{"parameter_size":"12B","quantization_level":"Q4_K_M","family":"gemma4"}},
        {"name":"odd","model":7,"digest":null,"details":"none","size":"big"}
    ]})"));
    const auto models = run(client.tags());
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0], (OllamaModel{"a", std::nullopt, 0, "", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(models[1], (OllamaModel{"gemma4:12b", "gemma4:12b", 8149190253, "abc", "12B", "Q4_K_M", "gemma4"}));
    EXPECT_EQ(models[2], (OllamaModel{"odd", std::nullopt, 0, "", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(server.requests().back().path, "/api/tags");
}

TEST_F(OllamaClientTest, ModelListShapesThatGiveNoModels) {
    // A missing, null or non-array "models" gives an empty list. So does an array that holds any
    // non-object, such as the 3, which empties the whole list, "a" included.
    for (const char* body : {R"({})", R"({"models":null})", R"({"models":{"name":"a"}})",
                             R"({"models":[{"name":"a"},3]})", R"({"models":[]})"}) {
        server.enqueue("GET", "/api/ps", Answer::json(200, body));
        EXPECT_TRUE(run(client.ps()).empty()) << body;
    }
}

TEST_F(OllamaClientTest, ModelSizesOutOfRangeAreAbsent) {
    // Sizes must fit in int64 exactly. Both ends, INT64_MAX and INT64_MIN, are kept. Anything past
    // them, such as 2^63, 1e300 or -1e19, becomes 0, and so does a boolean.
    server.enqueue("GET", "/api/tags", Answer::json(200, R"({"models":[
        {"name":"huge","size":1e300},
        {"name":"past","size":9223372036854775808},
        {"name":"max","size":9223372036854775807},
        {"name":"min","size":-9223372036854775808},
        {"name":"below","size":-1e19},
        {"name":"flag","size":true}
    ]})"));
    const auto models = run(client.tags());
    ASSERT_EQ(models.size(), 6u);
    EXPECT_EQ(models[0].size, 0);
    EXPECT_EQ(models[1].size, 0);
    EXPECT_EQ(models[2].size, INT64_MAX);
    EXPECT_EQ(models[3].size, INT64_MIN);
    EXPECT_EQ(models[4].size, 0);
    EXPECT_EQ(models[5].size, 0);
}

TEST_F(OllamaClientTest, ModelListErrorsCarryTheBody) {
    // A body that is not JSON, or JSON that is not an object, becomes malformedResponse carrying
    // the raw body.
    server.enqueue("GET", "/api/tags", Answer::text(200, "<html>not json</html>"));
    EXPECT_EQ(errorOf(client.tags()), OllamaError::malformedResponse("<html>not json</html>"));

    server.enqueue("GET", "/api/tags", Answer::json(200, "[1,2]"));
    EXPECT_EQ(errorOf(client.tags()), OllamaError::malformedResponse("[1,2]"));

    // A status outside 2xx becomes an http error carrying the status and the body text.
    server.enqueue("GET", "/api/tags", Answer::json(500, R"({"error":"disk full"})"));
    EXPECT_EQ(errorOf(client.tags()), OllamaError::http(500, R"({"error":"disk full"})"));

    server.enqueue("GET", "/api/tags", Answer::text(404, "404 page not found"));
    EXPECT_EQ(errorOf(client.tags()), OllamaError::http(404, "404 page not found"));

    // A body that is not UTF-8 is reported as empty text.
    server.enqueue("GET", "/api/tags", Answer::text(502, QByteArray("bad \xff\xfe bytes")));
    EXPECT_EQ(errorOf(client.tags()), OllamaError::http(502, ""));
}

TEST_F(OllamaClientTest, SendsNoCookiesAndUsesNoProxyForLoopback) {
    // Every request would fail if it went through this proxy.
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    // The application proxy points at a closed port, so any request sent through it would fail;
    // loopback requests must bypass it. The previous proxy is restored before the assertions, so
    // other tests are unaffected.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", closedPort()));
    OllamaClient local(server.url(), 5.0);
    Answer withCookie = Answer::json(200, R"({"models":[]})");
    withCookie.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    server.enqueue("GET", "/api/tags", withCookie);
    server.enqueue("GET", "/api/tags", Answer::json(200, R"({"models":[]})"));
    EXPECT_NO_THROW(run(local.tags()));
    EXPECT_NO_THROW(run(local.tags()));
    QNetworkProxy::setApplicationProxy(previous);
    ASSERT_EQ(server.requests().size(), 2);
    // The first reply set a cookie, and the second request still sends none.
    EXPECT_TRUE(server.requests()[1].header("cookie").isEmpty());
}

TEST_F(OllamaClientTest, ChatSendsTheBodyAndReadsTheReply) {
    server.enqueue("POST", "/api/chat", Answer::json(200, R"({"model":"gemma4:12b","message":{"role":"assistant",
        "content":"Hi there"},"done":true,"done_reason":"stop","eval_count":12.9,"prompt_eval_count":40})"));
    auto request = sampleChat();
    request.options["seed"] = 1;  // replaced by the seed argument
    const auto reply = run(client.chat(request));
    // eval_count 12.9 is truncated to 12; thinkKeyRejected is false because the first try
    // succeeded.
    EXPECT_EQ(reply, (OllamaChatReply{"Hi there", "gemma4:12b", "stop", 12, 40, false}));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& sent = server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/chat");
    EXPECT_TRUE(sent.header("content-type").startsWith("application/json"));
    EXPECT_EQ(sent.header("accept"), "application/json");
    const auto body = bodyOf(sent);
    // The body sets stream false, sends the system message before the user message, and adds
    // "think": false. The seed in options comes from request.seed.
    const nlohmann::json expected = {
        {"model", "gemma4:12b"},
        {"stream", false},
        {"keep_alive", "10m"},
        {"messages",
         {{{"role", "system"}, {"content", "You rewrite."}}, {{"role", "user"}, {"content", "Draft: café"}}}},
        {"options", {{"temperature", 0.7}, {"num_predict", 300}, {"seed", 20260901}}},
        {"think", false},
    };
    EXPECT_EQ(body, expected);
}

TEST_F(OllamaClientTest, ChatReplyDefaultsForMissingOrOddFields) {
    server.enqueue("POST", "/api/chat",
                   Answer::json(200, R"({"message":"text","eval_count":1e300,"prompt_eval_count":-1e20,"done_reason":5})"));
    EXPECT_EQ(run(client.chat(sampleChat())), (OllamaChatReply{"", "gemma4:12b", std::nullopt, 0, 0, false}));

    server.enqueue("POST", "/api/chat", Answer::json(200, R"({"model":"","message":{"content":"x"}})"));
    // An empty model in the reply is kept as empty rather than replaced by the request's model.
    EXPECT_EQ(run(client.chat(sampleChat())).model, "");

    server.enqueue("POST", "/api/chat", Answer::json(200, "not json"));
    EXPECT_EQ(errorOf(client.chat(sampleChat())), OllamaError::malformedResponse("not json"));
}

// A 400 makes the client resend once with "think" removed and mark the reply with
// thinkKeyRejected. Apart from that key, the second body and its Content-Type equal the first.
TEST_F(OllamaClientTest, ChatResendsOnceWithoutThinkAfter400) {
    server.enqueue("POST", "/api/chat", Answer::json(400, R"({"error":"think not supported"})"));
    server.enqueue("POST", "/api/chat", Answer::json(200, R"({"message":{"content":"ok"}})"));
    const auto reply = run(client.chat(sampleChat()));
    EXPECT_TRUE(reply.thinkKeyRejected);
    EXPECT_EQ(reply.content, "ok");
    ASSERT_EQ(server.requests().size(), 2);
    auto first = bodyOf(server.requests()[0]);
    const auto second = bodyOf(server.requests()[1]);
    EXPECT_FALSE(second.contains("think"));
    first.erase("think");
    EXPECT_EQ(first, second);
    EXPECT_EQ(server.requests()[1].header("content-type"), server.requests()[0].header("content-type"));
}

TEST_F(OllamaClientTest, ChatErrorsByStatus) {
    // A second 400 is not retried again; the error carries the second body, and two requests are
    // logged.
    server.enqueue("POST", "/api/chat", Answer::json(400, "first"));
    server.enqueue("POST", "/api/chat", Answer::json(400, "second"));
    EXPECT_EQ(errorOf(client.chat(sampleChat())), OllamaError::http(400, "second"));
    EXPECT_EQ(server.requests().size(), 2);

    // A 500 is not retried, so the log grows by one request only.
    server.enqueue("POST", "/api/chat", Answer::json(500, R"({"error":"model crashed"})"));
    EXPECT_EQ(errorOf(client.chat(sampleChat())), OllamaError::http(500, R"({"error":"model crashed"})"));
    EXPECT_EQ(server.requests().size(), 3);

    // Standing answers serve any resend the HTTP layer makes. Both closing and writing garbage end
    // in unreachable.
    server.setStanding("POST", "/api/chat", Answer::close());
    EXPECT_EQ(errorOf(client.chat(sampleChat())), OllamaError::unreachable());
    server.setStanding("POST", "/api/chat", Answer::garbage("220 smtp.example ESMTP\r\n"));
    EXPECT_EQ(errorOf(client.chat(sampleChat())), OllamaError::unreachable());
}

TEST_F(OllamaClientTest, CancelledChatAbortsTheRequest) {
    server.setStanding("POST", "/api/chat", Answer::hang());
    CancellationToken cancel;
    // Cancels as soon as the server logs the request, while the hanging answer keeps the reply
    // pending.
    QObject::connect(&server, &FakeOllama::Server::requestReceived, &server, [cancel] { cancel.cancel(); });
    EXPECT_EQ(errorOf(client.chat(sampleChat(), cancel)), OllamaError::unreachable());
    // The client must abort its connection, which is why the open count falls to 0.
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
    // A token cancelled beforehand sends nothing.
    EXPECT_EQ(errorOf(client.chat(sampleChat(), cancel)), OllamaError::unreachable());
    EXPECT_EQ(server.requests().size(), 1);
}

// The unload body has exactly four keys: the model, an empty messages array, keep_alive 0 and
// stream false.
TEST_F(OllamaClientTest, UnloadSendsKeepAliveZero) {
    server.enqueue("POST", "/api/chat", Answer::json(200, R"({"done":true})"));
    run(client.unload("gemma4:12b"));
    const auto body = bodyOf(server.requests().back());
    EXPECT_EQ(body, (nlohmann::json{{"model", "gemma4:12b"},
                                    {"messages", nlohmann::json::array()},
                                    {"keep_alive", 0},
                                    {"stream", false}}));
    // An error status on unload surfaces as an http error with its body.
    server.enqueue("POST", "/api/chat", Answer::json(404, R"({"error":"model not found"})"));
    EXPECT_EQ(errorOf(client.unload("gemma4:12b")), OllamaError::http(404, R"({"error":"model not found"})"));
}

TEST_F(OllamaClientTest, BaseAddressAndPaths) {
    EXPECT_EQ(OllamaClient::defaultBaseURL().toString(), "http://127.0.0.1:11434");
    OllamaClient withPath(QUrl("http://127.0.0.1:11434/prefix/"), 1.0);
    // A path on the base URL is dropped: "/prefix/" does not appear in the result.
    EXPECT_EQ(withPath.urlFor("/api/tags").toString(), "http://127.0.0.1:11434/api/tags");
}

// Pull

TEST_F(OllamaClientTest, PullReportsEveryProgressLine) {
    // Six lines give four reports, because the empty line and the line that is not JSON are
    // skipped. Counts that are missing are 0, and 250 of 1000 gives a fraction of 0.25.
    server.enqueue("POST", "/api/pull", Answer::lines({
        R"({"status":"pulling manifest"})",
        R"({"status":"pulling 1a2b","digest":"sha256:1a2b","total":1000,"completed":250})",
        "",
        "not json",
        R"({"status":"pulling 1a2b","digest":"sha256:1a2b","total":1000,"completed":1000})",
        R"({"status":"success"})",
    }));
    std::vector<OllamaPullProgress> seen;
    run(client.pull("gemma4:12b", [&](const OllamaPullProgress& p) { seen.push_back(p); }));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (OllamaPullProgress{"pulling manifest", 0, 0}));
    EXPECT_EQ(seen[1], (OllamaPullProgress{"pulling 1a2b", 250, 1000, "sha256:1a2b"}));
    EXPECT_DOUBLE_EQ(seen[1].fraction(), 0.25);
    EXPECT_EQ(seen[3], (OllamaPullProgress{"success", 0, 0}));
    // A pull sends only the name and stream true.
    EXPECT_EQ(bodyOf(server.requests().back()), (nlohmann::json{{"name", "gemma4:12b"}, {"stream", true}}));
}

TEST_F(OllamaClientTest, PullErrorLineFailsAfterTheBody) {
    // The error line does not stop reading: the line after it is still reported, and the error is
    // raised only when the body ends.
    server.enqueue("POST", "/api/pull", Answer::lines({
        R"({"status":"pulling manifest"})",
        R"({"error":"pull model manifest: file does not exist"})",
        R"({"status":"still talking","completed":1e300,"total":-5})",
    }));
    std::vector<OllamaPullProgress> seen;
    auto error = errorOf(client.pull("gemma4:12b", [&](const OllamaPullProgress& p) { seen.push_back(p); }));
    EXPECT_EQ(error, OllamaError::malformedResponse("pull model manifest: file does not exist"));
    ASSERT_EQ(seen.size(), 2u);
    // completed 1e300 is out of range and becomes 0, while total -5 is kept. The fraction is then
    // 0.
    EXPECT_EQ(seen[1], (OllamaPullProgress{"still talking", 0, -5}));
    EXPECT_EQ(seen[1].fraction(), 0.0);
}

TEST_F(OllamaClientTest, PullFailures) {
    // The line is delivered, but the body ends without its last chunk, so the pull fails as
    // unreachable after one report.
    Answer dropped = Answer::lines({R"({"status":"pulling 1a2b","total":100,"completed":10})"});
    dropped.dropAtEnd = true;
    server.enqueue("POST", "/api/pull", dropped);
    int reports = 0;
    EXPECT_EQ(errorOf(client.pull("m", [&](const OllamaPullProgress&) { ++reports; })), OllamaError::unreachable());
    EXPECT_EQ(reports, 1);

    server.enqueue("POST", "/api/pull", Answer::json(500, R"({"error":"no space left"})"));
    // Unlike tags(), a failed pull reports its status with empty text, not the body.
    EXPECT_EQ(errorOf(client.pull("m", nullptr)), OllamaError::http(500, ""));

    server.enqueue("POST", "/api/pull", Answer::json(400, R"({"error":"bad name"})"));
    EXPECT_EQ(errorOf(client.pull("m", nullptr)), OllamaError::http(400, ""));
    // Three logged pulls show that neither the 500 nor the 400 was resent.
    EXPECT_EQ(server.requestsTo("/api/pull").size(), 3);
}

TEST_F(OllamaClientTest, PullHasNoTotalTimeLimitButChatHas) {
    // Lines keep coming well past the client's time-out of 0.5 s.
    QList<QByteArray> lines;
    // Twelve lines at 100 ms each take about 1.2 s, more than twice the 0.5 s limit.
    for (int i = 0; i < 12; ++i) {
        lines.append(R"({"status":"pulling","total":12,"completed":)" + QByteArray::number(i + 1) + "}");
    }
    OllamaClient shortLimit(server.url(), 0.5);
    server.enqueue("POST", "/api/pull", Answer::lines(lines, 100));
    int reports = 0;
    // The pull completes because the limit applies only to silence between bytes, and a line
    // arrives every 100 ms.
    EXPECT_NO_THROW(run(shortLimit.pull("m", [&](const OllamaPullProgress&) { ++reports; })));
    EXPECT_EQ(reports, 12);

    QList<QByteArray> chatLines;
    for (int i = 0; i < 12; ++i) {
        chatLines.append(R"({"message":{"content":"x"}})");
    }
    server.enqueue("POST", "/api/chat", Answer::lines(chatLines, 100));
    // The same pacing on a chat stream hits the total limit, so fewer than 12 events arrive before
    // the unreachable error.
    auto collected = run(collect(shortLimit.chatStream(sampleChat())));
    EXPECT_EQ(collected.error, OllamaError::unreachable());
    EXPECT_LT(collected.events.size(), 12u);
}

TEST_F(OllamaClientTest, PullStopsOnIdleSilence) {
    OllamaClient shortLimit(server.url(), 0.3);
    Answer slow = Answer::lines({R"({"status":"a"})", R"({"status":"b"})"}, 0);
    // A 2000 ms gap before the second line is longer than the 0.3 s idle limit.
    slow.pieces[1].first = 2000;
    server.enqueue("POST", "/api/pull", slow);
    int reports = 0;
    EXPECT_EQ(errorOf(shortLimit.pull("m", [&](const OllamaPullProgress&) { ++reports; })),
              OllamaError::unreachable());
    // Only the first line is reported before the idle limit ends the pull.
    EXPECT_EQ(reports, 1);
}

}  // namespace
