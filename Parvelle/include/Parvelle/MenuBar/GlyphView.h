#pragma once
// How one found character is pictured: the glyph of a shape, the open box of an
// unusual space, and the cell that shows a finding (its glyph, what it became,
// its code point).

#include <optional>
#include <string>

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Design/GlyphShape.h"

namespace Parvelle {

// The text wrapped in U+2068 FIRST STRONG ISOLATE ... U+2069 POP DIRECTIONAL
// ISOLATE, so that nothing inside it reorders the text around it.
QString bidiIsolated(const QString& text);

// What the views read of a finding's glyphs.
namespace FindingGlyph {
// The finding's own character; empty when cp is not a Unicode scalar value.
std::string character(const Finding& finding);
// The replacement, only when the finding was replaced.
std::optional<std::string> appliedReplacement(const Finding& finding);
// The shape of the replacement, only when the finding was replaced and has one.
std::optional<GlyphShape> replacementGlyphShape(const Finding& finding);
// Replaced, with a replacement, and a look-alike pair.
bool isLookalikeReplacement(const Finding& finding);
}  // namespace FindingGlyph

// The outline of an unusual space: an open box without its top side, its
// bottom corners rounded with radius 2. Not closed.
namespace OpenBox {
QPainterPath path(const QRectF& rect);
}

// One pictured glyph; at least 16 by 20, hidden from accessibility.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    enum class Design { default_, monospaced };

    GlyphView(GlyphShape shape, const QString& text, bool isLookalike, Design design, QWidget* parent = nullptr);

    GlyphShape shape() const { return shape_; }
    QString text() const { return text_; }
    bool isLookalike() const { return isLookalike_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont charFont() const;
    QSizeF contentSize() const;

    GlyphShape shape_;
    QString text_;
    bool isLookalike_;
    Design design_;
};

// A finding's glyph, the arrow and the replacement's glyph when the pair is
// shown, and the code point below them. One accessibility element.
class GlyphCell : public QWidget {
    Q_OBJECT
public:
    explicit GlyphCell(const Finding& finding, QWidget* parent = nullptr);
    const Finding& finding() const { return finding_; }
    bool showsPair() const { return showsPair_; }

private:
    Finding finding_;
    bool showsPair_ = false;
};

}  // namespace Parvelle
