#pragma once
// One TCP connection, as the model server's client sees it: a byte pipe that
// says when something happened. The implementation over Qt Network lives in
// the network module, which is loaded the first time a connection is made
// (NetworkModule.h), so that an app that never talks to a server never loads
// Qt Network.

#include <functional>

#include <QByteArray>
#include <QString>

namespace NetworkAccess {

class TcpStream {
public:
    enum class State { unconnected, connecting, connected, closing };

    virtual ~TcpStream() = default;

    // changed: the connection was made, data arrived, it closed or failed.
    // wrote: bytes left for the peer. Both are called on the thread that made
    // the stream, from its event loop; never after the stream is gone.
    virtual void setHandlers(std::function<void()> changed, std::function<void()> wrote) = 0;
    // A loopback host is reached directly, never through a proxy.
    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual State state() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual void write(const QByteArray& data) = 0;
    // Drops the connection at once; the handlers run for it before this returns.
    virtual void abort() = 0;
};

}  // namespace NetworkAccess
