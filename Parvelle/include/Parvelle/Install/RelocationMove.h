#pragma once
// The move of the running install folder into ~/Applications and the switch
// to the new copy.
//
// perform() puts a copy in place: a staging copy beside the destination
// (".incoming"), an existing copy at the destination to the trash, then the
// staging copy into place by a rename. The source is never changed. It
// refuses, touching nothing, a source without the marker, a running copy and
// a destination that lie one inside the other, a running copy inside the
// staging folder, and an existing destination without the marker: only a copy
// of the app is ever replaced. A staging folder left by an earlier attempt is
// removed only when it is wholly the app's own (the marker, and nothing that a
// copy of the source would not hold); anything else there goes to the trash.
//
// RelocationMover runs perform() off the main thread, then points the
// autostart entry at the new copy, starts it and quits once it runs.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Parvelle/Install/Relaunch.h"

namespace Parvelle {

class FileOperations;
class LoginItemService;
class Trash;

namespace RelocationMove {
// Why the folder `from` can never be moved to `to`, from where the two lie
// alone (links resolved): one lies inside the other, or `from` lies inside the
// staging folder of `to`. None when they are apart.
std::optional<QString> conflict(const QString& from, const QString& to);
// None on success; otherwise what went wrong.
std::optional<QString> perform(const QString& from, const QString& to, FileOperations& files, Trash& trash);
}  // namespace RelocationMove

class RelocationMover : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        FileOperations* files = nullptr;
        Trash* trash = nullptr;
        // The autostart entry; none: there is none to follow the move.
        LoginItemService* loginItem = nullptr;
        Relaunch::Dependencies relaunch;
        // Ends this copy once the new one runs.
        std::function<void()> quit;
    };

    explicit RelocationMover(Dependencies dependencies, QObject* parent = nullptr);

    // Moves the folder `from` to `to` and switches to the copy there. `failed`
    // tells of any failure; this copy then keeps running.
    void start(const QString& from, const QString& to);
    bool isBusy() const { return m_busy; }

signals:
    void failed(const QString& error);

private:
    void moved(const QString& to, const std::optional<QString>& error);

    Dependencies m_dependencies;
    Relaunch m_relaunch;
    bool m_busy = false;
};

}  // namespace Parvelle
