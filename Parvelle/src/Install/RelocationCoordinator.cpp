/*
 * Decides whether to offer moving the app out of a fragile location and runs the move once the
 * user accepts. plan() chains InstallBundle::folderOf, InstallLocation::judge,
 * InstallLocation::destination and RelocationMove::conflict, and gives up at the first step that
 * fails. offerIfDue shows the plan in m_window. The window's move request comes back to startMove,
 * which builds one RelocationMover on demand and reports its failure back through the caller's
 * callback.
 */
#include "Parvelle/Install/RelocationCoordinator.h"

#include "Parvelle/Install/InstallBundle.h"
#include "Parvelle/Install/InstallLocation.h"
#include "Parvelle/Install/RelocationMove.h"

namespace Parvelle {

RelocationCoordinator::RelocationCoordinator(Environment environment, QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_window([this](const QString& bundle, const QString& destination, std::function<void()> failed) {
          startMove(bundle, destination, std::move(failed));
      }) {}

RelocationCoordinator::~RelocationCoordinator() = default;

std::optional<RelocationCoordinator::Plan> RelocationCoordinator::plan() const {
    // Without file services, no bundle can be checked, so nothing is offered.
    if (!m_environment.files) return std::nullopt;
    const auto bundle =
        InstallBundle::folderOf(m_environment.executablePath, m_environment.homeDirectory, *m_environment.files);
    if (!bundle) return std::nullopt;
    // A settled bundle needs no offer.
    if (!InstallLocation::judge(*bundle, m_environment.homeDirectory).isFragile()) return std::nullopt;
    const auto destination = InstallLocation::destination(*bundle, m_environment.homeDirectory);
    // A move that could only fail, or take the running copy with it, is never offered.
    if (!destination || RelocationMove::conflict(*bundle, *destination)) return std::nullopt;
    return Plan{*bundle, *destination};
}

bool RelocationCoordinator::offerIfDue(std::function<void()> onDecline) {
    const auto due = plan();
    // Returns false when nothing is due; onDecline is then neither stored nor called.
    if (!due) return false;
    m_window.present(due->bundle, due->destination, std::move(onDecline));
    return true;
}

void RelocationCoordinator::startMove(const QString& bundle, const QString& destination,
                                      std::function<void()> failed) {
    // The mover is built on the first accepted move and reused, so a retry after a failure shares
    // the same Relaunch.
    if (!m_mover) {
        RelocationMover::Dependencies deps;
        deps.files = m_environment.files;
        deps.trash = m_environment.trash;
        deps.loginItem = m_environment.loginItem;
        deps.relaunch = m_environment.relaunch;
        deps.quit = m_environment.quit;
        m_mover = std::make_unique<RelocationMover>(std::move(deps));
    }
    // A move already under way ignores further requests.
    if (m_mover->isBusy()) return;
    // The connection is held in a shared pointer so the handler can disconnect itself. Each
    // attempt connects afresh, and its callback runs at most once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_mover.get(), &RelocationMover::failed, this,
                          [connection, failed = std::move(failed)](const QString& error) {
                              QObject::disconnect(*connection);
                              qWarning("Parvelle: the move did not finish: %s", qPrintable(error));
                              failed();
                          });
    m_mover->start(bundle, destination);
}

}  // namespace Parvelle
