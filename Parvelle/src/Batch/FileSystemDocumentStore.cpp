#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Parvelle/Batch/DocumentCleaning.h"

namespace Parvelle {

namespace {

std::string systemReason(int err) { return std::strerror(err); }

// The process's file-creation mask, read without changing it.
mode_t currentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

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

}  // namespace

std::vector<std::uint8_t> FileSystemDocumentStore::read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DocumentFileError(file.errorString().toStdString());
    std::vector<std::uint8_t> out;
    const qint64 size = file.size();
    if (size > 0) {
        // Map the file when the system allows it; otherwise read it.
        if (uchar* mapped = file.map(0, size)) {
            out.assign(mapped, mapped + size);
            file.unmap(mapped);
            return out;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw DocumentFileError(file.errorString().toStdString());
    out.assign(bytes.begin(), bytes.end());
    return out;
}

void FileSystemDocumentStore::write(std::span<const std::uint8_t> data, const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw DocumentFileError(file.errorString().toStdString());
    if (file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size())) !=
        static_cast<qint64>(data.size())) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw DocumentFileError(reason);
    }
    if (!file.commit()) throw DocumentFileError(file.errorString().toStdString());
}

void FileSystemDocumentStore::create(std::span<const std::uint8_t> data, const QString& path) const {
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        // The folder does not take temporary files: write the name itself, exclusively.
        createInPlace(data, target);
        return;
    }
    bool ok = ::fchmod(fd, 0666 & ~currentUmask()) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmpl.constData());
        throw DocumentFileError(systemReason(err));
    }
    // Move the finished file into place only if the name is still free.
    if (::renameat2(AT_FDCWD, tmpl.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return;
    err = errno;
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
