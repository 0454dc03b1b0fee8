#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "Parvelle/Batch/DocumentCleaning.h"
#include "common/Files.h"
#include "common/Memory.h"

namespace Parvelle {

namespace {

std::string systemReason(int err) { return std::strerror(err); }

bool writeAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the file at `path` directly, failing when anything is there already.
void createInPlace(std::span<const std::uint8_t> data, const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        throw DocumentFileError(systemReason(err), err == EEXIST ? DocumentFileError::Reason::alreadyExists
                                                                 : DocumentFileError::Reason::other);
    }
    const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(path.constData());  // our own half-written file, never someone else's
        throw DocumentFileError(systemReason(err));
    }
}

// Writes the bytes to a new temporary file beside `path` with this mode, synced,
// and answers its name; empty when the folder takes no new file.
QByteArray writeTemporary(std::span<const std::uint8_t> data, const QString& path, mode_t mode) {
    const QFileInfo info(path);
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmpl.constData());
        throw DocumentFileError(systemReason(err));
    }
    return tmpl;
}

// Why a file that is not a regular file is not read: reading a named pipe
// waits for a writer that may never come, and a device may never end.
std::string notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return systemReason(EISDIR);
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

}  // namespace

// Opened without waiting (a named pipe would otherwise block the open until a
// writer comes), and read only when it is a regular file. Read with read(),
// never through a mapping: a file that another program shortens meanwhile gives
// fewer bytes, not a fault. At most one byte past the document limit is read,
// which is enough to tell that the file is too large.
std::vector<std::uint8_t> FileSystemDocumentStore::read(const QString& path) const {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw DocumentFileError(systemReason(errno));
    std::vector<std::uint8_t> out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw DocumentFileError(systemReason(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DocumentFileError(notRegularReason(st.st_mode));
    }
    constexpr auto limit = static_cast<std::size_t>(maxDocumentFileBytes) + 1;
    // Room for the size the file had, and a byte more to see its end in the
    // same pass; a file that grows meanwhile gets more room as it is read.
    const std::size_t expected =
        st.st_size > 0 ? std::min(static_cast<std::size_t>(st.st_size) + 1, limit) : std::size_t{1} << 16;
    out.reserve(expected);
    Common::adviseHugePages(out.data(), out.capacity());
    out.resize(expected);
    std::size_t at = 0;
    while (at < limit) {
        if (at == out.size()) out.resize(std::min(out.size() * 2, limit));
        const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw DocumentFileError(systemReason(err));
        }
        if (n == 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(at);
    // A file that shrank, or grew, leaves spare room worth giving back.
    if (out.capacity() - at > at / 8 + (std::size_t{1} << 16)) out.shrink_to_fit();
    return out;
}

// A symbolic link at the destination is refused rather than written through;
// the new bytes go to a temporary file beside it that then takes its name, so
// that a link made there meanwhile is replaced, never followed.
void FileSystemDocumentStore::write(std::span<const std::uint8_t> data, const QString& path) const {
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    const bool existed = ::lstat(target.constData(), &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) throw DocumentFileError(systemReason(ELOOP));
    const mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~Common::processUmask());
    const QByteArray temporary = writeTemporary(data, path, mode);
    if (temporary.isEmpty()) throw DocumentFileError(systemReason(errno));
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.constData());
        throw DocumentFileError(systemReason(err));
    }
}

void FileSystemDocumentStore::create(std::span<const std::uint8_t> data, const QString& path) const {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray tmpl = writeTemporary(data, path, 0666 & ~Common::processUmask());
    if (tmpl.isEmpty()) {
        // The folder does not take temporary files: write the name itself, exclusively.
        createInPlace(data, target);
        return;
    }
    // Move the finished file into place only if the name is still free.
    if (::renameat2(AT_FDCWD, tmpl.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return;
    int err = errno;
    if (err == EEXIST) {
        ::unlink(tmpl.constData());
        throw DocumentFileError(systemReason(err), DocumentFileError::Reason::alreadyExists);
    }
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // No exclusive rename on this file system: a hard link is exclusive too.
        if (::link(tmpl.constData(), target.constData()) == 0) {
            ::unlink(tmpl.constData());
            return;
        }
        err = errno;
        if (err == EEXIST) {
            ::unlink(tmpl.constData());
            throw DocumentFileError(systemReason(err), DocumentFileError::Reason::alreadyExists);
        }
        ::unlink(tmpl.constData());
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
            createInPlace(data, target);
            return;
        }
        throw DocumentFileError(systemReason(err));
    }
    ::unlink(tmpl.constData());
    throw DocumentFileError(systemReason(err));
}

bool FileSystemDocumentStore::exists(const QString& path) const {
    struct stat st {};
    // lstat: a dangling symbolic link is still something at that name.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<std::int64_t> FileSystemDocumentStore::size(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return info.size();
}

}  // namespace Parvelle
