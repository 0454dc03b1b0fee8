/*
 * Keeps a system tray icon in step with whether a tray panel is there, as a TrayPresence reports
 * it (the system one when none is given). Mark, tooltip and menu are stored so the QSystemTrayIcon
 * can be created late, once show() has been called and the panel is present. When the panel goes
 * away, a single-shot grace timer starts; follow() then compares availability with m_present and
 * shows or hides the icon, emitting presenceChanged only on a real change. Changes in the panel's
 * foreground colour are passed on as panelForegroundChanged.
 */
#include "Parvelle/App/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace Parvelle {

TrayIcon::TrayIcon(std::unique_ptr<TrayPresence> presence, int lossGraceMs, QObject* parent)
    : QObject(parent), m_presence(presence ? std::move(presence) : TrayPresence::system()) {
    m_loss.setSingleShot(true);
    m_loss.setInterval(lossGraceMs);
    connect(&m_loss, &QTimer::timeout, this, &TrayIcon::follow);
    // For example, with a grace of 2000 ms and a panel that returns after 500 ms, follow() runs on
    // its return, stops the timer and finds availability unchanged, so nothing is hidden and
    // nothing is emitted.
    connect(m_presence.get(), &TrayPresence::changed, this, [this] {
        if (m_foreground != m_presence->foreground()) {
            m_foreground = m_presence->foreground();
            emit panelForegroundChanged();
        }
        // A panel that restarts is gone for a moment: fall back only when it stays away.
        if (m_presence->available())
            follow();
        else if (m_present && !m_loss.isActive())
            m_loss.start();
    });
    m_foreground = m_presence->foreground();
    // The first state is read only after connecting; since m_present starts equal to availability,
    // follow() emits only on a later change.
    m_present = m_presence->available();
}

// The icon is created without a parent, so it is deleted here.
TrayIcon::~TrayIcon() { delete m_icon; }

void TrayIcon::setMark(const QIcon& icon, const QString& toolTip) {
    m_mark = icon;
    m_toolTip = toolTip;
    if (m_icon) {
        m_icon->setIcon(icon);
        m_icon->setToolTip(toolTip);
    }
}

void TrayIcon::show() {
    m_shown = true;
    // While no panel is present, m_shown is kept, and follow() creates the icon once a panel
    // appears.
    if (m_present) ensureIcon();
}

void TrayIcon::setContextMenu(QMenu* menu) {
    m_menu = menu;
    if (m_icon) m_icon->setContextMenu(menu);
}

std::optional<QRect> TrayIcon::geometry() const {
    if (!m_icon || !m_present) return std::nullopt;
    const QRect geometry = m_icon->geometry();
    // An invalid or empty rectangle from the platform counts as an unknown position.
    if (!geometry.isValid() || geometry.isEmpty()) return std::nullopt;
    return geometry;
}

std::optional<QColor> TrayIcon::panelForeground() const { return m_foreground; }

void TrayIcon::ensureIcon() {
    if (m_icon) {
        m_icon->show();
        return;
    }
    m_icon = new QSystemTrayIcon(m_mark);
    m_icon->setToolTip(m_toolTip);
    if (m_menu) m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked(geometry().value_or(QRect()));
    });
    m_icon->show();
}

void TrayIcon::follow() {
    // The timer is stopped so that a pending loss is cancelled when the panel returns before the
    // grace ends.
    m_loss.stop();
    const bool available = m_presence->available();
    if (available == m_present) return;
    m_present = available;
    if (available && m_shown)
        ensureIcon();
    else if (m_icon)
        m_icon->hide();
    emit presenceChanged(available);
}

}  // namespace Parvelle
