/*
 * Builds the setup pages for each voice state as SetupFrame instances, each with its own symbol,
 * title and body and an optional row of buttons. Each button runs the Action passed in when
 * clicked. Pulling extends the frame with a progress column that setProgress updates as a model
 * download advances.
 */
#include "Parvelle/Voice/VoiceSetupPages.h"

#include <QBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/AccessibleRoles.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle::VoicePages {

namespace {

using Kind = ParvelleButton::Kind;
using VoiceBlocks::SetupFrame;

// The action is moved into a lambda that has the button as its context, so it lives as long as the
// button. An empty action makes the click do nothing.
ParvelleButton* button(const QString& title, Kind kind, Action action) {
    auto* b = new ParvelleButton(title, kind, ParvelleButton::Size::regular);
    b->setObjectName(title);
    QObject::connect(b, &QAbstractButton::clicked, b, [action = std::move(action)] {
        if (action) action();
    });
    return b;
}

}  // namespace

SetupFrame* ollamaMissing(Action getOllama, Action checkAgain) {
    auto* controls = new QWidget;
    auto* layout = VoiceBlocks::row(controls, 8);
    layout->addWidget(button(AppStrings::Voice::ollamaGet, Kind::primary, std::move(getOllama)), 0, Qt::AlignVCenter);
    layout->addWidget(button(AppStrings::Voice::checkAgain, Kind::secondary, std::move(checkAgain)), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    auto* page = new SetupFrame(QStringLiteral("bolt.horizontal.circle"), AppStrings::Voice::ollamaTitle,
                                AppStrings::Voice::ollamaBody, controls);
    page->setObjectName(QStringLiteral("ollamaMissing"));
    return page;
}

// This page has no controls, so the frame shows only its text and privacy note.
SetupFrame* memoryGate() {
    auto* page = new SetupFrame(QStringLiteral("exclamationmark.triangle"), AppStrings::Voice::memoryTitle,
                                AppStrings::Voice::memoryBody, nullptr);
    page->setObjectName(QStringLiteral("memoryGate"));
    return page;
}

SetupFrame* modelOffer(Action download) {
    auto* page = new SetupFrame(QStringLiteral("arrow.down.circle"), AppStrings::Voice::modelTitle,
                                AppStrings::Voice::modelBody,
                                VoiceBlocks::leading(button(AppStrings::Voice::modelDownload, Kind::primary, std::move(download))));
    page->setObjectName(QStringLiteral("modelOffer"));
    return page;
}

SetupFrame* clipboardEmpty(Action startAgain) {
    auto* page = new SetupFrame(QStringLiteral("doc.on.clipboard"), AppStrings::Voice::clipboardEmptyTitle,
                                AppStrings::Voice::clipboardEmpty,
                                VoiceBlocks::leading(button(AppStrings::Voice::startOver, Kind::primary, std::move(startAgain))));
    page->setObjectName(QStringLiteral("clipboardEmpty"));
    return page;
}

SetupFrame* failure(VoiceError error, Action startAgain) {
    auto* page = new SetupFrame(QStringLiteral("exclamationmark.circle"), failureTitle(error), message(error),
                                VoiceBlocks::leading(button(AppStrings::Voice::startOver, Kind::primary, std::move(startAgain))));
    page->setObjectName(QStringLiteral("failure"));
    return page;
}

// Delegates so the progress column exists before SetupFrame is built, letting its host serve as
// the frame's controls while bar_ and line_ keep the bar and line.
Pulling::Pulling(std::int64_t completed, std::int64_t total, QWidget* parent)
    : Pulling(VoiceBlocks::progressColumn(), parent) {
    line_->setObjectName(QStringLiteral("pullLine"));
    // Updated often: assistive tools read it as a status that changes often.
    AccessibleRoles::markUpdatingOften(line_);
    setProgress(completed, total);
}

Pulling::Pulling(VoiceBlocks::ProgressColumn controls, QWidget* parent)
    : SetupFrame(QStringLiteral("arrow.down.circle"), AppStrings::Voice::pullingTitle, AppStrings::Voice::modelBody,
                 controls.host, parent),
      bar_(controls.bar),
      line_(controls.line) {
    setObjectName(QStringLiteral("pulling"));
}

// The bar gets the raw counts. A total below 1, where the size is not yet known, shows the
// starting text instead of a count.
void Pulling::setProgress(std::int64_t completed, std::int64_t total) {
    bar_->setProgress(static_cast<double>(completed), static_cast<double>(total));
    const QString text =
        total >= 1 ? AppStrings::Voice::pullProgress(completed, total) : AppStrings::Voice::pullStarting;
    line_->setText(text);
}

}  // namespace Parvelle::VoicePages
