#include "Parvelle/App/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Parvelle {

namespace {
const QByteArray kShow = QByteArrayLiteral("show\n");
// A request is one short line: a peer that sends more is cut off.
constexpr qsizetype kMaxRequest = 64;

QString defaultName() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/parvelle-instance");
}

bool fillAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// A connection to the socket at the path, or -1; sending waits at most a second.
int connectTo(const QString& name) {
    sockaddr_un address;
    if (!fillAddress(QFile::encodeName(name), address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const timeval second{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_name(serverName.isEmpty() ? defaultName() : std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    while (!m_clients.empty()) drop(m_clients.begin()->first);
    if (m_server >= 0) {
        delete m_accepting;
        ::close(m_server);
    }
}

bool SingleInstance::notifyRunning() const {
    const int fd = connectTo(m_name);
    if (fd < 0) return false;
    qsizetype sent = 0;
    while (sent < kShow.size()) {
        const ssize_t n = ::send(fd, kShow.constData() + sent, static_cast<std::size_t>(kShow.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += n;
    }
    ::close(fd);
    return true;
}

bool SingleInstance::answers(const QString& serverName) {
    const int fd = connectTo(serverName);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void SingleInstance::release() {
    if (m_server < 0) return;
    while (!m_clients.empty()) drop(m_clients.begin()->first);
    delete m_accepting;
    m_accepting = nullptr;
    ::close(m_server);
    m_server = -1;
    QFile::remove(m_name);
}

bool SingleInstance::claim() {
    if (m_server >= 0) return true;
    if (notifyRunning()) return false;
    // Nobody answers: a socket file left behind by a copy that crashed is stale.
    QFile::remove(m_name);
    // Another copy that started at the same moment and won the socket is told to show itself.
    if (!listen()) return !notifyRunning();
    return true;
}

// Binds in a private folder beside the name, makes the socket the user's
// alone, then moves it into place: nobody else can connect in between.
bool SingleInstance::listen() {
    const QByteArray name = QFile::encodeName(m_name);
    QByteArray folder = QFile::encodeName(QFileInfo(m_name).absolutePath()) + "/.parvelle-instance-XXXXXX";
    sockaddr_un address;
    if (!fillAddress(folder + "/s", address) || !mkdtemp(folder.data())) return false;
    const QByteArray bound = folder + "/s";
    fillAddress(bound, address);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0;
    // Never over a socket another copy has just put there.
    ok = ok && ::link(bound.constData(), name.constData()) == 0;
    ::unlink(bound.constData());
    ::rmdir(folder.constData());
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    m_server = fd;
    m_accepting = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    for (;;) {
        const int client = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        m_clients[client].notifier = notifier;
        connect(notifier, &QSocketNotifier::activated, this, [this, client] { read(client); });
    }
}

void SingleInstance::read(int client) {
    auto found = m_clients.find(client);
    if (found == m_clients.end()) return;
    char buffer[kMaxRequest];
    for (;;) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more may come
        if (n > 0) {
            QByteArray& received = found->second.received;
            received.append(buffer, n);
            if (received.contains("show")) {
                drop(client);
                emit activationRequested();
                return;
            }
            if (received.size() <= kMaxRequest) continue;
        }
        drop(client);  // the end, a failure, or too much
        return;
    }
}

void SingleInstance::drop(int client) {
    auto found = m_clients.find(client);
    if (found == m_clients.end()) return;
    delete found->second.notifier;
    ::close(client);
    m_clients.erase(found);
}

}  // namespace Parvelle
