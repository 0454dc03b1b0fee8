/*
 * Two small widgets for the popover. ClipboardOnlyNotice is an amber card with a symbol, a title,
 * a body and two buttons. Their clicks are passed on as allowAccessRequested and dismissed.
 * setX11AppsOnly swaps in the X11-only title and body and hides the allow button. PopoverFooter is
 * a row with undo at the leading edge and icon-only settings and quit buttons at the trailing
 * edge, each passing its click on as its own signal. Undo starts disabled.
 */
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

ClipboardOnlyNotice::ClipboardOnlyNotice(QWidget* parent)
    : Panel(paletteColor(&Palette::amberSoft), paletteColor(&Palette::amber, 0.4), Tokens::rSm, parent) {
    setObjectName(QStringLiteral("clipboardOnlyNotice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    // The symbol is sized to the body font so it lines up with the title next to it.
    titleRow->addWidget(new SymbolView(QStringLiteral("hand.raised"), Symbols::sideForFont(Tokens::tBody),
                                       paletteColor(&Palette::amberInk)),
                        0, Qt::AlignVCenter);
    title_ = new TextLabel(PopoverCopy::Notice::title, Fonts::ui(Tokens::tBody, QFont::DemiBold),
                           paletteColor(&Palette::amberInk));
    title_->setObjectName(QStringLiteral("noticeTitle"));
    // The title takes all spare width, so a long title wraps beside the symbol.
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);

    body_ = new TextLabel(PopoverCopy::Notice::body, Fonts::ui(Tokens::tSmall), paletteColor(&Palette::amberInk));
    body_->setObjectName(QStringLiteral("noticeBody"));
    column->addWidget(body_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    allow_ = new ParvelleButton(AppStrings::Onboarding::allowAccess, ParvelleButton::Kind::secondary,
                                ParvelleButton::Size::small);
    allow_->setObjectName(QStringLiteral("allowAccess"));
    dismiss_ = new ParvelleButton(PopoverCopy::Notice::dismiss, ParvelleButton::Kind::quiet, ParvelleButton::Size::small);
    dismiss_->setObjectName(QStringLiteral("gotIt"));
    buttons->addWidget(allow_);
    buttons->addWidget(dismiss_);
    // The trailing stretch keeps both buttons packed at the leading edge.
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Button clicks are connected straight to this widget's signals, so listeners need no access
    // to the buttons.
    connect(allow_, &QAbstractButton::clicked, this, &ClipboardOnlyNotice::allowAccessRequested);
    connect(dismiss_, &QAbstractButton::clicked, this, &ClipboardOnlyNotice::dismissed);
}

// A repeated call with the same value changes nothing and leaves the text alone.
void ClipboardOnlyNotice::setX11AppsOnly(bool x11AppsOnly) {
    if (x11AppsOnly == x11AppsOnly_) return;
    x11AppsOnly_ = x11AppsOnly;
    title_->setText(x11AppsOnly ? PopoverCopy::Notice::x11OnlyTitle : PopoverCopy::Notice::title);
    body_->setText(x11AppsOnly ? PopoverCopy::Notice::x11OnlyBody : PopoverCopy::Notice::body);
    // The allow button is hidden in X11 mode and shown again when the mode is left.
    allow_->setVisible(!x11AppsOnly);
}

PopoverFooter::PopoverFooter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("footerRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    undo_ = new PlainButton(QStringLiteral("arrow.uturn.backward"), PopoverCopy::Footer::undo,
                            Fonts::ui(Tokens::tSmall, QFont::Medium), Symbols::sideForFont(Tokens::tSmall),
                            paletteColor(&Palette::ink2), paletteColor(&Palette::ink3));
    undo_->setObjectName(QStringLiteral("undo"));
    // Settings and quit have no visible text, so their tooltip and accessible name carry what they
    // do.
    settings_ = new PlainButton(QStringLiteral("gearshape"), QString(), Fonts::ui(12, QFont::Medium),
                                Symbols::sideForFont(12), paletteColor(&Palette::ink2), paletteColor(&Palette::ink3));
    settings_->setObjectName(QStringLiteral("settings"));
    settings_->setToolTip(PopoverCopy::Footer::settings);
    settings_->setAccessibleName(PopoverCopy::Footer::settings);
    quit_ = new PlainButton(QStringLiteral("power"), QString(), Fonts::ui(12, QFont::Medium), Symbols::sideForFont(12),
                            paletteColor(&Palette::ink2), paletteColor(&Palette::ink3));
    quit_->setObjectName(QStringLiteral("quit"));
    quit_->setToolTip(PopoverCopy::Footer::quit);
    quit_->setAccessibleName(PopoverCopy::Footer::quit);
    row->addWidget(undo_, 0, Qt::AlignVCenter);
    // The stretch pushes settings and quit to the trailing edge, away from undo.
    row->addStretch(1);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    row->addWidget(quit_, 0, Qt::AlignVCenter);
    // Undo stays disabled until setCanUndo(true) is called.
    setCanUndo(false);

    connect(undo_, &QAbstractButton::clicked, this, &PopoverFooter::undoRequested);
    connect(settings_, &QAbstractButton::clicked, this, &PopoverFooter::settingsRequested);
    connect(quit_, &QAbstractButton::clicked, this, &PopoverFooter::quitRequested);
}

// A repaint is requested right after the enabled state changes.
void PopoverFooter::setCanUndo(bool canUndo) {
    undo_->setEnabled(canUndo);
    undo_->update();
}

// The button's enabled state is the only record of whether undo is possible.
bool PopoverFooter::canUndo() const { return undo_->isEnabled(); }

}  // namespace Parvelle
