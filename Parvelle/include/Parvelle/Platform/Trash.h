#pragma once
// Moving files and folders to the user's trash the way freedesktop desktops
// share it: the item goes to Trash/files/ under a name not yet
// taken there, with a Trash/info/<name>.trashinfo that records where it came
// from and when, so that file managers can restore it.

#include <QDateTime>
#include <QString>
#include <functional>

namespace Parvelle {

class Trash {
public:
    virtual ~Trash() = default;
    // Moves the item at the absolute path to the trash; false, with a reason,
    // when that could not be done (the item is then where it was).
    virtual bool moveToTrash(const QString& path, QString* error) = 0;
};

// The home trash, $XDG_DATA_HOME/Trash. An item on another file system than
// the trash is refused rather than copied.
class FreedesktopTrash : public Trash {
public:
    // trashDirectory: empty for the home trash. now: the deletion time; empty for the clock.
    explicit FreedesktopTrash(QString trashDirectory = {}, std::function<QDateTime()> now = {});

    bool moveToTrash(const QString& path, QString* error) override;
    QString directory() const { return m_directory; }

    // The .trashinfo text for an item: its absolute path percent-encoded (the
    // slashes kept) and the local deletion time as YYYY-MM-DDThh:mm:ss.
    static QByteArray trashInfo(const QString& path, const QDateTime& deletedAt);

private:
    QString m_directory;
    std::function<QDateTime()> m_now;
};

}  // namespace Parvelle
