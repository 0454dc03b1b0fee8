// The network module as the program meets it: loaded from lib/parvelle beside
// the program's folder, a stream to a loopback server that carries bytes both
// ways and says when the peer hangs up, a feed fetched, cut past its limit or
// not reached, and streams and fetches destroyed from their own callbacks or
// before they finish.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "NetworkAccess/NetworkModule.h"

using namespace NetworkAccess;

namespace {

// One application serves the whole test binary. It is made on first use and never deleted, and
// argc and argv are static because QCoreApplication keeps references to them.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "network_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Pumps events in 10 ms slices until condition holds or ms pass, then tests it once more, so a
// condition that turned true on the last pass still counts. An always-false condition simply runs
// the loop for ms, which lets late signals arrive.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
    app();
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Answers each connection with `answer` once the request's head has arrived, then hangs up.
class HttpServer {
public:
    explicit HttpServer(QByteArray answer) : m_answer(std::move(answer)) {
        app();
        m_server.listen(QHostAddress::LocalHost);
        // m_request is one buffer shared by all connections, so request() shows what every client
        // sent, together.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n")) return;
                    socket->write(m_answer);
                    // disconnectFromHost closes only after the answer is written, so a body
                    // without Content-Length ends at the close.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(m_server.serverPort())); }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
};

// The default limit of 1000 lets the size tests send 5000 bytes.
FeedRequest feedRequest(const QUrl& url, qint64 maxBytes = 1000) {
    FeedRequest request;
    request.url = url;
    request.userAgent = "Parvelle";
    request.accept = "application/rss+xml";
    request.maxBytes = maxBytes;
    return request;
}

}  // namespace

// This loads the real module, so the test binary must run from a bin folder with lib/parvelle
// beside it.
TEST(NetworkModule, IsFoundInLibParvelleBesideTheProgramsFolder) {
    const QString path = modulePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/lib/parvelle/libparvelle-network.so"))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_NE(newTcpStream(), nullptr);
}

TEST(NetworkModule, LoopbackHosts) {
    struct Case {
        const char* host;
        bool loopback;
    };
    // Both spellings of localhost, addresses across 127/8, ::1 and its mapped form, then near
    // misses: another first octet, another IPv6 address, a mapped non-loopback address, a name
    // with a suffix, an empty string and a trailing dot.
    const Case cases[] = {
        {"localhost", true},  {"LocalHost", true},      {"127.0.0.1", true},      {"127.45.6.7", true},
        {"::1", true},        {"::ffff:127.0.0.1", true}, {"128.0.0.1", false},   {"10.0.0.1", false},
        {"::2", false},       {"::ffff:10.0.0.1", false}, {"localhost.example", false}, {"", false},
        {"127.0.0.1.", false}, {"example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isLoopbackHost(QString::fromLatin1(c.host)), c.loopback) << c.host;
}

TEST(NetworkModule, AStreamCarriesBytesBothWaysAndSaysWhenThePeerHangsUp) {
    app();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    // peer stays null until the server accepts, so the wait below needs both it and the connected
    // state.
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });

    auto stream = newTcpStream();
    ASSERT_NE(stream, nullptr);
    int changes = 0;
    int writes = 0;
    stream->setHandlers([&] { ++changes; }, [&] { ++writes; });
    EXPECT_EQ(stream->state(), TcpStream::State::unconnected);
    stream->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return stream->state() == TcpStream::State::connected && peer; }));
    // The connection itself fires changed at least once.
    EXPECT_GE(changes, 1);

    stream->write("hello");
    ASSERT_TRUE(waitUntil([&] { return peer->bytesAvailable() >= 5; }));
    EXPECT_EQ(peer->readAll(), "hello");
    // bytesWritten fired for the five bytes, so the wrote handler ran.
    EXPECT_GE(writes, 1);

    peer->write("world");
    ASSERT_TRUE(waitUntil([&] { return stream->bytesAvailable() >= 5; }));
    EXPECT_EQ(stream->readAll(), "world");

    const int before = changes;
    peer->disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return stream->state() != TcpStream::State::connected; }));
    // The hang-up moves the stream out of connected and fires changed at least once more.
    EXPECT_GT(changes, before);
}

TEST(NetworkModule, AStreamMayBeDestroyedFromItsOwnHandlerAndANoAnswerIsSaid) {
    app();
    // A port nobody listens on: the connection fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    auto stream = newTcpStream();
    ASSERT_NE(stream, nullptr);
    bool failed = false;
    stream->setHandlers(
        [&] {
            // The handler also runs while still connecting; only the unconnected state after the
            // refusal destroys the stream, inside its own signal.
            if (stream->state() == TcpStream::State::unconnected) {
                failed = true;
                // The socket is only deleted later, so the signal that is still running outlives
                // the stream.
                stream.reset();
            }
        },
        [] {});
    stream->connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(stream, nullptr);
    // What the socket still had to say finds nobody listening.
    waitUntil([] { return false; }, 100);
}

TEST(NetworkModule, AFeedIsFetchedCutPastItsLimitOrNotReached) {
    // A feed within the limit, and the request that asked for it.
    {
        const QByteArray body = "<rss>feed</rss>";
        // Content-Length matches the body, so the reply ends with it.
        HttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        std::optional<FeedResponse> response;
        auto fetch = fetchFeed(feedRequest(server.url()), [&](FeedResponse r) { response = std::move(r); });
        ASSERT_NE(fetch, nullptr);
        ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, body);
        EXPECT_FALSE(response->unreachable);
        EXPECT_FALSE(response->tooLarge);
        EXPECT_TRUE(server.request().startsWith("GET /feed.xml HTTP/1.1\r\n"));
        EXPECT_TRUE(server.request().contains("User-Agent: Parvelle\r\n"));
        EXPECT_TRUE(server.request().contains("Accept: application/rss+xml\r\n"));
        // The manual cookie control leaves no Cookie header in the request.
        EXPECT_FALSE(server.request().toLower().contains("cookie"));
    }
    // Larger than the limit, as announced or as it arrives.
    for (const bool announced : {true, false}) {
        const QByteArray body(5000, 'x');
        HttpServer server(announced ? "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body
                                    : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
        std::optional<FeedResponse> response;
        auto fetch = fetchFeed(feedRequest(server.url(), 1000), [&](FeedResponse r) { response = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return response.has_value(); })) << announced;
        EXPECT_TRUE(response->tooLarge) << announced;
        // finish reads no body once tooLarge is set, so the body stays empty, within the maxBytes
        // + 1 cap.
        EXPECT_LE(response->body.size(), 1001) << announced;
    }
    // Another status: no body is read.
    {
        // The four bytes are on the wire, but finish reads a body only for status 200.
        HttpServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
        std::optional<FeedResponse> response;
        auto fetch = fetchFeed(feedRequest(server.url()), [&](FeedResponse r) { response = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->status, 404);
        EXPECT_TRUE(response->body.isEmpty());
        // An HTTP error status is still an answer.
        EXPECT_FALSE(response->unreachable);
    }
    // Nobody listens.
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        // The port is closed before the fetch, so the connection is refused and no status arrives.
        closed.close();
        std::optional<FeedResponse> response;
        auto fetch = fetchFeed(feedRequest(url), [&](FeedResponse r) { response = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
        EXPECT_TRUE(response->unreachable);
        EXPECT_EQ(response->status, 0);
        // errorText is filled only when the host was unreachable.
        EXPECT_FALSE(response->errorText.isEmpty());
    }
}

TEST(NetworkModule, AFetchDestroyedBeforeItEndsNeverCallsBackAndOneMayBeDestroyedFromItsCallback) {
    HttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    bool called = false;
    auto early = fetchFeed(feedRequest(server.url()), [&](FeedResponse) { called = true; });
    ASSERT_NE(early, nullptr);
    // Reset before the event loop runs: the destructor aborts the reply, and its finished signal
    // reaches nothing.
    early.reset();
    // 300 ms of event processing gives any stray callback time to run.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(called);

    std::unique_ptr<FeedFetch> fetch;
    fetch = fetchFeed(feedRequest(server.url()), [&](FeedResponse) {
        called = true;
        // The callback resets the pointer that holds its own fetch; finish has already moved done_
        // out, and context_ is deleted later, so this is allowed.
        fetch.reset();
    });
    EXPECT_TRUE(waitUntil([&] { return called; }));
    EXPECT_EQ(fetch, nullptr);
    // A short wait lets the deferred deletes of the context and the reply run while the server
    // still exists.
    waitUntil([] { return false; }, 100);
}
