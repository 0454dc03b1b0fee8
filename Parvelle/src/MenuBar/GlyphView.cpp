/*
 * Draws the small visual token for one cleaning finding and places it above the finding's code
 * point. The FindingGlyph helpers turn a Finding into the UTF-8 text of its code point. Only when
 * the finding was replaced do they also yield its replacement text, that text's glyph shape, and
 * whether the two form a look-alike pair. GlyphView sizes itself once at construction from its
 * shape and paints that shape centred in its frame: a measured character, an open box, a dot, a
 * newline arrow or a dashed empty box. GlyphCell stacks a row holding the original glyph, plus an
 * arrow and the replacement glyph when shown, above a monospaced code-point label.
 */
#include "Parvelle/MenuBar/GlyphView.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "common/Unicode.h"

namespace Parvelle {

// Wraps the text in U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so a
// right-to-left or direction-control character is laid out on its own. Measuring and drawing both
// use the wrapped form, so widths agree.
QString bidiIsolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

namespace FindingGlyph {

std::string character(const Finding& finding) {
    const std::uint32_t cp = finding.cp;
    // Values above U+10FFFF and the surrogate range D800–DFFF have no UTF-8 form, so they give an
    // empty string. For example, cp 0xD83D gives "".
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    std::string out;
    Common::appendUtf8(out, static_cast<char32_t>(cp));
    return out;
}

std::optional<std::string> appliedReplacement(const Finding& finding) {
    // Only a replaced finding reports a replacement; for any other action a stored replacement is
    // ignored.
    if (finding.action != CleanAction::replaced) return std::nullopt;
    return finding.replacement.toOptional();
}

std::optional<GlyphShape> replacementGlyphShape(const Finding& finding) {
    if (finding.action != CleanAction::replaced || !finding.replacement) return std::nullopt;
    return Glyphs::ofReplacement(*finding.replacement);
}

bool isLookalikeReplacement(const Finding& finding) {
    return finding.action == CleanAction::replaced && finding.replacement &&
           Glyphs::isLookalikePair(finding.kind, *finding.replacement);
}

}  // namespace FindingGlyph

// Open-topped outline: down the left side, a 2-unit curved corner, along the bottom, a second
// corner, then up the right side, with no top edge. For a 13×9 rect the straight bottom runs 9
// units between the corners.
QPainterPath OpenBox::path(const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.left(), rect.bottom() - 2);
    path.quadTo(QPointF(rect.left(), rect.bottom()), QPointF(rect.left() + 2, rect.bottom()));
    path.lineTo(rect.right() - 2, rect.bottom());
    path.quadTo(QPointF(rect.right(), rect.bottom()), QPointF(rect.right(), rect.bottom() - 2));
    path.lineTo(rect.right(), rect.top());
    return path;
}

namespace {

// Smallest frame any glyph gets; sizeHint and paintEvent both pad the content up to these.
constexpr double kMinWidth = 16;
constexpr double kMinHeight = 20;

QPen strokePen(const QColor& color, double width) {
    QPen pen(color, width);
    // Flat caps and mitred joins end each stroke exactly at the path's endpoints, so the open
    // box's top ends stay within its rect.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

}  // namespace

GlyphView::GlyphView(GlyphShape shape, const QString& text, bool isLookalike, Design design, QWidget* parent)
    : QWidget(parent), shape_(shape), text_(text), isLookalike_(isLookalike), design_(design) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shape and text are only set here, so the size is fixed once from sizeHint and never
    // recomputed.
    setFixedSize(sizeHint());
}

QFont GlyphView::charFont() const {
    return design_ == Design::monospaced ? Fonts::mono(14, QFont::DemiBold) : Fonts::ui(14, QFont::DemiBold);
}

QSizeF GlyphView::contentSize() const {
    switch (shape_) {
    case GlyphShape::char_: {
        QFontMetricsF fm(charFont());
        // Width is the advance of the isolated text plus 2, which leaves 1 unit each side because
        // drawing starts at box.left() + 1. Height is the font's line height.
        return {fm.horizontalAdvance(bidiIsolated(text_)) + 2, fm.height()};
    }
    // These fixed sizes match what paintEvent draws. The 13×9 open box sits 5 below the top. The
    // 6×6 dot starts 3.5 in and 5 down, so 6+5 high holds it.
    case GlyphShape::space: return {13, 9 + 5};
    case GlyphShape::spacePlain: return {6 + 7, 6 + 5};
    case GlyphShape::newline:
    case GlyphShape::newlinePlain: return {16, 16};
    case GlyphShape::void_: return {18, 13};
    }
    // Fallback for a shape value outside the enumerators.
    return {kMinWidth, kMinHeight};
}

QSize GlyphView::sizeHint() const {
    const QSizeF content = contentSize();
    double height = std::max(kMinHeight, content.height());
    // The look-alike rule hangs 3 below the character; keep room for it.
    if (shape_ == GlyphShape::char_ && isLookalike_) height = (height + content.height()) / 2 + 3;
    return {static_cast<int>(std::ceil(std::max(kMinWidth, content.width()))),
            static_cast<int>(std::ceil(std::max(kMinHeight, height)))};
}

void GlyphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QSizeF content = contentSize();
    // The content is centred in the minimum frame (the look-alike rule hangs below it).
    const double frameHeight = std::max(kMinHeight, content.height());
    // The box is centred horizontally in the widget but vertically only in the unpadded frame
    // height. Any extra height from sizeHint therefore lies below the content.
    const QRectF box((width() - content.width()) / 2, (frameHeight - content.height()) / 2, content.width(),
                     content.height());
    switch (shape_) {
    case GlyphShape::char_: {
        p.setFont(charFont());
        p.setPen(palette.ink);
        QFontMetricsF fm(charFont());
        p.drawText(QPointF(box.left() + 1, box.top() + fm.ascent()), bidiIsolated(text_));
        if (isLookalike_) {
            // A dashed amber rule under the character: eight bars 1.6 wide with
            // 1.6 between them, no wider than the padded character.
            const double barTop = box.bottom() - 1.5 + 3;
            const double limit = std::min(box.width(), 24.0);
            for (int i = 0; i < 8; ++i) {
                const double x = i * 3.2;
                if (x >= limit) break;
                // Bars start every 3.2 and the last one is trimmed at the limit. A 10-wide box
                // gives bars at 0, 3.2, 6.4 and 9.6, the last only 0.4 wide. Eight bars end at
                // 7×3.2 + 1.6 = 24, matching the cap.
                const double w = std::min(1.6, limit - x);
                p.fillRect(QRectF(box.left() + x, barTop, w, 1.5), palette.amber);
            }
        }
        break;
    }
    case GlyphShape::space: {
        const QRectF rect(box.left(), box.top() + 5, 13, 9);
        p.setPen(strokePen(palette.ink3, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(OpenBox::path(rect));
        break;
    }
    case GlyphShape::spacePlain: {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.ink3);
        p.drawEllipse(QRectF(box.left() + 3.5, box.top() + 5, 6, 6));
        break;
    }
    case GlyphShape::newline:
    case GlyphShape::newlinePlain: {
        const QString name =
            shape_ == GlyphShape::newline ? QStringLiteral("arrow.turn.down.left") : QStringLiteral("arrow.down");
        // The symbol is centred in the 16×16 box.
        const double side = Symbols::sideForFont(12);
        Symbols::paint(p, name, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                       palette.ink3);
        break;
    }
    case GlyphShape::void_: {
        QPen pen = strokePen(palette.ink3, 1.5);
        pen.setDashPattern({1.6 / 1.5, 1.8 / 1.5});  // in units of the line width
        pen.setDashOffset(0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width (0.75) and the radius 3 reduced by the same, so the
        // dashed stroke stays inside the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3 - 0.75, 3 - 0.75);
        break;
    }
    }
}

GlyphCell::GlyphCell(const Finding& finding, QWidget* parent) : QWidget(parent), finding_(finding) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->setDirection(QBoxLayout::LeftToRight);
    // The original glyph carries the dashed look-alike rule when its replacement forms a
    // look-alike pair; the replacement glyph is always built without it.
    auto* own = new GlyphView(Glyphs::of(finding.kind), QString::fromStdString(FindingGlyph::character(finding)),
                              FindingGlyph::isLookalikeReplacement(finding), GlyphView::Design::monospaced);
    own->setObjectName(QStringLiteral("glyph"));
    row->addWidget(own, 0, Qt::AlignVCenter);
    const auto replacement = FindingGlyph::appliedReplacement(finding);
    // The arrow and replacement glyph are added only when Glyphs allows a pair for this finding
    // and the finding was actually replaced. Otherwise the row holds just the original glyph.
    showsPair_ = Glyphs::showsReplacementPair(finding) && replacement.has_value();
    if (showsPair_) {
        auto* arrow = new SymbolView(QStringLiteral("arrow.right"), Symbols::sideForFont(8),
                                     paletteColor(&Palette::ink3));
        arrow->setObjectName(QStringLiteral("arrow"));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        auto* after = new GlyphView(Glyphs::ofReplacement(*replacement), QString::fromStdString(*replacement), false,
                                    GlyphView::Design::monospaced);
        after->setObjectName(QStringLiteral("replacementGlyph"));
        row->addWidget(after, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    column->addLayout(row);

    auto* code = new TextLabel(QString::fromStdString(formatCodepoint(finding.cp)), Fonts::mono(10.5, QFont::Medium),
                               paletteColor(&Palette::ink3));
    code->setWrapping(false);
    code->setObjectName(QStringLiteral("codepoint"));
    column->addWidget(code);

    // Left-to-right is forced so the original, arrow, replacement order is kept under a
    // right-to-left layout.
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(AppStrings::Findings::cellLabel(finding));
}

}  // namespace Parvelle
