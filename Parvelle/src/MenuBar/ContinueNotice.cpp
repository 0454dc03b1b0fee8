/*
 * Builds and shows the notice that asks the user to continue setup. ContinueNoticeCenter wraps a
 * MenuBarNoticeCenter, which is given the visible duration and schedule and calls back to show or
 * hide a notice through the shared presenter. ContinueNoticePanel shows a notice as a
 * ContinueNoticeView card placed by MenuBarNoticePanel near an optional anchor. A click that
 * dismisses the card hides the panel.
 */
#include "Parvelle/MenuBar/ContinueNotice.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

// Only closedMidSetup gets the where-it-lives title; every other reason gets the granted title.
// All reasons share the same message.
ContinueNotice::ContinueNotice(Reason reason_) : reason(reason_) {
    title = reason == Reason::closedMidSetup ? AppStrings::Setup::whereItLivesTitle : AppStrings::Setup::grantedTitle;
    message = AppStrings::Setup::continueMessage;
}

// Both callbacks check presenter_, so a center built with a null presenter still schedules notices
// but shows nothing.
ContinueNoticeCenter::ContinueNoticeCenter(std::shared_ptr<ContinueNoticePresenting> presenter,
                                           double visibleDuration,
                                           MenuBarNoticeCenter<ContinueNotice>::Schedule schedule, QObject* parent)
    : QObject(parent),
      presenter_(std::move(presenter)),
      center_(
          visibleDuration, std::move(schedule),
          [this](const ContinueNotice& notice) {
              if (presenter_) presenter_->show(notice);
          },
          [this] {
              if (presenter_) presenter_->hide();
          }) {}

ContinueNoticeCenter::Presentation ContinueNoticeCenter::announce(ContinueNotice::Reason reason) {
    return center_.announce(ContinueNotice(reason));
}

void ContinueNoticeCenter::dismiss() { center_.dismiss(); }

namespace {
// The mark sits in its own column with a stretch under it, so it stays at the top, 1 px down. The
// text column takes the rest of the width.
QWidget* noticeContent(const ContinueNotice& notice) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(Tokens::noticeGlyphGap));
    auto* markBox = new QVBoxLayout;
    markBox->setContentsMargins(0, 1, 0, 0);
    auto* mark = new BrandMark::Outline(Tokens::noticeGlyph);
    mark->setColor(Tokens::Tile::kept().current());
    markBox->addWidget(mark);
    markBox->addStretch();
    row->addLayout(markBox);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(4);
    auto* title = new TextLabel(notice.title, Fonts::ui(12, QFont::DemiBold), [](const Palette& p) { return p.ink; });
    title->setObjectName(QStringLiteral("title"));
    auto* message = new TextLabel(notice.message, Fonts::ui(10),
                                  [](const Palette&) { return Tokens::Notice::ink().current(); });
    message->setObjectName(QStringLiteral("message"));
    text->addWidget(title);
    text->addWidget(message);
    row->addLayout(text, 1);
    // Screen readers get the title and message as one phrase, separated by a space.
    content->setAccessibleName(notice.title + QLatin1Char(' ') + notice.message);
    return content;
}
}  // namespace

ContinueNoticeView::ContinueNoticeView(const ContinueNotice& notice, std::optional<double> arrowX, QWidget* parent,
                                       bool arrowBelow)
    : MenuBarNoticeCard(arrowX, noticeContent(notice), parent, arrowBelow), notice_(notice) {
    setAccessibleName(notice.title + QLatin1Char(' ') + notice.message);
    setObjectName(QStringLiteral("continueNotice"));
}

ContinueNoticePanel::ContinueNoticePanel(QObject* parent) : QObject(parent) {}

// Without an anchor function, or when it returns nothing, the placement gets no anchor.
void ContinueNoticePanel::show(const ContinueNotice& notice) {
    const auto anchor = anchor_ ? anchor_() : std::nullopt;
    const auto placement = MenuBarNoticePanel::placement(Tokens::noticeWidth, true, anchor);
    // The view has no parent; panel_ hosts it.
    auto* view = new ContinueNoticeView(notice, placement.arrowX, nullptr, placement.fromBottom);
    Theme::followSystem(view);
    // The dismissed handler checks self before touching panel_.
    QPointer<ContinueNoticePanel> self(this);
    connect(view, &MenuBarNoticeCard::dismissed, this, [self] {
        if (self) self->panel_.hide();
    });
    panel_.show(view, Tokens::noticeWidth, placement);
}

void ContinueNoticePanel::hide() { panel_.hide(); }

// Null while the panel has no window or its window holds no notice view.
ContinueNoticeView* ContinueNoticePanel::view() const {
    if (!panel_.window()) return nullptr;
    return panel_.window()->findChild<ContinueNoticeView*>();
}

}  // namespace Parvelle
