/*
 * A fixed-width panel laid out as a vertical stack, with a heading row of a symbol and a title
 * first and then the button rows that addButtonRow appends. The constructor leaves symbol and
 * title empty for setHeading to fill. sizeHint reports the layout's height at the fixed width, and
 * paintEvent fills the panel with the palette's paper colour.
 */
#include "Parvelle/Design/DialogPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {
constexpr double kSymbolFont = 14;
}  // namespace

DialogPanel::DialogPanel(int width, QWidget* parent) : QWidget(parent), m_width(width) {
    setFixedWidth(width);
    const int pad = static_cast<int>(Tokens::s5);
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(pad, pad, pad, pad);
    m_content->setSpacing(static_cast<int>(Tokens::s4));

    auto* heading = new QHBoxLayout();
    heading->setSpacing(static_cast<int>(Tokens::s2));
    // AlignTop keeps the symbol at the top of the row when the title is taller than it.
    m_symbol = new SymbolView(QString(), Symbols::sideForFont(kSymbolFont), paletteColor(&Palette::primary));
    heading->addWidget(m_symbol, 0, Qt::AlignTop);
    QFont titleFont = Fonts::rounded(Tokens::tLead, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.35);
    m_title = new TextLabel(QString(), titleFont, paletteColor(&Palette::ink));
    m_title->setObjectName(QStringLiteral("title"));
    // Stretch 1 gives the title all the width the symbol leaves.
    heading->addWidget(m_title, 1);
    m_content->addLayout(heading);
}

void DialogPanel::setHeading(const QString& symbolName, ColorRole symbolColor, const QString& title) {
    m_symbol->setSymbol(symbolName);
    m_symbol->setColor(std::move(symbolColor));
    m_title->setText(title);
    updateGeometry();
}

void DialogPanel::addButtonRow(std::initializer_list<QAbstractButton*> buttons) {
    auto* row = new QHBoxLayout();
    row->setSpacing(static_cast<int>(Tokens::s2));
    for (QAbstractButton* button : buttons) row->addWidget(button);
    // The trailing stretch packs the buttons to the left.
    row->addStretch(1);
    m_content->addLayout(row);
}

QSize DialogPanel::sizeHint() const { return {m_width, layout()->totalHeightForWidth(m_width)}; }

void DialogPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::palette(this).paper);
}

}  // namespace Parvelle
