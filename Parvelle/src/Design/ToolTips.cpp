#include "Parvelle/Design/ToolTips.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>

#include "Parvelle/Design/Theme.h"

namespace Parvelle::ToolTips {

namespace {

class TipPanelStyle : public QProxyStyle {
public:
    // Room around the text (the label's margin is one more).
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ToolTipLabelFrameWidth) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelTipLabel) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The tooltip palette holds the tree's: base is the card, mid the line colour.
        painter->fillRect(option->rect, option->palette.color(QPalette::ToolTipBase));
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

class Theming : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            // Before the widget shows its tip: the palette of its tree.
            const auto* widget = static_cast<QWidget*>(watched);
            QToolTip::setPalette(Theme::qtPalette(Theme::palette(widget)));
            QToolTip::setFont(Fonts::ui(Tokens::tSmall));
        } else if (event->type() == QEvent::Polish && watched->inherits("QTipLabel")) {
            // Qt's tooltip label, polished as it is made (before it takes its margin from its style).
            auto* label = static_cast<QWidget*>(watched);
            if (label->style() != panelStyle()) label->setStyle(panelStyle());
        }
        return false;
    }
};

}  // namespace

QStyle* panelStyle() {
    static TipPanelStyle* style = new TipPanelStyle;  // lives as long as the process
    return style;
}

void followTheme() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new Theming(qApp));
}

}  // namespace Parvelle::ToolTips
