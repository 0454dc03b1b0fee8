/*
 * Shows a rewrite in progress: the draft, a progress ring with a status line, and a section with
 * the partial rewrite. setProgress drives the ring, the line and the partial text together. The
 * partial section shows only while there is partial text, and setDraft replaces the draft shown.
 */
#include "Parvelle/Voice/VoiceRewritingPage.h"

#include <QBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoicePageBlocks.h"

namespace Parvelle {

namespace {
QString fromStd(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

VoiceRewritingPage::VoiceRewritingPage(const std::string& draft, const Progress& progress, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rewritingPage"));
    auto* layout = VoiceBlocks::column(this, static_cast<int>(Tokens::s3));
    layout->addWidget(eyebrowLabel(AppStrings::Voice::draftLabel));
    draft_ = new VoiceBlocks::ReadOnlyProse(fromStd(draft));
    layout->addWidget(draft_);

    auto* progressRow = new QWidget;
    progressRow->setObjectName(QStringLiteral("progressRow"));
    auto* row = VoiceBlocks::row(progressRow, static_cast<int>(Tokens::s2));
    ring_ = new ProgressRing;
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    line_ = new TextLabel(QString(), Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
    line_->setObjectName(QStringLiteral("progressLine"));
    row->addWidget(line_, 1, Qt::AlignVCenter);
    layout->addWidget(progressRow);

    partialSection_ = new QWidget;
    partialSection_->setObjectName(QStringLiteral("partialSection"));
    auto* partialColumn = VoiceBlocks::column(partialSection_, static_cast<int>(Tokens::s3));
    partialColumn->addWidget(eyebrowLabel(AppStrings::Voice::resultRewriteHeading));
    partial_ = new VoiceBlocks::ReadOnlyProse(QString());
    partialColumn->addWidget(partial_);
    layout->addWidget(partialSection_);
    // The constructor ends with setProgress, so a start with no partial text hides that section at
    // once.
    setProgress(progress);
}

void VoiceRewritingPage::setDraft(const std::string& draft) { draft_->setText(fromStd(draft)); }

void VoiceRewritingPage::setProgress(const Progress& progress) {
    ring_->setFraction(progress.fraction);
    line_->setText(line(progress));
    // ReadOnlyProse::setText ignores an unchanged value, so frequent updates with the same partial
    // text cost little.
    partial_->setText(fromStd(progress.partial));
    partialSection_->setVisible(!progress.partial.empty());
}

// During the blocks pass, seedsRun is reported against blockCount. Any other pass shows seedsRun
// of seedCount with the current seed.
QString VoiceRewritingPage::line(const Progress& progress) {
    if (progress.pass == VoiceRuntime::RewritePass::blocks)
        return AppStrings::Voice::rewritingBlockLine(progress.seedsRun, progress.blockCount);
    return AppStrings::Voice::rewritingLine(progress.seedsRun, progress.seedCount, progress.seed);
}

}  // namespace Parvelle
