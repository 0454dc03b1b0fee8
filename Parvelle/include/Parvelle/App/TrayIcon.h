#pragma once
// The mark's place in the system tray for the whole session. At login the
// panel usually starts after the app, and a panel can restart: the icon goes
// into a tray whenever one comes, and the app hears that the tray is gone only
// once it has stayed away for a grace period. A click on the mark, and the
// context menu, are handed on from here.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <memory>
#include <optional>

#include "Parvelle/Platform/TrayPresence.h"

class QMenu;
class QSystemTrayIcon;

namespace Parvelle {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(std::unique_ptr<TrayPresence> presence, int lossGraceMs, QObject* parent = nullptr);
    ~TrayIcon() override;

    // The mark and its tool tip, put on the icon now and whenever a tray takes it.
    void setMark(const QIcon& icon, const QString& toolTip);
    // From now on the mark goes into any tray that is there or comes.
    void show();
    // A tray holds the mark (one gone for less than the grace still counts).
    bool isPresent() const { return m_present; }
    // The icon in the tray; null until a tray first came.
    QSystemTrayIcon* systemIcon() const { return m_icon; }
    // The menu a right click opens; owned by the caller.
    void setContextMenu(QMenu* menu);
    // Where the mark is on the screen; none without a tray, or when the tray does not say.
    std::optional<QRect> geometry() const;
    // The colour the tray asks its icons to draw in; none when it publishes none.
    std::optional<QColor> panelForeground() const;

signals:
    // The user clicked the mark; geometry as geometry() gives it (an empty rectangle when unknown).
    void clicked(const QRect& geometry);
    // A tray came, or the last one stayed away past the grace.
    void presenceChanged(bool present);
    // The tray published another colour for its icons (or none).
    void panelForegroundChanged();

private:
    void follow();
    void ensureIcon();

    std::unique_ptr<TrayPresence> m_presence;
    QSystemTrayIcon* m_icon = nullptr;
    QPointer<QMenu> m_menu;
    QTimer m_loss;
    QIcon m_mark;
    QString m_toolTip;
    bool m_shown = false;
    bool m_present = false;
    std::optional<QColor> m_foreground;
};

}  // namespace Parvelle
