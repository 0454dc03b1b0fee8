/*
 * Moves a path into a freedesktop-style trash. The item goes to files/ under a free name, and a
 * matching .trashinfo under info/ records its original path and deletion time. A name is reserved
 * by creating its info file exclusively, then the item is renamed into place, and any later
 * failure removes that info file again. Because only rename() is used, the item must be on the
 * same file system as the trash.
 */
#include "Parvelle/Platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Parvelle {

namespace {
// Names tried in the trash before giving up: "name", "name.2", "name.3" ...
constexpr int kMaxNameAttempts = 10000;

// Sets 0700 even when the folder already existed.
bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// Continues after short writes, retries writes interrupted by a signal, and treats a write of zero
// bytes as a failure.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }
}  // namespace

FreedesktopTrash::FreedesktopTrash(QString trashDirectory, std::function<QDateTime()> now)
    : m_directory(std::move(trashDirectory)), m_now(std::move(now)) {
    // An empty directory means the user's generic data location plus /Trash.
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray FreedesktopTrash::trashInfo(const QString& path, const QDateTime& deletedAt) {
    QByteArray info = "[Trash Info]\nPath=";
    // Slashes are kept and other special characters are percent-encoded; for example, "/tmp/a b"
    // becomes "/tmp/a%20b".
    info += QUrl::toPercentEncoding(path, "/");
    info += "\nDeletionDate=";
    // Local time, with no zone and no fraction of a second.
    info += deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    info += "\n";
    return info;
}

bool FreedesktopTrash::moveToTrash(const QString& path, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!QDir::isAbsolutePath(path)) return fail(QStringLiteral("%1 is not an absolute path").arg(path));
    const QByteArray source = QFile::encodeName(QDir::cleanPath(path));
    struct stat item {};
    // lstat looks at the entry itself, so a symbolic link is trashed as the link.
    if (::lstat(source.constData(), &item) != 0) return fail(QStringLiteral("%1: %2").arg(path, errnoText()));

    const QString files = m_directory + QStringLiteral("/files");
    const QString infos = m_directory + QStringLiteral("/info");
    if (!makePrivateFolder(files) || !makePrivateFolder(infos))
        return fail(QStringLiteral("the trash folder %1 could not be made").arg(m_directory));

    // Cleaning drops a trailing slash, so "/tmp/dir/" is trashed under the name "dir".
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    const QDateTime deletedAt = m_now ? m_now() : QDateTime::currentDateTime();
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString candidate = attempt == 1 ? name : name + u'.' + QString::number(attempt);
        const QByteArray infoPath = QFile::encodeName(infos + u'/' + candidate + QStringLiteral(".trashinfo"));
        // The info file is made first and exclusively: it reserves the name.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // EEXIST means another entry holds this name; any other error ends the attempt.
            if (errno == EEXIST) continue;
            return fail(QStringLiteral("the trash entry could not be written: %1").arg(errnoText()));
        }
        const QByteArray target = QFile::encodeName(files + u'/' + candidate);
        struct stat taken {};
        // An item already in files/ without its info file also blocks the name: the reservation is
        // given back and the next name is tried.
        if (::lstat(target.constData(), &taken) == 0) {
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        const bool written = writeAll(fd, trashInfo(QDir::cleanPath(path), deletedAt));
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.constData());
            return fail(QStringLiteral("the trash entry could not be written"));
        }
        if (::rename(source.constData(), target.constData()) != 0) {
            // Saved before unlink() can overwrite errno.
            const int code = errno;
            ::unlink(infoPath.constData());
            if (code == EXDEV)
                return fail(QStringLiteral("%1 is on another file system than the trash").arg(path));
            return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
        }
        return true;
    }
    return fail(QStringLiteral("no free name in the trash for %1").arg(name));
}

}  // namespace Parvelle
