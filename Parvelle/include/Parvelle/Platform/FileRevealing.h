#pragma once
// Shows a file to the user in the desktop's file manager, selected in its folder.

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

namespace Parvelle {

class FileRevealing {
public:
    virtual ~FileRevealing() = default;
    // Returns at once; the file manager opens when it answers.
    virtual void reveal(const QString& path) = 0;
};

// The freedesktop FileManager1 service (ShowItems with the file's URI); when
// no file manager answers, the file's folder is opened with the desktop's
// handler instead.
class FileManagerRevealer : public QObject, public FileRevealing {
    Q_OBJECT
public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    // The session bus (reached on the first reveal) and QDesktopServices::openUrl.
    explicit FileManagerRevealer(QObject* parent = nullptr);
    FileManagerRevealer(const QDBusConnection& bus, OpenUrl openUrl, QObject* parent = nullptr);

    void reveal(const QString& path) override;

    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");
    static constexpr int timeoutMs = 3000;

signals:
    // The reveal went through one way or the other (for tests).
    void revealed(const QString& path, bool byFileManager);

private:
    void openFolder(const QString& path);

    std::optional<QDBusConnection> bus_;
    OpenUrl openUrl_;
};

}  // namespace Parvelle
