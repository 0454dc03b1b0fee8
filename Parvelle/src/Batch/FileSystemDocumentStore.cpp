#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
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

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

// The stamp of bytes just written and synced through `fd`.
FileStamp stampOf(int fd, std::span<const std::uint8_t> data) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw DocumentFileError(systemReason(errno));
    const QByteArrayView bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    return {static_cast<std::int64_t>(data.size()), modifiedNs(st), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

// Writes the file at `path` directly, failing when anything is there already.
FileStamp createInPlace(std::span<const std::uint8_t> data, const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        throw DocumentFileError(systemReason(err), err == EEXIST ? DocumentFileError::Reason::alreadyExists
                                                                 : DocumentFileError::Reason::other);
    }
    const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    const int err = errno;
    std::optional<FileStamp> stamp;
    if (ok) {
        try {
            stamp = stampOf(fd, data);
        } catch (const DocumentFileError&) {
        }
    }
    ::close(fd);
    if (!stamp) {
        ::unlink(path.constData());  // our own half-written file, never someone else's
        throw DocumentFileError(systemReason(ok ? EIO : err));
    }
    return *stamp;
}

// A new temporary file beside a destination, written and synced: its name
// (empty when the folder takes no new file) and the stamp of what it holds.
struct Temporary {
    QByteArray name;
    FileStamp stamp;
};

Temporary writeTemporary(std::span<const std::uint8_t> data, const QString& path, mode_t mode) {
    const QFileInfo info(path);
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int err = errno;
    std::optional<FileStamp> stamp;
    if (ok) {
        try {
            stamp = stampOf(fd, data);
        } catch (const DocumentFileError&) {
        }
    }
    ::close(fd);
    if (!stamp) {
        ::unlink(tmpl.constData());
        throw DocumentFileError(systemReason(ok ? EIO : err));
    }
    return {tmpl, *stamp};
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
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A socket (and a device with no driver behind it) cannot be opened at
        // all: its kind, which stat reads without opening it, says why.
        const int err = errno;
        struct stat st {};
        if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            throw DocumentFileError(notRegularReason(st.st_mode));
        throw DocumentFileError(systemReason(err));
    }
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

// Anything at the destination that is not the file written there (a symbolic
// link included, which is never followed) is a changed copy, left as it is;
// the new bytes go to a temporary file beside it that then takes its name, so
// that a link made there meanwhile is replaced, never followed.
FileStamp FileSystemDocumentStore::write(std::span<const std::uint8_t> data, const QString& path,
                                         const FileStamp& written) const {
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0) throw DocumentFileError(systemReason(errno), DocumentFileError::Reason::changed);
    if (S_ISLNK(st.st_mode) || !matches(path, written))
        throw DocumentFileError("the copy was changed", DocumentFileError::Reason::changed);
    const Temporary temporary = writeTemporary(data, path, st.st_mode & 07777);
    if (temporary.name.isEmpty()) throw DocumentFileError(systemReason(errno));
    if (::rename(temporary.name.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.name.constData());
        throw DocumentFileError(systemReason(err));
    }
    return temporary.stamp;
}

FileStamp FileSystemDocumentStore::create(std::span<const std::uint8_t> data, const QString& path) const {
    const QByteArray target = QFile::encodeName(path);
    const Temporary temporary = writeTemporary(data, path, 0666 & ~Common::processUmask());
    const QByteArray& tmpl = temporary.name;
    // The folder does not take temporary files: write the name itself, exclusively.
    if (tmpl.isEmpty()) return createInPlace(data, target);
    // Move the finished file into place only if the name is still free.
    if (::renameat2(AT_FDCWD, tmpl.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return temporary.stamp;
    int err = errno;
    if (err == EEXIST) {
        ::unlink(tmpl.constData());
        throw DocumentFileError(systemReason(err), DocumentFileError::Reason::alreadyExists);
    }
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // No exclusive rename on this file system: a hard link is exclusive too.
        if (::link(tmpl.constData(), target.constData()) == 0) {
            ::unlink(tmpl.constData());
            return temporary.stamp;
        }
        err = errno;
        if (err == EEXIST) {
            ::unlink(tmpl.constData());
            throw DocumentFileError(systemReason(err), DocumentFileError::Reason::alreadyExists);
        }
        ::unlink(tmpl.constData());
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) return createInPlace(data, target);
        throw DocumentFileError(systemReason(err));
    }
    ::unlink(tmpl.constData());
    throw DocumentFileError(systemReason(err));
}

// The size and modification time first; the digest only when both agree.
bool FileSystemDocumentStore::matches(const QString& path, const FileStamp& stamp) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == stamp.size && modifiedNs(st) == stamp.modifiedNs;
    if (same) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::vector<char> chunk(std::size_t{1} << 20);
        std::int64_t total = 0;
        while (total <= stamp.size) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                same = n == 0;
                break;
            }
            hash.addData(QByteArrayView(chunk.data(), n));
            total += n;
        }
        same = same && total == stamp.size && hash.result() == stamp.digest;
    }
    ::close(fd);
    return same;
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
