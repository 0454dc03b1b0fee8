/*
 * Builds the onboarding page that shows what the app does, with a sample block whose button
 * toggles between the raw onboarding sample and the app's clean of it. The cleaned result is kept
 * in the view, not the page, and refresh redraws the sample text, the button's label, the status
 * line and the summary tiles from it. toggleSample only sets or clears that result and then calls
 * refresh, which also runs once from the constructor.
 */
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "OnboardingBlocks.h"
#include "OnboardingPages.h"
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Onboarding/OnboardingView.h"

namespace Parvelle {

WhatItDoesPage::WhatItDoesPage(OnboardingView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("whatItDoesPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s3));
    column->addWidget(OnboardingBlocks::screenTitle(AppStrings::Onboarding::whatItDoesTitle));
    column->addWidget(OnboardingBlocks::text(AppStrings::Onboarding::whatItDoesLead, Tokens::tBody, &Palette::ink));
    column->addWidget(OnboardingBlocks::text(AppStrings::Onboarding::whatItDoesNote, Tokens::tSmall, &Palette::ink2));

    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("sampleTryout"));
    block_ = new QVBoxLayout(block);
    block_->setContentsMargins(0, 0, 0, 0);
    block_->setSpacing(static_cast<int>(Tokens::s2));
    block_->addWidget(eyebrowLabel(AppStrings::Onboarding::sampleCaption));
    QWidget* line = OnboardingBlocks::sampleLine(QString());
    // The sample line is built with no text; its selectable text is kept so refresh can fill in
    // either the raw or the cleaned sample.
    sampleText_ = line->findChild<SelectableText*>();
    block_->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(static_cast<int>(Tokens::s3));
    // The button and status start empty; refresh gives them their text.
    button_ = new ParvelleButton(QString(), ParvelleButton::Kind::secondary, ParvelleButton::Size::small);
    button_->setObjectName(QStringLiteral("sampleButton"));
    buttons->addWidget(button_, 0, Qt::AlignVCenter);
    status_ = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::primaryInk, QFont::Medium);
    status_->setObjectName(QStringLiteral("sampleStatus"));
    buttons->addWidget(status_, 1, Qt::AlignVCenter);
    buttons->addStretch(0);
    block_->addLayout(buttons);
    column->addWidget(block);

    // Extra height goes between the sample and the privacy line.
    column->addStretch(1);
    // The daily check is promised only by a build that can make it.
    auto* privacy = OnboardingBlocks::text(AppStrings::Privacy::whatLeaves(view_.model().updater().policy().isStartable()),
                                           Tokens::tSmall, &Palette::ink3);
    privacy->setObjectName(QStringLiteral("privacyLine"));
    column->addWidget(privacy);

    connect(button_, &QAbstractButton::clicked, this, &WhatItDoesPage::toggleSample);
    refresh();
}

// The same button cleans the sample or resets it: a stored result is cleared, otherwise the sample
// is cleaned and stored.
void WhatItDoesPage::toggleSample() {
    if (view_.sampleResult())
        view_.setSampleResult(std::nullopt);
    else
        // The app's own cleaner with the options of the moment; nothing is written or recorded.
        view_.setSampleResult(view_.model().pasteBoxCoordinator().clean(std::string(OnboardingSample::text)));
    refresh();
}

// Every part reads the view's result: without one, the raw sample shows, the status is hidden and
// no tiles remain.
void WhatItDoesPage::refresh() {
    const auto& result = view_.sampleResult();
    sampleText_->setText(QString::fromStdString(result ? result->text : std::string(OnboardingSample::text)));
    const QString label = result ? AppStrings::Onboarding::resetSample : AppStrings::Onboarding::cleanSample;
    button_->setText(label);
    button_->setAccessibleName(label);
    button_->updateGeometry();
    status_->setVisible(result.has_value());
    // The status wording takes both the count of changes and whether the text itself changed.
    if (result) status_->setText(AppStrings::Status::cleaned(result->summary.changed(), result->didChangeText));
    // The tiles are dropped and rebuilt rather than updated: removed from the layout before
    // deletion, then added anew at the end of the block when a result exists.
    if (tiles_) {
        block_->removeWidget(tiles_);
        delete tiles_;
        tiles_ = nullptr;
    }
    if (result) {
        tiles_ = new SummaryTiles(result->summary, TileVoice::whatHappened);
        block_->addWidget(tiles_);
    }
}

}  // namespace Parvelle
