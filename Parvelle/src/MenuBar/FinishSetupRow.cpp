/*
 * Lays out a single-line row: a dashed-circle symbol, a title that does not wrap, a stretch, and a
 * right chevron, all centred vertically. Painting draws a rounded card in the row's fill colour.
 * It then draws an accent stripe down the left edge, clipped to that card, and finally a one-pixel
 * border on top.
 */
#include "Parvelle/MenuBar/FinishSetupRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

FinishSetupRow::FinishSetupRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("finishSetupContent"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 10, static_cast<int>(Tokens::s3), 10);
    row->setSpacing(static_cast<int>(Tokens::s2));
    row->addWidget(new SymbolView(QStringLiteral("circle.dashed"), Symbols::sideForFont(12), ResumeRow::accent), 0,
                   Qt::AlignVCenter);
    auto* title = new TextLabel(AppStrings::Setup::resumeRow, Fonts::ui(Tokens::tBody, QFont::DemiBold), ResumeRow::ink);
    title->setObjectName(QStringLiteral("finishSetupTitle"));
    // With wrapping off the title stays on one line, so the row's height does not grow with a long
    // title.
    title->setWrapping(false);
    row->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch takes all spare width, which keeps the chevron at the right edge. The fixed
    // spacing after it still keeps a gap when the title fills the row.
    row->addStretch(1);
    row->addSpacing(static_cast<int>(Tokens::s2));
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), Symbols::sideForFont(10), ResumeRow::accent), 0,
                   Qt::AlignVCenter);
}

void FinishSetupRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF r = QRectF(rect());
    QPainterPath card;
    card.addRoundedRect(r, Tokens::rSm, Tokens::rSm);
    p.fillPath(card, ResumeRow::fill(palette));
    // The stripe follows the card's rounded corners.
    p.save();
    p.setClipPath(card);
    p.fillRect(QRectF(r.left(), r.top(), ResumeRow::rule, r.height()), ResumeRow::accent(palette));
    p.restore();
    p.setPen(QPen(ResumeRow::border(palette), 1));
    p.setBrush(Qt::NoBrush);
    // Each side is inset by 0.5 and the radius is reduced by 0.5, which centres the 1-wide pen on
    // pixel centres. The border stays crisp and its outer edge meets the filled card's curve.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), Tokens::rSm - 0.5, Tokens::rSm - 0.5);
}

}  // namespace Parvelle
