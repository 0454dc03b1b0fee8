#pragma once
// Decides once per launch whether to offer the move into ~/Applications and
// runs it when the user accepts. Only a marked install folder outside the
// settled places is offered the move, never one that the move would reach
// into: the destination (through a link, say), a folder inside it, or a folder
// inside its staging folder. The window and the mover are made on first use.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "Parvelle/Install/Relaunch.h"
#include "Parvelle/Install/RelocationWindowController.h"

namespace Parvelle {

class FileOperations;
class LoginItemService;
class RelocationMover;
class Trash;

class RelocationCoordinator : public QObject {
    Q_OBJECT
public:
    struct Environment {
        QString executablePath;  // this process's executable
        QString homeDirectory;
        FileOperations* files = nullptr;
        Trash* trash = nullptr;
        LoginItemService* loginItem = nullptr;  // the autostart entry that follows the move; may be none
        Relaunch::Dependencies relaunch;
        std::function<void()> quit;
    };

    explicit RelocationCoordinator(Environment environment, QObject* parent = nullptr);
    ~RelocationCoordinator() override;

    // The install folder and where the move would put it, when an offer is
    // due for this copy; none when it is settled, unmarked or already there.
    struct Plan {
        QString bundle;
        QString destination;
    };
    std::optional<Plan> plan() const;

    // Shows the offer when one is due; true when it was shown. onDecline runs
    // when the user declines (a button, or closing the window).
    bool offerIfDue(std::function<void()> onDecline);

    RelocationWindowController& window() { return m_window; }

private:
    void startMove(const QString& bundle, const QString& destination, std::function<void()> failed);

    Environment m_environment;
    RelocationWindowController m_window;
    std::unique_ptr<RelocationMover> m_mover;
};

}  // namespace Parvelle
