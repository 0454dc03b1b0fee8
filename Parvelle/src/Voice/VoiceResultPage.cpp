/*
 * Shows the outcome of one rewrite: a headline coloured by whether the best candidate passed its
 * check, the draft and rewrite side by side, the check list, and a row of copy, try-again and back
 * buttons. Clicking copy emits copyRequested with the stored rewrite. The owner then reports the
 * outcome through setDidCopy and setCopyFailed, which relabel the copy button and show or hide the
 * warning below the buttons.
 */
#include "Parvelle/Voice/VoiceResultPage.h"

#include <QBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceCheckList.h"
#include "Parvelle/Voice/VoicePageBlocks.h"

namespace Parvelle {

namespace {

// The byte count is passed explicitly, and the bytes are decoded as UTF-8.
QString fromStd(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A caption over a read-only text, taking an equal share of the row.
QWidget* textColumn(const QString& caption, const std::string& text) {
    auto* host = new QWidget;
    auto* column = VoiceBlocks::column(host, static_cast<int>(Tokens::s2));
    column->addWidget(eyebrowLabel(caption));
    column->addWidget(new VoiceBlocks::ReadOnlyProse(fromStd(text)));
    // The trailing stretch keeps the caption and text at the top when the neighbouring column is
    // taller.
    column->addStretch(1);
    return host;
}

ParvelleButton* button(const QString& title, ParvelleButton::Kind kind) {
    auto* b = new ParvelleButton(title, kind, ParvelleButton::Size::regular);
    // The title doubles as the object name; the constructor replaces it with fixed names.
    b->setObjectName(title);
    return b;
}

}  // namespace

VoiceResultPage::VoiceResultPage(const std::string& draft, const VoiceRuntime::RewriteResult& result, bool didCopy,
                                 QWidget* parent)
    : QWidget(parent), text_(result.best.text) {
    setObjectName(QStringLiteral("resultPage"));
    auto* layout = VoiceBlocks::column(this, static_cast<int>(Tokens::s4));
    const bool ok = result.best.check.ok;
    headline_ = new TextLabel(ok ? AppStrings::Voice::resultPassed : AppStrings::Voice::resultFailed,
                              Fonts::ui(Tokens::tBody, QFont::DemiBold),
                              paletteColor(ok ? &Palette::primaryInk : &Palette::amberInk));
    headline_->setObjectName(QStringLiteral("headline"));
    layout->addWidget(headline_);

    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("columns"));
    auto* row = VoiceBlocks::row(columns, static_cast<int>(Tokens::s4));
    // Both columns get stretch 1 and top alignment, so they share the row equally and start level.
    row->addWidget(textColumn(AppStrings::Voice::resultDraftHeading, draft), 1, Qt::AlignTop);
    row->addWidget(textColumn(AppStrings::Voice::resultRewriteHeading, text_), 1, Qt::AlignTop);
    layout->addWidget(columns);

    checks_ = new VoiceCheckList(result);
    layout->addWidget(checks_);

    auto* buttons = new QWidget;
    auto* buttonRow = VoiceBlocks::row(buttons, static_cast<int>(Tokens::s2));
    copy_ = button(AppStrings::Voice::copyRewrite, ParvelleButton::Kind::primary);
    copy_->setObjectName(QStringLiteral("copyButton"));
    tryAgain_ = button(AppStrings::Voice::tryAgain, ParvelleButton::Kind::secondary);
    tryAgain_->setObjectName(QStringLiteral("tryAgainButton"));
    back_ = button(AppStrings::Voice::backToDraft, ParvelleButton::Kind::quiet);
    back_->setObjectName(QStringLiteral("backButton"));
    for (ParvelleButton* b : {copy_, tryAgain_, back_}) buttonRow->addWidget(b, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    layout->addWidget(buttons);
    copyFailed_ = VoiceBlocks::warning(AppStrings::Voice::copyFailed);
    copyFailed_->setObjectName(QStringLiteral("copyFailed"));
    // The warning starts hidden and appears only through setCopyFailed(true).
    copyFailed_->hide();
    layout->addWidget(copyFailed_);
    // setDidCopy runs after copy_ exists, so the first label reflects whether a copy already
    // happened.
    setDidCopy(didCopy);

    connect(copy_, &QAbstractButton::clicked, this, [this] { emit copyRequested(text_); });
    connect(tryAgain_, &QAbstractButton::clicked, this, &VoiceResultPage::tryAgainRequested);
    connect(back_, &QAbstractButton::clicked, this, &VoiceResultPage::backRequested);
}

// Switches the copy button between its copied and copy labels. updateGeometry lets the row resize
// for the label's new width.
void VoiceResultPage::setDidCopy(bool didCopy) {
    const QString title = didCopy ? AppStrings::Voice::copied : AppStrings::Voice::copyRewrite;
    copy_->setText(title);
    copy_->setAccessibleName(title);
    copy_->updateGeometry();
}

void VoiceResultPage::setCopyFailed(bool failed) { copyFailed_->setVisible(failed); }

}  // namespace Parvelle
