/*
 * Adapts a QTcpSocket to TcpStream: the stream owns the socket on the heap and passes its signals
 * to the two stored handlers, while each query and write goes straight to the socket. Copying is
 * deleted, since the connections capture this.
 */
#pragma once
#include "NetworkAccess/TcpStream.h"

class QTcpSocket;

namespace NetworkAccess {

class QtTcpStream final : public TcpStream {
public:
    QtTcpStream();
    ~QtTcpStream() override;
    QtTcpStream(const QtTcpStream&) = delete;
    QtTcpStream& operator=(const QtTcpStream&) = delete;

    void setHandlers(std::function<void()> changed, std::function<void()> wrote) override;
    void connectToHost(const QString& host, quint16 port) override;
    State state() const override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    void write(const QByteArray& data) override;
    void abort() override;

private:
    QTcpSocket* socket_;
    std::function<void()> changed_;
    std::function<void()> wrote_;
};

}  // namespace NetworkAccess
