#include "Parvelle/App/MenuBarLabel.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QSystemTrayIcon>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

MenuBarLabel::MenuBarLabel(AppModel& model, SystemAppearance& appearance, QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent), m_model(model), m_appearance(appearance), m_tray(tray), m_dip(new QSequentialAnimationGroup(this)) {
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

    // Only changes after the label exists pulse: the count at its first showing does not.
    connect(&m_model.cleanPulse(), &CleanPulse::countChanged, this, [this] { pulse(); });
    connect(&m_model, &AppModel::preferencesChanged, this, [this] { refresh(); });
    connect(&m_appearance, &SystemAppearance::colorSchemeChanged, this, [this] { refresh(); });
    connect(&m_appearance, &SystemAppearance::reduceMotionChanged, this, [this](bool reduce) {
        if (reduce && m_dip->state() == QAbstractAnimation::Running) {
            m_dip->stop();
            setMarkOpacity(1.0);
        }
    });
    refresh();
}

MenuBarBadge MenuBarLabel::badge() const { return m_model.menuBarBadge(); }

QString MenuBarLabel::accessibilityText() const { return accessibilityDescription(badge()); }

QIcon MenuBarLabel::icon() const { return m_icon; }

bool MenuBarLabel::isPulsing() const { return m_dip->state() == QAbstractAnimation::Running; }

void MenuBarLabel::setMarkOpacity(double opacity) {
    if (opacity == m_markOpacity) return;
    m_markOpacity = opacity;
    emit markOpacityChanged(opacity);
    refresh();
}

void MenuBarLabel::pulse() {
    if (m_appearance.reduceMotion()) return;
    m_dip->stop();
    m_dip->start();
}

void MenuBarLabel::refresh() {
    const QColor ink = Palette::of(m_appearance.colorScheme()).ink;
    QIcon icon;
    for (double scale : {1.0, 2.0, 3.0}) {
        const QImage mark = BrandMark::menuBarImage(badge(), ink, scale);
        QImage faded(mark.size(), QImage::Format_ARGB32_Premultiplied);
        faded.setDevicePixelRatio(mark.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(m_markOpacity);
        painter.drawImage(QPointF(0, 0), mark);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(faded));
    }
    m_icon = icon;
    if (m_tray) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(accessibilityText());
    }
    emit iconChanged();
}

}  // namespace Parvelle
