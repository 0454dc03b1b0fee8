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
    // Called when nothing could show the file (on the thread that asked).
    using Failed = std::function<void()>;

    virtual ~FileRevealing() = default;
    // Returns at once; the file manager opens when it answers, and `failed`
    // runs when nothing could show the file.
    virtual void reveal(const QString& path, Failed failed = {}) = 0;
};

// The freedesktop FileManager1 service (ShowItems with the file's URI); when
// no file manager answers, the file's folder is opened with the desktop's
// handler (xdg-open) instead; when that fails too, the reveal has failed.
class FileManagerRevealer : public QObject, public FileRevealing {
    Q_OBJECT
public:
    // Opens a folder's URL and answers, when it knows, whether that worked.
    using OpenUrl = std::function<void(const QUrl&, std::function<void(bool opened)> done)>;

    // The session bus (reached on the first reveal) and xdg-open.
    explicit FileManagerRevealer(QObject* parent = nullptr);
    FileManagerRevealer(const QDBusConnection& bus, OpenUrl openUrl, QObject* parent = nullptr);

    void reveal(const QString& path, Failed failed = {}) override;

    // Opens the URL with xdg-open (arguments as a list, no shell): it fails when
    // xdg-open cannot start or ends with an error.
    static void openWithDesktop(const QUrl& url, std::function<void(bool opened)> done);

    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");
    static constexpr int timeoutMs = 3000;

signals:
    // The reveal went through one way or the other (for tests).
    void revealed(const QString& path, bool byFileManager);

private:
    void openFolder(const QString& path, Failed failed);

    std::optional<QDBusConnection> bus_;
    OpenUrl openUrl_;
};

}  // namespace Parvelle
