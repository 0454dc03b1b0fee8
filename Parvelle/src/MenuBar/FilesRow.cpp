/*
 * A clickable card for opening files, with a small note under it. The card holds a symbol, a title
 * and a chevron, and is set as the content of a RowButton whose click is passed on as
 * openRequested. setTitle and title replace and read the card's title text, while the button keeps
 * its own accessible name.
 */
#include "Parvelle/MenuBar/FilesRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

FilesRow::FilesRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("filesRowContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s1));

    auto* card = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::controlBorder), Tokens::rSm);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(static_cast<int>(Tokens::s2));
    row->addWidget(new SymbolView(QStringLiteral("doc.text.magnifyingglass"), Symbols::sideForFont(12),
                                  paletteColor(&Palette::ink2)));
    title_ = new TextLabel(AppStrings::Documents::menuRow, Fonts::ui(Tokens::tBody, QFont::DemiBold),
                           paletteColor(&Palette::ink));
    title_->setObjectName(QStringLiteral("filesRowTitle"));
    // With no wrapping and an Ignored width policy, a long title cannot widen the row; the title
    // gets the row's spare width and no more.
    title_->setWrapping(false);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title_, 1);
    row->addSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), Symbols::sideForFont(10), paletteColor(&Palette::ink2)));

    button_ = new RowButton();
    button_->setObjectName(QStringLiteral("filesRowButton"));
    button_->setContent(card);
    // The accessible name is set on the button and does not follow setTitle.
    button_->setAccessibleName(AppStrings::Documents::menuRowAccessibility);
    connect(button_, &QAbstractButton::clicked, this, &FilesRow::openRequested);
    column->addWidget(button_);

    auto* note = new TextLabel(AppStrings::Documents::menuRowNote, Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink3));
    note->setObjectName(QStringLiteral("filesRowNote"));
    column->addWidget(note);
}

void FilesRow::setTitle(const QString& title) { title_->setText(title); }

QString FilesRow::title() const { return title_->text(); }

}  // namespace Parvelle
