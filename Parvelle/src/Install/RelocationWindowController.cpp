#include "Parvelle/Install/RelocationWindowController.h"

#include <QEvent>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Install/RelocationView.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

RelocationWindowController::RelocationWindowController(RelocationOffer::Move move, QObject* parent)
    : QObject(parent), m_move(std::move(move)) {}

RelocationWindowController::~RelocationWindowController() {
    if (m_window) m_window->removeEventFilter(this);
    delete m_window;
    delete m_offer;
}

RelocationView* RelocationWindowController::window() const { return m_window; }

RelocationOffer* RelocationWindowController::offer() const { return m_offer; }

void RelocationWindowController::present(const QString& bundle, const QString& destination,
                                         std::function<void()> onDecline) {
    if (m_window) {
        presentWindow(m_window);
        return;
    }
    if (!m_offer) {
        QPointer<RelocationWindowController> weak(this);
        auto decline = [weak, onDecline = std::move(onDecline)] {
            if (onDecline) onDecline();
            if (weak && weak->m_window) weak->m_window->close();
        };
        m_offer = new RelocationOffer(bundle, destination, std::move(decline), m_move, this);
        // A move whose window was closed while it ran tells its failure all the same.
        connect(m_offer, &RelocationOffer::stateChanged, this, [this](RelocationOffer::State state) {
            if (state == RelocationOffer::State::failed && !m_window) showWindow();
        });
    }
    showWindow();
}

void RelocationWindowController::showWindow() {
    auto* window = new RelocationView(*m_offer);
    window->setWindowTitle(AppStrings::Relocation::windowTitle);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Theme::followSystem(window);
    window->adjustSize();
    window->setFixedHeight(window->sizeHint().height());
    // The view's height follows its text as the state changes.
    connect(m_offer, &RelocationOffer::stateChanged, window, [window] {
        window->setFixedHeight(window->sizeHint().height());
    });
    window->installEventFilter(this);
    m_window = window;
    WindowCentering::center(window);
    presentWindow(window);
}

bool RelocationWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The type is looked at first, so the pointer is read only for a view that
    // is whole (a view being deleted still sends events after its own part is gone).
    if (event->type() == QEvent::Close && watched == m_window) windowWillClose();
    return QObject::eventFilter(watched, event);
}

void RelocationWindowController::windowWillClose() {
    QPointer<RelocationView> window = m_window;
    m_window = nullptr;
    if (window) {
        window->removeEventFilter(this);
        window->deleteLater();
    }
    // Closed while the move runs: no decline, and the offer stays to show how the move ends.
    if (m_offer && m_offer->state() == RelocationOffer::State::moving) return;
    // Closing counts as declining, once; the closing step of the decline finds no window.
    QPointer<RelocationOffer> offer = m_offer;
    m_offer = nullptr;
    if (offer) {
        if (!offer->didDecline()) offer->decline();
        offer->deleteLater();
    }
}

}  // namespace Parvelle
