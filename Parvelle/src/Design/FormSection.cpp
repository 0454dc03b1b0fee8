/*
 * Builds a settings-style section: an optional header above a card panel whose rows are stacked
 * with hairline dividers between them. Each added row is wrapped in a holder widget that carries
 * the row margins. Two dynamic properties link a row to its holder and a holder to the divider
 * placed just before it. refreshDividers walks the card's layout after each add or visibility
 * change, so a divider shows only between visible rows and the card hides when no row is visible.
 * FormRows offers small factories for labels and rows.
 */
#include "Parvelle/Design/FormSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {
constexpr int kRowMarginX = 12;
constexpr int kRowMarginY = 9;
// These property names link widgets to each other by storing QObject pointers in QVariants.
const char* const kDividerProperty = "parvelleRowDivider";
const char* const kHolderProperty = "parvelleRowHolder";

// Returns null for a widget that was never added through addRow.
QWidget* holderOf(QWidget* row) { return qobject_cast<QWidget*>(row->property(kHolderProperty).value<QObject*>()); }
}  // namespace

SectionHeading::SectionHeading(const QString& text, QWidget* parent)
    : TextLabel(text, Fonts::ui(Tokens::tBody, QFont::DemiBold), paletteColor(&Palette::ink), parent) {
    setObjectName(QStringLiteral("sectionHeading"));
}

FormSection::FormSection(const QString& heading, QWidget* parent) : QWidget(parent) {
    // An empty heading means no header row at all.
    if (!heading.isEmpty()) heading_ = new SectionHeading(heading);
    build(heading_);
}

FormSection::FormSection(QWidget* header, QWidget* parent) : QWidget(parent) { build(header); }

void FormSection::build(QWidget* header) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (header) {
        auto* headingRow = new QHBoxLayout;
        headingRow->setContentsMargins(4, 0, 4, 0);
        headingRow->addWidget(header);
        column->addLayout(headingRow);
    }
    card_ = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::line), Tokens::rSm);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(card_);
}

QWidget* FormSection::addRow(QWidget* row) {
    // Each row gets its own divider placed before its holder. refreshDividers decides which
    // dividers are visible, so the first visible row's divider stays hidden.
    auto* divider = new Divider;
    rows_->addWidget(divider);
    // The row sits in a holder that gives it the card's inner margins.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(kRowMarginX, kRowMarginY, kRowMarginX, kRowMarginY);
    layout->addWidget(row);
    holder->setProperty(kDividerProperty, QVariant::fromValue(static_cast<QObject*>(divider)));
    row->setProperty(kHolderProperty, QVariant::fromValue(static_cast<QObject*>(holder)));
    rows_->addWidget(holder);
    refreshDividers();
    return row;
}

QList<QWidget*> FormSection::rows() const {
    QList<QWidget*> list;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* holder = rows_->itemAt(i)->widget();
        // Skipping dividers and hidden holders yields only the shown rows, in order. Each holder's
        // first layout item is the row it wraps.
        if (!holder || qobject_cast<Divider*>(holder) || holder->isHidden()) continue;
        list << holder->layout()->itemAt(0)->widget();
    }
    return list;
}

void FormSection::setRowVisible(QWidget* row, bool visible) {
    // A row not added here has no holder and is left alone, though the dividers are still
    // refreshed.
    if (QWidget* holder = holderOf(row)) holder->setVisible(visible);
    refreshDividers();
}

void FormSection::clearRows() {
    // Deleted later: a row's own button may be what cleared the list.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Deleting the layout item does not delete its widget, hence the deleteLater above.
        delete item;
    }
}

void FormSection::refreshDividers() {
    // A hairline shows between two visible rows only.
    bool seenRow = false;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* w = rows_->itemAt(i)->widget();
        if (!w || qobject_cast<Divider*>(w)) continue;
        auto* divider = qobject_cast<Divider*>(w->property(kDividerProperty).value<QObject*>());
        const bool shown = !w->isHidden();
        // For rows A, B and C with B hidden: A's divider hides because no row came before it, B's
        // hides along with B, and C's shows because A was seen.
        if (divider) divider->setVisible(shown && seenRow);
        seenRow = seenRow || shown;
    }
    // A section whose rows are all hidden shows only its header, without an empty card.
    card_->setVisible(seenRow);
}

// --- rows ---

TextLabel* FormRows::label(const QString& text) {
    return new TextLabel(text, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink));
}

TextLabel* FormRows::caption(const QString& text, QColor Palette::*color) {
    return new TextLabel(text, Fonts::ui(Tokens::tSmall), paletteColor(color));
}

QWidget* FormRows::labeled(const QString& text, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = label(text);
    title->setObjectName(QStringLiteral("rowLabel"));
    // The label takes the stretch so the control sits at the right edge.
    layout->addWidget(title, 1, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    return row;
}

QWidget* FormRows::leading(QWidget* widget) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, Qt::AlignVCenter);
    // A trailing stretch keeps the widget at its natural width on the left.
    layout->addStretch();
    return row;
}

}  // namespace Parvelle
