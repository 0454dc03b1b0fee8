/*
 * Runs a scripted HTTP/1.1 server on a loopback port, so that tests can drive a client against
 * answers they choose and then inspect what it sent. Each accepted socket gets a Connection that
 * holds bytes not yet parsed and a busy flag. onReadyRead cuts complete requests out of that
 * buffer, logs them and emits requestReceived. It then calls answer, which takes the next Answer
 * for the method and path (queued first, then standing, then a 404) and writes it according to its
 * kind. Streams are sent by streamNext, which writes timed pieces, or by generateMore, which pulls
 * pieces as the socket drains. finishResponse clears busy and resumes parsing of any requests that
 * arrived meanwhile, so each connection has at most one response in flight.
 */
#include "FakeOllamaServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace FakeOllama {
namespace {

// Any status not listed gets the generic phrase. For example, 499 produces the status line
// "HTTP/1.1 499 Status".
QByteArray reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Frames one piece as an HTTP chunk with its size in hex: a 26-byte piece becomes "1a\r\n" + data
// + "\r\n". An empty piece would come out as "0\r\n\r\n", which ends the body, so streamed pieces
// need at least one byte.
QByteArray chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

}  // namespace

// Lookup is case-insensitive because onReadyRead stores names in lower case and the name is
// lowered here. An absent header and an empty one both return an empty array.
QByteArray Request::header(const QByteArray& name) const {
    auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

// A whole answer; answer() adds the Content-Length header when it is sent.
Answer Answer::json(int status, QByteArray body) {
    Answer a;
    a.status = status;
    a.body = std::move(body);
    a.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return a;
}

Answer Answer::text(int status, QByteArray body) {
    Answer a;
    a.status = status;
    a.body = std::move(body);
    a.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return a;
}

// Status keeps its default of 200. The delay applies before every line, the first included, so n
// lines at d ms take about n·d ms.
Answer Answer::lines(const QList<QByteArray>& lines, int delayMs) {
    Answer a;
    a.kind = Kind::stream;
    a.headers = {{"Content-Type", "application/x-ndjson"}};
    for (const auto& line : lines) {
        a.pieces.emplace_back(delayMs, line + "\n");
    }
    return a;
}

// answer() marks the connection busy and never clears it, so later requests on that socket are
// buffered but never parsed.
Answer Answer::hang() {
    Answer a;
    a.kind = Kind::hang;
    return a;
}

// The bytes go out with no status line or headers.
Answer Answer::garbage(QByteArray bytes) {
    Answer a;
    a.kind = Kind::garbage;
    a.body = std::move(bytes);
    return a;
}

// answer() aborts the socket, which resets it at once without sending anything.
Answer Answer::close() {
    Answer a;
    a.kind = Kind::close;
    return a;
}

// buffer holds received bytes that have not yet been turned into a Request. While busy is set,
// onReadyRead parses nothing more, which keeps pipelined responses in order.
struct Server::Connection {
    QByteArray buffer;
    bool busy = false;  // a response is being written
};

// Port 0 lets the system choose a free port; port() and url() report it.
Server::Server() {
    connect(&server_, &QTcpServer::newConnection, this, &Server::onNewConnection);
    server_.listen(QHostAddress::LocalHost, 0);
}

// Detaching from this first stops abort() from firing the disconnected handler, which would erase
// from connections_ while this loop walks it.
Server::~Server() {
    for (auto& [socket, connection] : connections_) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// QTcpServer reports 0 here once it no longer listens, so the port must be read before
// stopListening.
quint16 Server::port() const { return server_.serverPort(); }

// Uses the IPv4 loopback literal because listening was on LocalHost.
QUrl Server::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

// Only new connections are refused; sockets already accepted stay open and keep being answered.
void Server::stopListening() { server_.close(); }

// A FIFO per exact (method, path) pair. The path is compared verbatim as taken from the request
// line, so a query string would have to match too.
void Server::enqueue(const QByteArray& method, const QByteArray& path, Answer answer) {
    queued_[{method, path}].push_back(std::move(answer));
}

// Replaces any earlier standing answer for the pair. The standing answer is copied out on every
// use, so it serves any number of requests.
void Server::setStanding(const QByteArray& method, const QByteArray& path, Answer answer) {
    standing_[{method, path}] = std::move(answer);
}

// Matches on the path alone, whatever the method, in the order the requests arrived.
QList<Request> Server::requestsTo(const QByteArray& path) const {
    QList<Request> out;
    for (const auto& request : requests_) {
        if (request.path == path) {
            out.append(request);
        }
    }
    return out;
}

// Queued answers are consumed front first. Only when the queue for the pair is empty does the
// standing answer apply, and with neither set the result is a 404.
Answer Server::next(const QByteArray& method, const QByteArray& path) {
    auto queued = queued_.find({method, path});
    if (queued != queued_.end() && !queued->second.empty()) {
        Answer answer = std::move(queued->second.front());
        queued->second.erase(queued->second.begin());
        return answer;
    }
    auto standing = standing_.find({method, path});
    if (standing != standing_.end()) {
        return standing->second;
    }
    return Answer::text(404, "404 page not found");
}

void Server::onNewConnection() {
    // One newConnection signal can stand for several pending sockets, so all of them are drained
    // here.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++accepted_;
        ++openConnections_;
        connections_[socket] = std::make_unique<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // erase() returning 0 means the socket is already gone, for example after the destructor
        // detached it. This keeps the counters and the connectionClosed signal from firing twice.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (connections_.erase(socket) > 0) {
                --openConnections_;
                socket->deleteLater();
                emit connectionClosed();
            }
        });
    }
}

// Handles pipelining by looping over the buffer until it holds no complete request or a response
// is in progress. A request is complete once the blank line is in and Content-Length further bytes
// follow it. For example, "POST /api/chat HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}" needs headerEnd
// + 4 + 2 bytes before it is parsed.
void Server::onReadyRead(QTcpSocket* socket) {
    auto found = connections_.find(socket);
    if (found == connections_.end()) {
        return;
    }
    Connection& connection = *found->second;
    connection.buffer += socket->readAll();
    while (!connection.busy) {
        const auto headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        // Lines are split on LF only; trimmed() then removes the CR that each one carries.
        const QList<QByteArray> headerLines = connection.buffer.left(headerEnd).split('\n');
        Request request;
        // A request line such as "GET /api/tags HTTP/1.1" gives method "GET" and path "/api/tags";
        // the version token is ignored.
        const QList<QByteArray> first = headerLines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < headerLines.size(); ++i) {
            const QByteArray line = headerLines[i].trimmed();
            const auto colon = line.indexOf(':');
            // A colon at position 0, or no colon at all, means there is no header name, so the
            // line is skipped.
            if (colon > 0) {
                request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
            }
        }
        // With no Content-Length the empty value converts to 0, so request bodies are framed by
        // that header alone.
        const qsizetype length = request.header("content-length").toLongLong();
        // The head is parsed again from scratch on each readyRead until the whole body has
        // arrived.
        if (connection.buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = connection.buffer.mid(headerEnd + 4, length);
        connection.buffer.remove(0, headerEnd + 4 + length);
        requests_.append(request);
        emit requestReceived();
        // answer() may abort the socket. If the disconnected handler has already removed the
        // entry, the socket must not be touched again.
        answer(socket, request);
        if (!connections_.count(socket)) {
            return;
        }
    }
}

void Server::answer(QTcpSocket* socket, const Request& request) {
    // Held in a shared_ptr because timers and bytesWritten handlers keep using the Answer after
    // this call returns.
    auto answer = std::make_shared<Answer>(next(request.method, request.path));
    Connection& connection = *connections_.at(socket);
    switch (answer->kind) {
    case Answer::Kind::hang:
        // busy is never cleared for this kind, so nothing more is parsed or answered on this
        // connection.
        connection.busy = true;
        return;
    case Answer::Kind::garbage:
        socket->write(answer->body);
        // disconnectFromHost lets the queued bytes go out before the connection closes.
        socket->disconnectFromHost();
        return;
    case Answer::Kind::close:
        socket->abort();
        return;
    // The connection stays free for keep-alive: busy is never set, so onReadyRead goes on to the
    // next buffered request. For example, text(404, "404 page not found") is sent with
    // Content-Length: 18.
    case Answer::Kind::whole: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer->status) + " " + reasonFor(answer->status) + "\r\n";
        for (const auto& [name, value] : answer->headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Content-Length: " + QByteArray::number(answer->body.size()) + "\r\n\r\n";
        socket->write(head + answer->body);
        return;
    }
    case Answer::Kind::stream: {
        // busy stays set until the last chunk is written and finishResponse runs.
        connection.busy = true;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer->status) + " " + reasonFor(answer->status) + "\r\n";
        for (const auto& [name, value] : answer->headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Transfer-Encoding: chunked\r\n\r\n";
        // A raw answer supplies its own status line and framing among its pieces, so this head is
        // not sent.
        if (!answer->raw) {
            socket->write(head);
        }
        if (answer->generate) {
            // Each time the socket drains, generateMore refills it. The handler stays connected,
            // but it does nothing once generate has been reset.
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, answer] { generateMore(socket, answer); });
            generateMore(socket, answer);
        } else {
            streamNext(socket, answer, 0);
        }
        return;
    }
    }
}

// Walks the pieces one by one, scheduling each write after its delay. A zero delay writes at once
// and recurses, so the zero-delay pieces go out in a single call.
void Server::streamNext(QTcpSocket* socket, std::shared_ptr<Answer> answer, std::size_t index) {
    if (!connections_.count(socket)) {
        return;
    }
    if (index >= answer->pieces.size()) {
        // Closing without the terminating chunk leaves the client with a body that was cut off.
        if (answer->dropAtEnd) {
            socket->disconnectFromHost();
            return;
        }
        socket->write("0\r\n\r\n");
        finishResponse(socket);
        return;
    }
    const auto& [delay, piece] = answer->pieces[index];
    // A timer can fire after the client has gone. The guard and the map lookup catch a socket that
    // has been destroyed or already removed.
    QPointer<QTcpSocket> guard(socket);
    auto write = [this, guard, answer, index] {
        if (!guard || !connections_.count(guard.data())) {
            return;
        }
        guard->write(chunk(answer->pieces[index].second));
        // This counts pieces handed to the socket, not pieces the client is known to have read.
        ++piecesWritten_;
        streamNext(guard.data(), answer, index + 1);
    };
    if (delay > 0) {
        // Using the socket as the timer's context cancels the pending write if the socket is
        // destroyed first.
        QTimer::singleShot(delay, socket, write);
    } else {
        write();
    }
}

// Keeps at most about 1 MiB (1 << 20 = 1048576 bytes) waiting in the socket and then waits for
// bytesWritten, so an endless generator does not fill memory. When the generator runs dry it is
// reset, which makes later bytesWritten calls return early. A raw stream then just closes, while a
// chunked one ends with the last chunk.
void Server::generateMore(QTcpSocket* socket, std::shared_ptr<Answer> answer) {
    if (!connections_.count(socket) || !answer->generate) {
        return;
    }
    while (socket->bytesToWrite() < (1 << 20)) {
        auto piece = answer->generate();
        if (!piece) {
            answer->generate = nullptr;
            if (answer->raw) {
                socket->disconnectFromHost();
                return;
            }
            socket->write("0\r\n\r\n");
            finishResponse(socket);
            return;
        }
        socket->write(answer->raw ? *piece : chunk(*piece));
        ++piecesWritten_;
    }
}

// readyRead does not fire again for bytes that were already read into the buffer, so pipelined
// requests are resumed here. The resume waits a turn of the event loop instead of recursing from
// inside streamNext or generateMore.
void Server::finishResponse(QTcpSocket* socket) {
    auto found = connections_.find(socket);
    if (found == connections_.end()) {
        return;
    }
    found->second->busy = false;
    if (!found->second->buffer.isEmpty()) {
        QTimer::singleShot(0, socket, [this, socket] { onReadyRead(socket); });
    }
}

}  // namespace FakeOllama
