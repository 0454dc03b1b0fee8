#pragma once
// An in-process stand-in for the Ollama server on an ephemeral 127.0.0.1 port.
// It speaks HTTP/1.1 (keep-alive, chunked streams), answers each method and
// path from a script, and logs every request it receives.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace FakeOllama {

struct Request {
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

struct Answer {
    enum class Kind {
        whole,    // status, headers and the whole body with Content-Length
        stream,   // status 200 (or another) and a chunked body, piece by piece
        hang,     // reads the request and never answers
        garbage,  // writes bytes that are not HTTP, then closes
        close,    // closes the connection without answering
    };
    Kind kind = Kind::whole;
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // stream: pieces written one after another, each after its delay (ms).
    std::vector<std::pair<int, QByteArray>> pieces;
    // stream: close the connection after the pieces, without the last chunk.
    bool dropAtEnd = false;
    // stream: pieces made on demand (until it returns nothing), for long streams.
    std::function<std::optional<QByteArray>()> generate;
    // stream with generate: the pieces are the whole answer as it is sent (head
    // and framing included); the connection closes after the last.
    bool raw = false;

    static Answer json(int status, QByteArray body);
    static Answer text(int status, QByteArray body);
    // Each line gets its LF; `delayMs` before each line.
    static Answer lines(const QList<QByteArray>& lines, int delayMs = 0);
    static Answer hang();
    static Answer garbage(QByteArray bytes);
    static Answer close();
};

class Server : public QObject {
    Q_OBJECT
public:
    Server();
    ~Server() override;

    quint16 port() const;
    QUrl url() const;

    // Answers used once each, in order, for the method and path; after them
    // the standing answer, else 404 "404 page not found".
    void enqueue(const QByteArray& method, const QByteArray& path, Answer answer);
    void setStanding(const QByteArray& method, const QByteArray& path, Answer answer);

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QByteArray& path) const;
    int openConnections() const { return openConnections_; }
    int connectionsAccepted() const { return accepted_; }
    // Stream pieces written before the client went away.
    qint64 piecesWritten() const { return piecesWritten_; }

    // Stops listening so that the port refuses connections.
    void stopListening();

signals:
    void requestReceived();
    void connectionClosed();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void streamNext(QTcpSocket* socket, std::shared_ptr<Answer> answer, std::size_t index);
    void generateMore(QTcpSocket* socket, std::shared_ptr<Answer> answer);
    void finishResponse(QTcpSocket* socket);
    Answer next(const QByteArray& method, const QByteArray& path);

    QTcpServer server_;
    std::map<std::pair<QByteArray, QByteArray>, std::vector<Answer>> queued_;
    std::map<std::pair<QByteArray, QByteArray>, Answer> standing_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    QList<Request> requests_;
    int openConnections_ = 0;
    int accepted_ = 0;
    qint64 piecesWritten_ = 0;
};

}  // namespace FakeOllama
