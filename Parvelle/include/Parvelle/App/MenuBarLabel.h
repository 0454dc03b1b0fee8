#pragma once
// The tray mark: the brand mark in the colour the tray publishes for its
// icons, else in the scheme's foreground colour with a contrasting edge, which
// keeps it legible on a light or a dark panel (Linux trays do not tint and a
// panel's colour is its own), a badge while setup is unfinished, one short dip of opacity per
// clean that changed text (none with reduced motion), a slow breathing while a
// rewrite in the user's voice runs (which no dip interrupts), and the
// accessibility text as the tray's tool tip.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "Parvelle/Design/MenuBarBadge.h"
#include "Parvelle/Design/Palette.h"

class QSequentialAnimationGroup;
class QSystemTrayIcon;

namespace Parvelle {

class AppModel;
class SystemAppearance;

class MenuBarLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double markOpacity READ markOpacity WRITE setMarkOpacity NOTIFY markOpacityChanged)
    Q_PROPERTY(double breathLevel READ markOpacity WRITE setBreathLevel)
public:
    static constexpr double dipOpacity = 0.4;
    static constexpr int dipMilliseconds = 250;
    static constexpr double breathOpacity = 0.55;
    static constexpr int breathMilliseconds = 600;
    // The breathing redraws the tray icon in steps of this much opacity.
    static constexpr double breathStep = 0.05;

    // tray may be null (no tray on this desktop); the label then only keeps its state.
    MenuBarLabel(AppModel& model, SystemAppearance& appearance, QSystemTrayIcon* tray, QObject* parent = nullptr);
    // The foreground colour the tray publishes for its icons; none: it publishes none.
    void setPanelForeground(std::optional<QColor> color);

    double markOpacity() const { return m_markOpacity; }
    void setMarkOpacity(double opacity);
    MenuBarBadge badge() const;
    QString accessibilityText() const;
    // The icon as the tray shows it now.
    QIcon icon() const;
    bool isPulsing() const;
    bool isBreathing() const;
    // The voice coordinator's state is rewriting.
    bool isRewriting() const;

signals:
    void markOpacityChanged(double opacity);
    void iconChanged();

private:
    void pulse();
    void startRewritePulse();
    void stopRewritePulse();
    void setBreathLevel(double level);
    void refresh();

    AppModel& m_model;
    SystemAppearance& m_appearance;
    QPointer<QSystemTrayIcon> m_tray;
    QSequentialAnimationGroup* m_dip;
    QSequentialAnimationGroup* m_breath;
    bool m_wasRewriting = false;
    double m_markOpacity = 1.0;
    std::optional<QColor> m_panelForeground;
    QIcon m_icon;
};

}  // namespace Parvelle
