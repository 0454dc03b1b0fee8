#pragma once
// Makes a folder read-only for the life of the object: by its mode for an
// ordinary user, by the immutable flag for root (whom modes do not stop).
// `holds()` says whether writing into it is really refused here; tests that
// need it skip otherwise.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>

namespace ParvelleTest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path)) {
        if (geteuid() == 0) {
            m_immutable = setImmutable(true);
        } else {
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QString probe = QDir(m_path).filePath(QStringLiteral(".probe"));
        QFile file(probe);
        m_holds = !file.open(QIODevice::WriteOnly);
        if (!m_holds) {
            file.close();
            QFile::remove(probe);
        }
    }
    ~ReadOnlyFolder() {
        if (m_immutable) setImmutable(false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const { return m_holds; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    bool m_immutable = false;
    bool m_holds = false;
};

}  // namespace ParvelleTest
