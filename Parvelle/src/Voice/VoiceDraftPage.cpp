/*
 * Builds the draft page: a labelled, editable draft box, a primary rewrite button, and a privacy
 * note underneath. Edits and clicks are passed on as the page's draftEdited and rewriteRequested
 * signals. After construction, the owner pushes text back in with setDraft and turns rewriting on
 * or off with setCanRewrite.
 */
#include "Parvelle/Voice/VoiceDraftPage.h"

#include <QBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoicePageBlocks.h"

namespace Parvelle {

VoiceDraftPage::VoiceDraftPage(const std::string& draft, bool canRewrite, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("draftPage"));
    auto* layout = VoiceBlocks::column(this, static_cast<int>(Tokens::s3));
    layout->addWidget(eyebrowLabel(AppStrings::Voice::draftLabel));
    box_ = new VoiceBlocks::DraftBox(AppStrings::Voice::draftPlaceholder, static_cast<int>(Tokens::voicePasteHeight));
    box_->setText(draft);
    // Forwarded signal to signal, so the page emits draftEdited with the text of each edit.
    connect(box_, &VoiceBlocks::DraftBox::edited, this, &VoiceDraftPage::draftEdited);
    layout->addWidget(box_);

    auto* buttons = new QWidget;
    auto* row = VoiceBlocks::row(buttons, static_cast<int>(Tokens::s2));
    rewrite_ = new ParvelleButton(AppStrings::Voice::rewrite, ParvelleButton::Kind::primary,
                                  ParvelleButton::Size::regular);
    rewrite_->setObjectName(QStringLiteral("rewriteButton"));
    // Sets only the starting state; setCanRewrite changes it later.
    rewrite_->setEnabled(canRewrite);
    connect(rewrite_, &QAbstractButton::clicked, this, &VoiceDraftPage::rewriteRequested);
    row->addWidget(rewrite_, 0, Qt::AlignVCenter);
    // The stretch keeps the rewrite button at the left edge of its row.
    row->addStretch(1);
    layout->addWidget(buttons);
    layout->addWidget(new TextLabel(AppStrings::Voice::privacy, Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink3)));
}

void VoiceDraftPage::setDraft(const std::string& draft) { box_->setText(draft); }

void VoiceDraftPage::setCanRewrite(bool canRewrite) { rewrite_->setEnabled(canRewrite); }

}  // namespace Parvelle
