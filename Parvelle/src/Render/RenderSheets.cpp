// The notice sheet, the tray-mark sheet and the fixed frame of the renders.
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <QVBoxLayout>

#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Render/RenderSheets.h"

namespace Parvelle::DesignRenders {

namespace {

// A plain backdrop in one fixed colour, under every child, of the width
// given (else the width its content asks for).
class Backdrop : public QWidget {
public:
    explicit Backdrop(QColor color, std::optional<int> width = std::nullopt) : color_(color), width_(width) {
        if (width_) setFixedWidth(*width_);
    }

    QSize sizeHint() const override {
        QSize hint = QWidget::sizeHint();
        if (width_) hint.setWidth(*width_);
        return hint;
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
    std::optional<int> width_;
};

// One strip of the tray-mark sheet: a cell per badge, the mark over its
// label, in black on white or in white on black. Every cell lays out alike
// (one line of label each), so the marks and the labels line up.
class BadgeStrip : public QWidget {
public:
    static constexpr int padding = 12, cellWidth = 84, cellHeight = 46, cellSpacing = 20, markLabelSpacing = 6;
    static constexpr double radius = 8;

    explicit BadgeStrip(bool dark) : dark_(dark), font_(Fonts::ui(Tokens::tMicro)) {
        setFixedHeight(cellHeight + 2 * padding);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const int cells = static_cast<int>(sheetBadges.size());
        return {2 * padding + cells * cellWidth + (cells - 1) * cellSpacing, cellHeight + 2 * padding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(BrandMark::continuousRoundedRect(QRectF(rect()), radius));
        painter.fillRect(rect(), dark_ ? Qt::black : Qt::white);

        QColor mark = dark_ ? Qt::white : Qt::black;
        QColor label = mark;
        label.setAlphaF(dark_ ? 0.7 : 0.6);
        painter.setFont(font_);
        const QFontMetricsF metrics(font_);
        const double markSide = BrandMark::Geometry::trayImageSize;
        const double lineHeight = std::ceil(metrics.height());
        const double top = std::round(padding + (cellHeight - (markSide + markLabelSpacing + lineHeight)) / 2);
        double x = padding;
        for (const MenuBarBadge badge : sheetBadges) {
            const QRectF cell(x, padding, cellWidth, cellHeight);
            // The mark as the tray gets it: its own transparent image, so that the
            // gap it clears around the badge does not punch through the strip.
            const QImage image = BrandMark::menuBarImage(badge, mark, devicePixelRatioF());
            painter.drawImage(QPointF(std::round(cell.center().x() - markSide / 2), top), image);
            // One line, centred under the mark (it may reach past the cell into the spacing).
            painter.setPen(label);
            painter.drawText(QRectF(cell.center().x() - cellWidth, top + markSide + markLabelSpacing, 2 * cellWidth,
                                    lineHeight),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, sheetLabel(badge));
            x += cellWidth + cellSpacing;
        }
    }

private:
    bool dark_;
    QFont font_;
};

}  // namespace

QString sheetLabel(MenuBarBadge badge) {
    return badge == MenuBarBadge::setupUnfinished ? QStringLiteral("setup unfinished") : QStringLiteral("normal");
}

QWidget* noticeSheet(QWidget* card, ColorScheme scheme) {
    auto* sheet = new Backdrop(Palette::of(scheme).paper2);
    sheet->setObjectName(QStringLiteral("noticeSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(card);
    return sheet;
}

QWidget* menuBarSheet(ColorScheme scheme) {
    const Palette& palette = Palette::of(scheme);
    auto* sheet = new Backdrop(palette.paper, 360);
    sheet->setObjectName(QStringLiteral("menuBarSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    const QColor ink = palette.ink;
    auto* title = new TextLabel(QStringLiteral("Menu bar icon"), Fonts::rounded(Tokens::tHeading, QFont::ExtraBold),
                                [ink](const Palette&) { return ink; });
    title->setWrapping(false);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title, 0, Qt::AlignLeft);
    for (const bool dark : {false, true}) column->addWidget(new BadgeStrip(dark));
    return sheet;
}

RenderFrame::RenderFrame(QWidget* view, std::optional<int> width, std::optional<int> height, QWidget* parent)
    : QWidget(parent), view_(view), width_(width), height_(height) {
    view_->setParent(this);
    if (width_ && height_) setFixedSize(*width_, *height_);
    else if (width_) setFixedWidth(*width_);
    else if (height_) setFixedHeight(*height_);
}

QSize RenderFrame::sizeHint() const {
    view_->ensurePolished();
    const int width = width_.value_or(view_->sizeHint().width());
    return {width, height_ ? *height_ : heightForWidth(width)};
}

int RenderFrame::heightForWidth(int width) const {
    if (height_) return *height_;
    const int viewWidth = viewSize(QSize(width, 0)).width();
    return view_->hasHeightForWidth() ? view_->heightForWidth(viewWidth) : view_->sizeHint().height();
}

QSize RenderFrame::viewSize(QSize frame) const {
    const QSize least = view_->minimumSize();
    const QSize most = view_->maximumSize();
    const int width = std::clamp(frame.width(), least.width(), most.width());
    int height = frame.height();
    if (!height_) height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
    return {width, std::clamp(height, least.height(), most.height())};
}

void RenderFrame::resizeEvent(QResizeEvent* event) {
    const QSize size = viewSize(event->size());
    view_->setGeometry((event->size().width() - size.width()) / 2, (event->size().height() - size.height()) / 2,
                       size.width(), size.height());
}

}  // namespace Parvelle::DesignRenders
