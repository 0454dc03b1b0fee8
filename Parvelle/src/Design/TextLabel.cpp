/*
 * Draws text either as one line, optionally shrunk and elided, or wrapped into lines with an
 * optional line limit, and offers height-for-width only while wrapping. layOut serves laid-out
 * results from a small ring of remembered widths. Each result is computed by layOutAnew. Every
 * setter that changes text, font, wrapping, line limit, elision or shrinking calls forgetLayout to
 * empty that ring. The same cached layout feeds sizeHint, heightForWidth, lineCountForWidth and
 * paintEvent. Colours come from ColorRole functions that read the current palette at paint time.
 * The file also holds paletteColor and decimal helpers and an uppercase eyebrowLabel factory.
 */
#include "Parvelle/Design/TextLabel.h"

#include <charconv>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

ColorRole paletteColor(QColor Palette::*field, double opacity) {
    // The palette is read each time the role is called, so a change of scheme shows on the next
    // paint. An opacity of 1 or more leaves the alpha as it is.
    return [field, opacity](const Palette& palette) {
        QColor c = palette.*field;
        if (opacity < 1.0) c.setAlphaF(c.alphaF() * opacity);
        return c;
    };
}

QString decimal(std::int64_t value) {
    // 24 bytes holds any int64 in decimal, which is at most 19 digits plus a sign.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

TextLabel* eyebrowLabel(const QString& text) {
    QFont font = Fonts::ui(Tokens::tEyebrow, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // The label is created without a parent, so the caller must place it or take ownership of it.
    auto* label = new TextLabel(text.toUpper(), font, paletteColor(&Palette::ink3));
    label->setWrapping(false);
    return label;
}

TextLabel::TextLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent)
    : QWidget(parent), text_(text), color_(std::move(color)) {
    setFont(font);
    setAccessibleName(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    forgetLayout();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void TextLabel::setColor(ColorRole color) {
    color_ = std::move(color);
    update();
}

QColor TextLabel::resolvedColor() const { return color_ ? color_(Theme::palette(this)) : QColor(Qt::black); }

void TextLabel::setWrapping(bool wraps) {
    wraps_ = wraps;
    QSizePolicy policy = sizePolicy();
    // Only a wrapping label's height depends on its width, so the heightForWidth flag follows
    // wraps.
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    forgetLayout();
    updateGeometry();
}

void TextLabel::setMaximumLines(int lines) {
    maxLines_ = std::max(0, lines);
    forgetLayout();
    updateGeometry();
}

void TextLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    forgetLayout();
    update();
}

void TextLabel::setMinimumScale(double scale) {
    // Scales are limited to between 10% and 100% of the font size. A value of 1.0 turns shrinking
    // off.
    minScale_ = std::clamp(scale, 0.1, 1.0);
    forgetLayout();
}

void TextLabel::forgetLayout() {
    // A width of -1 marks a slot as empty. Layout widths from width() and naturalWidth() are never
    // negative, so such a slot never matches.
    for (Remembered& slot : laidOut_) slot.width = -1;
    naturalWidth_ = -1;
}

int TextLabel::naturalWidth() const {
    if (naturalWidth_ >= 0) return naturalWidth_;
    QFontMetricsF fm(font());
    double widest = 0;
    for (const QString& line : text_.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    // The extra pixel keeps a fractional advance from being cut off by the rounding. For example,
    // 80.2 becomes 82.
    naturalWidth_ = static_cast<int>(std::ceil(widest)) + 1;
    return naturalWidth_;
}

const TextLabel::Laid& TextLabel::layOut(int width) const {
    // When the width is not yet cached, the oldest slot is overwritten in round-robin order, so at
    // most laidOut_.size() widths are kept.
    for (const Remembered& slot : laidOut_)
        if (slot.width == width) return slot.laid;
    Remembered& slot = laidOut_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % laidOut_.size();
    slot.laid = layOutAnew(width);
    slot.width = width;
    return slot.laid;
}

TextLabel::Laid TextLabel::layOutAnew(int width) const {
    Laid laid;
    laid.font = font();
    const double w = std::max(1, width);
    if (!wraps_) {
        QFontMetricsF fm(laid.font);
        QString line = text_;
        // Line breaks become spaces, because the non-wrapping form always draws a single line.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (fm.horizontalAdvance(line) > w && minScale_ < 1.0) {
            const double base = laid.font.pixelSize() > 0 ? laid.font.pixelSize() : laid.font.pointSizeF();
            // Tries 95%, 90% and so on in steps of 5% down to minScale_, keeping the first size
            // that fits. For example, with minScale_ 0.8 it tries 0.95, 0.9, 0.85 and 0.8. If none
            // fits, the smallest size is kept and the line is then elided.
            for (double s = 0.95; s >= minScale_ - 1e-9; s -= 0.05) {
                QFont f = font();
                if (font().pixelSize() > 0) f.setPixelSize(std::max(1, static_cast<int>(std::floor(base * s))));
                else f.setPointSizeF(base * s);
                laid.font = f;
                if (QFontMetricsF(f).horizontalAdvance(line) <= w) break;
            }
        }
        QFontMetricsF small(laid.font);
        laid.lines << small.elidedText(line, elide_, w);
        // The height comes from the unshrunk font, so a shrunk line does not make the label
        // shorter.
        laid.height = static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
        return laid;
    }
    QFontMetricsF fm(laid.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, laid.font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // With maxLines_ 2, the first line is laid out normally, and the second takes
            // everything from its own start, elided on the right.
            if (maxLines_ > 0 && laid.lines.size() == maxLines_ - 1) {
                // The last allowed line takes the rest of the text, elided.
                QString rest = paragraph.mid(line.textStart());
                laid.lines << fm.elidedText(rest.trimmed(), Qt::ElideRight, w);
                break;
            }
            while (part.endsWith(QLatin1Char(' '))) part.chop(1);
            laid.lines << part;
        }
        layout.endLayout();
        // Once the limit is reached, the remaining paragraphs are not laid out.
        if (maxLines_ > 0 && laid.lines.size() >= maxLines_) break;
    }
    // Empty text still yields one empty line, so the label keeps the height of one line.
    if (laid.lines.isEmpty()) laid.lines << QString();
    // The leading after the last line is not counted. For example, 3 lines with a line spacing of
    // 17 and a leading of 1 give 50.
    laid.height = static_cast<int>(std::ceil(fm.lineSpacing() * laid.lines.size() - fm.leading()));
    return laid;
}

void TextLabel::setTrailingAligned(bool trailing) {
    trailing_ = trailing;
    update();
}

int TextLabel::lineCountForWidth(int width) const { return static_cast<int>(layOut(width).lines.size()); }

int TextLabel::heightForWidth(int width) const { return layOut(width).height; }

QSize TextLabel::sizeHint() const {
    const int w = naturalWidth();
    return {w, layOut(w).height};
}

QSize TextLabel::minimumSizeHint() const {
    // A wrapping label takes its height from heightForWidth; its minimum is one line.
    if (wraps_) return {std::min(naturalWidth(), 24), static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
    // A non-wrapping label can shrink to 16 px wide, because its text is elided or scaled to fit.
    return {std::min(naturalWidth(), 16), layOut(naturalWidth()).height};
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Laid& laid = layOut(width());
    p.setFont(laid.font);
    p.setPen(resolvedColor());
    QFontMetricsF fm(laid.font);
    // A single line is centred vertically, but never placed above the top. Wrapped lines start at
    // the top.
    double y = wraps_ ? 0 : (height() - fm.height()) / 2;
    if (!wraps_) y = std::max(0.0, y);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const QString& line : laid.lines) {
        const double lineWidth = fm.horizontalAdvance(line);
        // Lines are right-aligned when exactly one of right-to-left direction and trailing_ holds.
        // With both set, the two cancel out.
        const double x = rtl != trailing_ ? width() - lineWidth : 0;
        p.drawText(QPointF(x, y + fm.ascent()), line);
        y += fm.lineSpacing();
    }
}

void TextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The layout cache and naturalWidth depend on font(), so they must be cleared when the
        // font changes.
        forgetLayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

}  // namespace Parvelle
