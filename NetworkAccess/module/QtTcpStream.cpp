// TcpStream over Qt Network's TCP socket.
#include "QtTcpStream.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include "NetworkAccess/NetworkModule.h"

namespace NetworkAccess {

// The socket has no parent, and the stream deletes it. Four socket signals feed the one changed
// handler, and each signal reads the handler anew when it fires, so setHandlers may come after
// construction.
QtTcpStream::QtTcpStream() : socket_(new QTcpSocket) {
    auto changed = [this] {
        if (changed_) changed_();
    };
    QObject::connect(socket_, &QTcpSocket::connected, socket_, changed);
    QObject::connect(socket_, &QTcpSocket::readyRead, socket_, changed);
    QObject::connect(socket_, &QTcpSocket::disconnected, socket_, changed);
    QObject::connect(socket_, &QTcpSocket::errorOccurred, socket_, changed);
    QObject::connect(socket_, &QTcpSocket::bytesWritten, socket_, [this] {
        if (wrote_) wrote_();
    });
}

QtTcpStream::~QtTcpStream() {
    // No handler runs once the stream is gone; the socket itself goes later,
    // never inside one of its own signals.
    socket_->disconnect();
    // The disconnect comes before the abort, so the signals that abort emits reach no handler.
    socket_->abort();
    socket_->deleteLater();
}

void QtTcpStream::setHandlers(std::function<void()> changed, std::function<void()> wrote) {
    changed_ = std::move(changed);
    wrote_ = std::move(wrote);
}

void QtTcpStream::connectToHost(const QString& host, quint16 port) {
    // Only a loopback host skips the proxy; any other host keeps the socket's default proxy
    // setting.
    if (isLoopbackHost(host)) socket_->setProxy(QNetworkProxy::NoProxy);
    socket_->connectToHost(host, port);
}

TcpStream::State QtTcpStream::state() const {
    // HostLookup, Connecting, Bound and Listening all count as connecting, through the default
    // branch.
    switch (socket_->state()) {
        case QAbstractSocket::UnconnectedState: return State::unconnected;
        case QAbstractSocket::ConnectedState: return State::connected;
        case QAbstractSocket::ClosingState: return State::closing;
        default: return State::connecting;
    }
}

qint64 QtTcpStream::bytesAvailable() const { return socket_->bytesAvailable(); }

QByteArray QtTcpStream::readAll() { return socket_->readAll(); }

void QtTcpStream::write(const QByteArray& data) { socket_->write(data); }

// Unlike the destructor, this keeps the connections, so changed runs for the dropped connection.
void QtTcpStream::abort() { socket_->abort(); }

}  // namespace NetworkAccess
