#pragma once
// A one-route HTTP server on 127.0.0.1 for the update client's tests: every
// request gets the status and body set last; the request heads are kept.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace ParvelleTest {

class LoopbackFeedServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    // No Content-Length: the body simply runs until the connection closes.
    bool omitLength = false;
    QList<QByteArray> requests;

    LoopbackFeedServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/releases/appcast.xml")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void answer(QTcpSocket* socket) {
        QByteArray& head = m_pending[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n")) return;
        requests << head;
        m_pending.remove(socket);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/rss+xml\r\n";
        if (!omitLength) response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        socket->write(response);
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// A feed with one item per version, each with its own download page.
inline QByteArray feedOf(const QList<QByteArray>& versions) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:parvelle=\"https://parvelle.example/xml/appcast\">\n"
                     "<channel><title>Parvelle</title><link>https://parvelle.example/</link>\n";
    for (const QByteArray& version : versions)
        xml += "<item><title>Parvelle " + version + "</title><parvelle:version>" + version +
               "</parvelle:version><link>https://parvelle.example/download/" + version + "</link></item>\n";
    xml += "</channel></rss>\n";
    return xml;
}

}  // namespace ParvelleTest
