/*
 * Builds the onboarding window at a fixed size: a rail of step rows on the left, and on the right
 * the current page in a scroll area above a divider and the button bar. m_page drives everything
 * else. setPage records the step in the model and rebuilds the page through showPage, which then
 * refreshes the rail and the bar. Each time it is needed, the footer is worked out again from
 * OnboardingFooter. In design-render mode a FullHeightHost takes the scroll area's place and the
 * key watch is stopped. The key watch is created on its first start, and the page is deleted
 * before the view's own teardown.
 */
#include "Parvelle/Onboarding/OnboardingView.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "OnboardingBlocks.h"
#include "OnboardingPages.h"
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Onboarding/OnboardingContinuity.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Parvelle/Onboarding/TryoutKeyWatch.h"
#include "Parvelle/Platform/GlobalShortcuts.h"

namespace Parvelle {

namespace {

constexpr int kSteps = OnboardingContinuity::screenCount;

// Also used, in its demi-bold form, to measure where the rail badges sit.
QFont railTitleFont(bool current) { return Fonts::ui(Tokens::tBody, current ? QFont::DemiBold : QFont::Normal); }

Divider* verticalDivider() {
    auto* divider = new Divider;
    // The divider spans the full height, always one point wide.
    divider->setMinimumHeight(0);
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    divider->setFixedWidth(1);
    divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return divider;
}

// Design renders: the page at its full height for the width it is given,
// from the top and cut off at the bottom edge, as a page without a scroll view
// draws; a page taller than the window is never squeezed.
class FullHeightHost : public QWidget {
public:
    void setPage(QWidget* page) {
        // The previous page is only unwatched here; showPage deletes it. page_ is a QPointer, so
        // it becomes null if the page is destroyed elsewhere.
        if (page_) page_->removeEventFilter(this);
        page_ = page;
        page->setParent(this);
        page->installEventFilter(this);
        place();
        page->show();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A layout request from the page means its natural height may have changed, so the page is
        // placed again.
        if (watched == page_ && event->type() == QEvent::LayoutRequest) place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() {
        if (!page_) return;
        const int natural = page_->hasHeightForWidth() ? page_->heightForWidth(width())
                                                       : page_->sizeHint().height();
        // The page is never shorter than the host. Example: in a host 500 high, a page whose
        // natural height is 720 stays 720 and is cut off at the bottom, while a page of 300 is
        // stretched to 500.
        page_->setGeometry(0, 0, width(), std::max(height(), natural));
    }

    QPointer<QWidget> page_;
};

}  // namespace

OnboardingView::OnboardingView(AppModel& model, std::int64_t startingAt, Inputs inputs, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_tryoutOverride(inputs.tryout),
      m_shortcuts(inputs.shortcuts),
      m_page(static_cast<int>(startingAt)),
      m_sampleResult(std::move(inputs.cleanedSample)),
      m_pasteTarget(tryout().pasted()) {
    setObjectName(QStringLiteral("onboarding"));
    setFixedSize(fixedWidth, fixedHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildRail());
    row->addWidget(verticalDivider());

    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("column"));
    m_column = new QVBoxLayout(right);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    useColumnScroll(m_scroll);
    m_scroll->setAutoFillBackground(false);
    m_column->addWidget(m_scroll, 1);
    m_column->addWidget(new Divider);
    m_column->addWidget(buildBar());
    row->addWidget(right, 1);

    // Ctrl+[ goes back only when the footer shows Back, i.e. on any page after the first.
    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (footer().showsBack) setPage(m_page - 1);
    });
    // A change in trust can change the primary button on the permission page.
    connect(&m_model, &AppModel::accessibilityTrustedChanged, this, &OnboardingView::refreshBar);

    showPage();
}

OnboardingView::~OnboardingView() {
    // The page goes first: the try-out page stops the key watch as it goes.
    delete m_pageWidget;
    m_pageWidget = nullptr;
}

// The injected try-out coordinator is used when one was given; otherwise the model's is used.
TryoutCoordinator& OnboardingView::tryout() const { return m_tryoutOverride ? *m_tryoutOverride : *m_model.tryout(); }

// --- rail ---

QWidget* OnboardingView::buildRail() {
    m_rail = new Panel(paletteColor(&Palette::paper2), {}, 0);
    m_rail->setObjectName(QStringLiteral("rail"));
    m_rail->setFixedWidth(railWidth);
    auto* column = new QVBoxLayout(m_rail);
    const int pad = static_cast<int>(Tokens::s5);
    // The top padding is twice the others.
    column->setContentsMargins(pad, 2 * pad, pad, pad);
    column->setSpacing(pad);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(static_cast<int>(Tokens::s2));
    brand->addWidget(new BrandMark::Filled(24), 0, Qt::AlignVCenter);
    QFont nameFont = Fonts::rounded(Tokens::tHeading, QFont::ExtraBold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.35);
    auto* name = new TextLabel(AppStrings::Onboarding::productName, nameFont, paletteColor(&Palette::ink));
    name->setWrapping(false);
    brand->addWidget(name, 0, Qt::AlignVCenter);
    brand->addStretch(1);
    column->addLayout(brand);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(static_cast<int>(Tokens::s3));
    for (int i = 0; i < kSteps; ++i) {
        auto* button = new RowButton;
        button->setObjectName(QStringLiteral("railStep%1").arg(i));
        button->setCheckable(true);
        button->setAccessibleName(AppStrings::Onboarding::screenTitles.at(i));
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(static_cast<int>(Tokens::s2));
        // Every badge starts as upcoming; refreshRail gives it its real state.
        auto* badge = new StepBadge(i + 1, StepBadge::State::upcoming);
        auto* title = new TextLabel(AppStrings::Onboarding::screenTitles.at(i), railTitleFont(false),
                                    paletteColor(&Palette::ink2));
        // The badge's bottom sits 4 points under the title's first baseline.
        const double offset = QFontMetricsF(railTitleFont(true)).ascent() + 4 - StepBadge::side;
        // Positive offsets move the badge down, negative ones move the title down. Example: an
        // ascent of 13 gives 13 + 4 − 18 = −1, so badgeTop = 0 and titleTop = 1. Measuring the
        // demi-bold font keeps positions fixed when a row becomes current.
        const int badgeTop = std::max(0, static_cast<int>(offset + 0.5));
        const int titleTop = std::max(0, static_cast<int>(-offset + 0.5));
        badge->setContentsMargins(0, 0, 0, 0);
        auto* badgeHolder = new QVBoxLayout;
        badgeHolder->setContentsMargins(0, badgeTop, 0, 0);
        badgeHolder->addWidget(badge);
        badgeHolder->addStretch(1);
        line->addLayout(badgeHolder);
        title->setContentsMargins(0, titleTop, 0, 0);
        line->addWidget(title, 1, Qt::AlignTop);
        button->setContent(content);
        connect(button, &QAbstractButton::clicked, this, [this, i] { setPage(i); });
        steps->addWidget(button);
        m_railRows << button;
        m_railBadges << badge;
        m_railTitles << title;
    }
    column->addLayout(steps);
    column->addStretch(1);

    auto* privacy = OnboardingBlocks::text(AppStrings::Privacy::railClaim, Tokens::tMicro, &Palette::ink2);
    privacy->setObjectName(QStringLiteral("railPrivacy"));
    column->addWidget(privacy);
    return m_rail;
}

void OnboardingView::refreshRail() {
    // Only the current row stays checked, with a demi-bold title in ink; the other titles are
    // normal weight in ink2.
    for (int i = 0; i < kSteps; ++i) {
        const bool current = i == m_page;
        m_railBadges[i]->setState(StepBadge::stateFor(i, m_page));
        m_railRows[i]->setChecked(current);
        auto* title = static_cast<TextLabel*>(m_railTitles[i]);
        title->setFont(railTitleFont(current));
        title->setColor(paletteColor(current ? &Palette::ink : &Palette::ink2));
    }
}

// --- button bar ---

QWidget* OnboardingView::buildBar() {
    m_bar = new Panel(paletteColor(&Palette::card), {}, 0);
    m_bar->setObjectName(QStringLiteral("buttonBar"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(static_cast<int>(Tokens::s2));
    m_back = new ParvelleButton(AppStrings::Onboarding::back, ParvelleButton::Kind::quiet, ParvelleButton::Size::regular);
    m_back->setObjectName(QStringLiteral("back"));
    m_skip = new ParvelleButton(AppStrings::Onboarding::skip, ParvelleButton::Kind::quiet, ParvelleButton::Size::regular);
    m_skip->setObjectName(QStringLiteral("skip"));
    m_primary = new ParvelleButton(QString(), ParvelleButton::Kind::primary, ParvelleButton::Size::regular);
    m_primary->setObjectName(QStringLiteral("primary"));
    // The primary button keeps at least this width whichever title it shows.
    m_primary->setMinimumWidth(static_cast<int>(Tokens::onboardingPrimaryLabel));
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_skip);
    row->addWidget(m_primary);
    connect(m_back, &QAbstractButton::clicked, this, [this] { setPage(m_page - 1); });
    // Skip ends onboarding at once, from any page where it shows.
    connect(m_skip, &QAbstractButton::clicked, this, [this] { m_model.completeOnboarding(); });
    // The footer is read at click time, so the action matches the current page and trust.
    connect(m_primary, &QAbstractButton::clicked, this, [this] { perform(footer().primary); });
    return m_bar;
}

OnboardingFooter OnboardingView::footer() const {
    return OnboardingFooter::at(m_page, kSteps, m_model.isAccessibilityTrusted());
}

void OnboardingView::refreshBar() {
    const OnboardingFooter bar = footer();
    m_back->setVisible(bar.showsBack);
    m_skip->setVisible(bar.showsSkip);
    const QString title = bar.primaryTitle();
    // The fade only runs when the title actually changes.
    if (m_primary->text() != title) {
        m_primary->fadeToText(title);
        m_primary->setAccessibleName(title);
        m_primary->updateGeometry();
    }
}

void OnboardingView::perform(OnboardingFooter::Primary primary) {
    switch (primary) {
        case OnboardingFooter::Primary::allowAccessibility: m_model.allowAccessibility(); break;
        case OnboardingFooter::Primary::next: setPage(m_page + 1); break;
        case OnboardingFooter::Primary::finish: m_model.completeOnboarding(); break;
    }
}

// --- pages ---

void OnboardingView::setPage(int page) {
    if (page == m_page) {
        // A click on the current step's row toggled its check: it stays the selected one.
        refreshRail();
        return;
    }
    m_page = page;
    // The model records the step before the new page is built.
    m_model.recordOnboardingStep(page);
    showPage();
    emit pageChanged(page);
}

void OnboardingView::showPage() {
    if (m_pageWidget) {
        // The scroll area gives up the page first, so it holds no pointer to a deleted widget.
        if (m_scroll->widget() == m_pageWidget) m_scroll->takeWidget();
        delete m_pageWidget;
        m_pageWidget = nullptr;
    }
    // Pages 0 and 1 have their own widgets; any other value shows the try-out page.
    switch (m_page) {
        case 0: m_pageWidget = new WhatItDoesPage(*this); break;
        case 1: m_pageWidget = new PermissionPage(*this); break;
        default: m_pageWidget = new TryoutPage(*this); break;
    }
    m_pageWidget->setContentsMargins(24, 24, 24, 24);
    if (m_designRender) {
        m_scroll->hide();
        // The host is made once, placed at the top of the column with stretch 1, and reused later.
        if (!m_designHost) {
            m_designHost = new FullHeightHost;
            m_designHost->setObjectName(QStringLiteral("pageStill"));
            m_column->insertWidget(0, m_designHost, 1);
        }
        m_designHost->show();
        static_cast<FullHeightHost*>(m_designHost)->setPage(m_pageWidget);
    } else {
        if (m_designHost) m_designHost->hide();
        m_scroll->show();
        // The scroll area takes ownership of the page, so showPage detaches it again before
        // deleting it.
        m_scroll->setWidget(m_pageWidget);
    }
    refreshRail();
    refreshBar();
}

void OnboardingView::setDesignRender(bool designRender) {
    if (designRender == m_designRender) return;
    m_designRender = designRender;
    Theme::setDesignRender(this, designRender);
    // Design renders never watch keys; startKeyWatch also returns early in this mode.
    if (designRender) stopKeyWatch();
    showPage();
}

// Only stored: a page already shown does not change until it is built again.
void OnboardingView::setSampleResult(std::optional<CleanResult> result) { m_sampleResult = std::move(result); }

void OnboardingView::setChangingShortcut(bool changing) {
    if (changing == m_isChangingShortcut) return;
    m_isChangingShortcut = changing;
    emit changingShortcutChanged(changing);
}

void OnboardingView::shortcutDidChange() {
    ++m_shortcutRevision;
    tryout().shortcutDidChange(configuredShortcut());
}

// --- key watch ---

TryoutShortcut OnboardingView::configuredShortcut() const {
    // The caps the page draws, one per key in the caps' order.
    const Shortcut shortcut = KeyCaps::current(m_shortcuts, GlobalShortcuts::cleanSelection);
    // The key names are joined with '+'. Example: Ctrl, Shift and V give "Ctrl+Shift+V".
    return TryoutShortcut(shortcut.keyNames().join(QLatin1Char('+')), shortcut.key);
}

void OnboardingView::startKeyWatch() {
    if (m_designRender) return;
    // The watch is created on its first start and reused afterwards.
    if (!m_keyWatch) m_keyWatch = std::make_unique<TryoutKeyWatch>();
    m_keyWatch->start(tryout(), configuredShortcut());
}

void OnboardingView::stopKeyWatch() {
    if (m_keyWatch) m_keyWatch->stop();
}

bool OnboardingView::isWatchingKeys() const { return m_keyWatch && m_keyWatch->isWatching(); }

// --- events ---

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events from the window system skip the refresh; only shows the application itself
    // triggers re-read trust and launch at login.
    if (event->spontaneous()) return;
    m_model.refreshAccessibilityState();
    m_model.refreshLaunchAtLogin();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // Return is the primary button's, unless a control took it first.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        perform(footer().primary);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole view with the paper colour behind the rail, page and bar.
    p.fillRect(rect(), Theme::palette(this).paper);
}

}  // namespace Parvelle
