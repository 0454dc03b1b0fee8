/*
 * Draws the tray mark for the model's badge and animates its opacity: one dip down and back when
 * the clean count changes, and a looping breath while a voice rewrite runs. Both animations drive
 * properties whose setters end in setMarkOpacity, which stores the level and calls refresh.
 * Refresh rebuilds the icon, pushes it and the tooltip to the tray when one was given, and emits
 * iconChanged. Preference, colour scheme and panel foreground changes also refresh. Reduced motion
 * stops a running animation and blocks new ones, leaving the mark at full opacity.
 */
#include "Parvelle/App/MenuBarLabel.h"

#include <cmath>
#include <utility>

#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QSystemTrayIcon>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

MenuBarLabel::MenuBarLabel(AppModel& model, SystemAppearance& appearance, QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_appearance(appearance),
      m_tray(tray),
      m_dip(new QSequentialAnimationGroup(this)),
      m_breath(new QSequentialAnimationGroup(this)) {
    auto* down = new QPropertyAnimation(this, "markOpacity", m_dip);
    down->setDuration(dipMilliseconds);
    down->setStartValue(1.0);
    down->setEndValue(dipOpacity);
    down->setEasingCurve(QEasingCurve::InOutQuad);
    auto* up = new QPropertyAnimation(this, "markOpacity", m_dip);
    up->setDuration(dipMilliseconds);
    up->setStartValue(dipOpacity);
    up->setEndValue(1.0);
    up->setEasingCurve(QEasingCurve::InOutQuad);
    m_dip->addAnimation(down);
    m_dip->addAnimation(up);

    // Full opacity to 0.55 and back, 0.6 s each way, until stopped.
    for (const auto& [from, to] : {std::pair{1.0, breathOpacity}, std::pair{breathOpacity, 1.0}}) {
        auto* half = new QPropertyAnimation(this, "breathLevel", m_breath);
        half->setDuration(breathMilliseconds);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setEasingCurve(QEasingCurve::InOutQuad);
        m_breath->addAnimation(half);
    }
    m_breath->setLoopCount(-1);
    // The starting state is recorded so the handler below reacts only to a switch between
    // rewriting and not rewriting, not to every state change.
    m_wasRewriting = isRewriting();
    connect(&m_model.voice(), &VoiceCoordinator::stateChanged, this, [this] {
        const bool rewriting = isRewriting();
        if (rewriting == m_wasRewriting) return;
        m_wasRewriting = rewriting;
        if (rewriting) startRewritePulse();
        else stopRewritePulse();
        refresh();
    });

    // Only changes after the label exists pulse: the count at its first showing does not.
    connect(&m_model.cleanPulse(), &CleanPulse::countChanged, this, [this] { pulse(); });
    connect(&m_model, &AppModel::preferencesChanged, this, [this] { refresh(); });
    connect(&m_appearance, &SystemAppearance::colorSchemeChanged, this, [this] { refresh(); });
    connect(&m_appearance, &SystemAppearance::reduceMotionChanged, this, [this](bool reduce) {
        // Only running animations are stopped; turning reduced motion off again does not restart
        // the breath of a rewrite already under way.
        if (reduce && (m_dip->state() == QAbstractAnimation::Running || isBreathing())) {
            m_dip->stop();
            m_breath->stop();
            setMarkOpacity(1.0);
        }
    });
    refresh();
}

MenuBarBadge MenuBarLabel::badge() const { return m_model.menuBarBadge(); }

QString MenuBarLabel::accessibilityText() const {
    const QString text = accessibilityDescription(badge());
    return isRewriting() ? AppStrings::Voice::menuBarRewriting(text) : text;
}

bool MenuBarLabel::isRewriting() const { return m_model.voice().isRewriting(); }

bool MenuBarLabel::isBreathing() const { return m_breath->state() == QAbstractAnimation::Running; }

QIcon MenuBarLabel::icon() const { return m_icon; }

bool MenuBarLabel::isPulsing() const { return m_dip->state() == QAbstractAnimation::Running; }

void MenuBarLabel::setMarkOpacity(double opacity) {
    if (opacity == m_markOpacity) return;
    m_markOpacity = opacity;
    emit markOpacityChanged(opacity);
    refresh();
}

void MenuBarLabel::pulse() {
    // A running rewrite's breathing is not interrupted.
    if (m_appearance.reduceMotion() || isRewriting()) return;
    m_dip->stop();
    // Stopping first restarts the dip from full opacity when a new count arrives mid-dip.
    m_dip->start();
}

void MenuBarLabel::startRewritePulse() {
    if (m_appearance.reduceMotion()) return;
    m_dip->stop();
    m_breath->start();
}

void MenuBarLabel::stopRewritePulse() {
    m_breath->stop();
    m_dip->stop();
    setMarkOpacity(1.0);
}

void MenuBarLabel::setBreathLevel(double level) {
    // Rounds the breath to multiples of breathStep. Because setMarkOpacity returns early on an
    // equal value, the icon is rebuilt only when the rounded level changes, not on every animation
    // frame.
    setMarkOpacity(std::round(level / breathStep) * breathStep);
}

void MenuBarLabel::setPanelForeground(std::optional<QColor> color) {
    if (color == m_panelForeground) return;
    m_panelForeground = color;
    refresh();
}

void MenuBarLabel::refresh() {
    // A panel foreground reported by the tray wins over the palette ink of the current colour
    // scheme.
    const QColor ink = m_panelForeground.value_or(Palette::of(m_appearance.colorScheme()).ink);
    // The tray's own colour suits its panel; the scheme's needs an edge.
    const std::optional<QColor> edge =
        m_panelForeground ? std::nullopt : std::optional<QColor>(BrandMark::contrastingEdge(ink));
    m_icon = BrandMark::menuBarIcon(badge(), ink, edge, m_markOpacity);
    if (m_tray) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(accessibilityText());
    }
    emit iconChanged();
}

}  // namespace Parvelle
