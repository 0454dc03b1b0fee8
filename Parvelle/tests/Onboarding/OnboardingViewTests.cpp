// The onboarding window's view drawn offscreen at its fixed size, in light and
// dark: the rail and its badges, the button bar and what its buttons do, each
// page in each of its states, and the try-out's controls against the model.
// Renders go to $PARVELLE_RENDER_DIR (default: a folder in the temp directory).
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Onboarding/OnboardingBlocks.h"
#include "Onboarding/OnboardingPages.h"

using namespace Parvelle;
using ParvelleTest::OnboardingModel;
using ParvelleTest::renderWidget;

namespace {

// Each rendering test loops over both schemes, so every drawn check runs once in light and once in
// dark.
constexpr ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};

// Appended to each render's file name, so the light and dark pictures of one state are saved side
// by side instead of overwriting each other.
QString schemeName(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

// Only red, green and blue are compared, and alpha is ignored. Each channel may be off by the
// tolerance: with the default 8, a red of 100 matches anything from 92 to 108.
bool near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour at a point of a child, in the picture of the root.
QColor at(const QImage& image, const QWidget* root, const QWidget* child, QPoint offset) {
    // mapTo turns the child's local point into the root's coordinates. These index the root's
    // picture, because renderWidget grabs the root from its own origin.
    return image.pixelColor(child->mapTo(root, offset));
}

// Stops at the first pixel near the colour. An area that lies wholly outside the picture scans
// nothing and gives false.
bool contains(const QImage& image, QColor color, QRect area, int tolerance = 10) {
    // Clipping keeps pixelColor from reading past the picture when a child's area reaches beyond
    // the window.
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) return true;
    return false;
}

// The child's rectangle in root coordinates. It is used for containment and overlap checks and as
// the search area for colours.
QRect areaOf(const QWidget* root, const QWidget* child) { return {child->mapTo(root, QPoint(0, 0)), child->size()}; }

template <typename Page>
Page* pageOf(OnboardingView& view) {
    // qobject_cast gives null when another page type is current, so an ASSERT_NE on the result
    // proves which page shows.
    return qobject_cast<Page*>(view.currentPage());
}

// The sample as std::string, to compare with the cleaner's and the coordinator's results, which
// hold std::string.
std::string sample() { return std::string(OnboardingSample::text); }

// Holds an ease still at a point of its run, whatever the event loop does.
void stepTo(const EasedValue* value, int milliseconds) {
    // A fatal gtest assertion in a void helper returns only from the helper. The test carries on,
    // but it is already marked failed.
    ASSERT_NE(value, nullptr);
    QVariantAnimation* ease = value->ease();
    ASSERT_NE(ease, nullptr);
    // Pausing first stops the animation's timer from moving it on. setCurrentTime then sets the
    // value the curve has at that many milliseconds.
    ease->pause();
    ease->setCurrentTime(milliseconds);
}

// A paste into the editor through the clipboard, replacing what it holds.
void pasteInto(PasteTextEditor* editor, const std::string& text) {
    // QClipboard::setMimeData takes ownership of the data, so this object is not deleted here.
    auto* data = new QMimeData;
    // The raw UTF-8 bytes go on as they are, so any hidden characters in the text reach the
    // editor's paste.
    data->setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray::fromStdString(text));
    QGuiApplication::clipboard()->setMimeData(data);
    // Selecting everything first makes the paste replace the box's content. Each call therefore
    // leaves exactly the given text, and does not append to the last paste.
    editor->selectAll();
    editor->paste();
}

QStringList texts(const QWidget* root) {
    QCoreApplication::processEvents();  // widgets added to a shown tree show on the next turn
    QStringList out;
    // Only labels shown relative to root count, so text of a hidden state (a verdict not yet
    // shown, a fallback while granted) never appears in the list.
    for (const TextLabel* label : root->findChildren<TextLabel*>())
        if (label->isVisibleTo(root)) out << label->text();
    return out;
}

}  // namespace

// --- frame ---

TEST(OnboardingView, TheRailShowsWhereTheUserIs) {
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        // The first and last pages between them give every badge state. On page 0, badge 0 is
        // current and badges 1 and 2 are upcoming; on page 2, badges 0 and 1 are done and badge 2
        // is current.
        for (int page : {0, 2}) {
            // A fresh model per render, so nothing one page records carries into the next.
            OnboardingModel f;
            OnboardingView view(*f.model, page);
            Theme::setScheme(&view, scheme);
            const QImage image = renderWidget(view, QStringLiteral("onboarding-rail-step%1").arg(page) + schemeName(scheme));
            // The window keeps this fixed size whichever page shows, and the rail keeps a fixed
            // width.
            EXPECT_EQ(image.size(), QSize(660, 690));
            EXPECT_EQ(view.rail()->width(), 196);
            // The page scrolls under the app's handle, shown only when it has something to scroll.
            auto* bar = qobject_cast<ScrollBar*>(view.scrollArea()->verticalScrollBar());
            ASSERT_NE(bar, nullptr);
            // The bar's visibility must equal whether its range is non-empty: a page that fits has
            // maximum == minimum and no bar.
            EXPECT_EQ(bar->isVisibleTo(&view), bar->maximum() > bar->minimum());
            // A point inside the rail must read the rail's paper2 background in both schemes.
            EXPECT_TRUE(near(at(image, &view, view.rail(), QPoint(100, 400)), p.paper2));
            for (int i = 0; i < 3; ++i) {
                const StepBadge* badge = view.railBadge(i);
                // Each badge's state must be what stateFor gives for its index and the current
                // page. Only the current row is checked.
                EXPECT_EQ(badge->state(), StepBadge::stateFor(i, page));
                EXPECT_EQ(view.railRow(i)->isChecked(), i == page);
                // Done and current badges are primary; an upcoming one is card inside an ink3 ring.
                const QColor centre = at(image, &view, badge, QPoint(4, 9));
                EXPECT_TRUE(near(centre, badge->state() == StepBadge::State::upcoming ? p.card : p.primary))
                    << page << " " << i;
            }
        }
    }
}

TEST(OnboardingView, PagesChangeFromTheRailAndTheBarAndAreRecorded) {
    OnboardingModel f;
    OnboardingView view(*f.model, 0);
    // Showing the view records nothing.
    EXPECT_EQ(f.stored().onboardingStep, 0);
    EXPECT_FALSE(f.settings.contains(PreferencesStore::key));

    // A rail click changes the page and records the new step at once.
    view.railRow(2)->click();
    EXPECT_EQ(view.page(), 2);
    EXPECT_NE(pageOf<TryoutPage>(view), nullptr);
    EXPECT_EQ(f.stored().onboardingStep, 2);
    // A click on the current step keeps it the selected one, also for screen readers.
    view.railRow(2)->click();
    EXPECT_EQ(view.page(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.railRow(i)->isChecked(), i == 2) << i;
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view.railRow(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(static_cast<bool>(row->state().checked), i == 2) << i;
    }

    // Back from page 2 goes to page 1 and records step 1.
    view.backButton()->click();
    EXPECT_EQ(view.page(), 1);
    EXPECT_EQ(f.stored().onboardingStep, 1);

    // Ctrl+[ goes back where Back shows; Return runs the primary button.
    view.show();
    // The window must be shown and active before the key clicks below reach its handle.
    // qWaitForWindowActive waits for that.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(view.windowHandle(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(view.page(), 0);
    // A second Ctrl+[ on page 0 does nothing, since Back is not shown on the first step.
    QTest::keyClick(view.windowHandle(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(view.page(), 0);
    // Return runs Next on page 0, which moves to page 1 and records it like a click would.
    QTest::keyClick(view.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(view.page(), 1);
    EXPECT_EQ(f.stored().onboardingStep, 1);
    view.hide();
}

TEST(OnboardingView, TheBarFollowsThePageAndTheTrust) {
    // noXTest leaves trust missing, so page 1's primary button asks for access.
    OnboardingModel f(TrustSituation::noXTest);
    OnboardingView view(*f.model, 0);
    // The tuple reads whether Back shows, whether Skip shows, and the primary label. It follows
    // the footer table: step 0 of 3 gives (false, true, Next).
    auto bar = [&] {
        return std::tuple(view.backButton()->isVisibleTo(&view), view.skipButton()->isVisibleTo(&view),
                          view.primaryButton()->text());
    };
    EXPECT_EQ(bar(), std::tuple(false, true, QStringLiteral("Next")));
    view.setPage(1);
    EXPECT_EQ(bar(), std::tuple(true, true, QStringLiteral("Allow access")));
    // Looking again changes nothing while nothing changed; the page stays.
    view.primaryButton()->click();
    EXPECT_EQ(view.page(), 1);
    EXPECT_EQ(f.accessibility.requests, 1);
    EXPECT_EQ(bar(), std::tuple(true, true, QStringLiteral("Allow access")));
    // Trust arrives (the poll's refresh): the button becomes Next.
    f.accessibility.setSituation(TrustSituation::x11);
    // Changing the fake alone updates nothing; the bar changes only when refreshAccessibilityState
    // reads the trust again.
    f.model->refreshAccessibilityState();
    EXPECT_EQ(bar(), std::tuple(true, true, QStringLiteral("Next")));
    // The last page hides Skip and turns the primary button into Finish, whatever the trust.
    view.setPage(2);
    EXPECT_EQ(bar(), std::tuple(true, false, QStringLiteral("Start using Parvelle")));
    // Even a short label leaves the button at least 88 wide.
    EXPECT_GE(view.primaryButton()->sizeHint().width(), 88);
}

TEST(OnboardingView, ThePrimaryLabelFadesToItsNewTextUnlessMotionIsReduced) {
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        OnboardingModel f(TrustSituation::noXTest);
        OnboardingView view(*f.model, 1);
        Theme::setScheme(&view, scheme);
        // Rendering shows the view first, so the later trust change happens while the bar is on
        // screen, which is when the fade runs.
        renderWidget(view, QStringLiteral("onboarding-bar-allow-access") + schemeName(scheme));
        ParvelleButton* primary = view.primaryButton();
        ASSERT_EQ(primary->text(), QStringLiteral("Allow access"));
        // The label has not changed since the view was built, so no fade runs yet.
        EXPECT_FALSE(primary->labelFade().isEasing());

        // The grant turns the label into Next: "Allow access" fades out as it comes in.
        f.accessibility.setSituation(TrustSituation::x11);
        f.model->refreshAccessibilityState();
        // The text and the accessible name switch at once; only the drawing fades, with the old
        // label kept in fadingText until the fade ends.
        EXPECT_EQ(primary->text(), QStringLiteral("Next"));
        EXPECT_EQ(primary->accessibleName(), QStringLiteral("Next"));
        EXPECT_EQ(primary->fadingText(), QStringLiteral("Allow access"));
        const EasedValue& fade = primary->labelFade();
        ASSERT_TRUE(fade.isEasing());
        EXPECT_EQ(fade.ease()->duration(), 150);
        // The fade starts at 0, with only the old label drawn.
        EXPECT_EQ(fade.value(), 0.0);

        // Early in the fade the old label still shows beside the short new one.
        stepTo(&fade, 20);
        EXPECT_GT(fade.value(), 0.0);
        EXPECT_LT(fade.value(), 0.5);
        // The button is on its way from the old label's width to the new one's.
        const QFontMetricsF metrics(primary->font());
        const double oldWidth = metrics.horizontalAdvance(QStringLiteral("Allow access"));
        const double nextWidth = metrics.horizontalAdvance(QStringLiteral("Next"));
        // The hint widens or narrows with the fade. For example, with an old advance of 80, Next
        // at 30 and a value of 0.2, the width is 80 + (30 - 80) * 0.2 = 70, ceiled, plus 28,
        // giving 98.
        EXPECT_EQ(primary->sizeHint().width(),
                  int(std::ceil(oldWidth + (nextWidth - oldWidth) * fade.value())) + 28);
        QImage image = renderWidget(view, QStringLiteral("onboarding-bar-label-fading") + schemeName(scheme));
        // The band of the button left of where "Next" sits, clear of the capsule's round end.
        auto band = [&] {
            const QRect button = areaOf(&view, primary);
            return QRect(button.left() + button.height() / 2, button.top() + 4,
                         int(button.width() - nextWidth) / 2 - button.height() / 2 - 2, button.height() - 8);
        };
        // A band of 4 px or less would leave labelIn with too few pixels to prove anything either
        // way.
        ASSERT_GT(band().width(), 4);
        // Any pixel in the band that is far from the button's primary fill (tolerance 30) is label
        // ink. Only the old, wider label can reach there.
        auto labelIn = [&](const QImage& picture) {
            const QRect area = band();
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (!near(picture.pixelColor(x, y), p.primary, 30)) return true;
            return false;
        };
        EXPECT_TRUE(labelIn(image));

        // Settled: only Next, nothing left of the old label, at the width of Next (or the least width).
        stepTo(&fade, 150);
        EXPECT_EQ(fade.value(), 1.0);
        EXPECT_FALSE(fade.isEasing());
        EXPECT_TRUE(primary->fadingText().isEmpty());
        EXPECT_EQ(primary->sizeHint().width(), int(std::ceil(nextWidth)) + 28);
        image = renderWidget(view, QStringLiteral("onboarding-bar-next") + schemeName(scheme));
        // The laid-out width is 88 while the hint is Next plus 28, so here the layout holds the
        // button at its least width.
        EXPECT_EQ(primary->width(), 88);
        EXPECT_FALSE(labelIn(image));
    }

    // Under reduced motion, and while the bar is not on screen, the label changes at once.
    for (bool shown : {true, false}) {
        SystemAppearance::instance().setReduceMotion(shown);
        OnboardingModel f(TrustSituation::noXTest);
        OnboardingView view(*f.model, 1);
        if (shown) view.show();
        f.accessibility.setSituation(TrustSituation::x11);
        f.model->refreshAccessibilityState();
        ParvelleButton* primary = view.primaryButton();
        EXPECT_EQ(primary->text(), QStringLiteral("Next")) << shown;
        EXPECT_FALSE(primary->labelFade().isEasing()) << shown;
        EXPECT_EQ(primary->labelFade().value(), 1.0) << shown;
        EXPECT_TRUE(primary->fadingText().isEmpty()) << shown;
        // A page change swaps the label at once in both cases too, not only a trust change.
        view.setPage(2);
        EXPECT_EQ(primary->text(), QStringLiteral("Start using Parvelle")) << shown;
        EXPECT_FALSE(primary->labelFade().isEasing()) << shown;
    }
    // Reduced motion is set for the whole process, so it is turned off again for the tests after
    // this one.
    SystemAppearance::instance().setReduceMotion(false);
}

TEST(OnboardingView, SkipAndFinishCompleteSetupWithoutANotice) {
    for (int page : {0, 2}) {
        OnboardingModel f;
        // A fresh model needs onboarding, so this opens the window the tests reach through
        // onboardingWindow().
        f.model->showOnboardingIfNeeded();
        OnboardingView* view = f.model->onboardingWindow().view();
        ASSERT_NE(view, nullptr);
        view->setPage(page);
        (page == 0 ? view->skipButton() : view->primaryButton())->click();
        // Lets queued work, such as the window's closing, run before the checks.
        QCoreApplication::processEvents();
        // The stored progress keeps the page the user left from, along with completion.
        EXPECT_EQ(f.stored().onboardingProgress(), (OnboardingProgress{page, true}));
        EXPECT_EQ(f.model->onboardingWindow().window(), nullptr);
        // Finishing this way shows no continue notice and leaves the menu bar without a badge.
        EXPECT_TRUE(f.notices->shown.empty());
        EXPECT_EQ(f.model->menuBarBadge(), MenuBarBadge::none);
    }
}

// --- the first page ---

TEST(OnboardingView, TheSampleIsCleanedInPlaceAndPutBack) {
    for (ColorScheme scheme : kSchemes) {
        OnboardingModel f;
        OnboardingView view(*f.model, 0);
        Theme::setScheme(&view, scheme);
        auto* page = pageOf<WhatItDoesPage>(view);
        ASSERT_NE(page, nullptr);
        renderWidget(view, QStringLiteral("onboarding-what-it-does") + schemeName(scheme));
        EXPECT_EQ(page->sampleText()->text().toStdString(), sample());
        EXPECT_EQ(page->sampleButton()->text(), QStringLiteral("Clean this sample"));
        EXPECT_FALSE(page->status()->isVisibleTo(page));
        EXPECT_EQ(page->tiles(), nullptr);

        // Snapshots of the undo stack and the clipboard's change count, taken before the clean,
        // show afterwards that the sample clean touches neither.
        const std::uint64_t records = f.model->undoStack().count();
        const std::int64_t count = f.board.changeCount();
        page->sampleButton()->click();
        renderWidget(view, QStringLiteral("onboarding-what-it-does-cleaned") + schemeName(scheme));
        // The same sample through the coordinator's clean, with the same options, gives the text,
        // summary and status the page must show.
        const CleanResult expected = f.model->pasteBoxCoordinator().clean(sample());
        EXPECT_EQ(page->sampleText()->text().toStdString(), expected.text);
        EXPECT_EQ(page->sampleButton()->text(), QStringLiteral("Reset the sample"));
        EXPECT_EQ(page->status()->text(), AppStrings::Status::cleaned(expected.summary.changed(), true));
        EXPECT_NE(page->tiles(), nullptr);
        // Nothing else is touched: no clipboard write, no record, no status line.
        EXPECT_EQ(f.board.changeCount(), count);
        EXPECT_EQ(f.model->undoStack().count(), records);
        EXPECT_FALSE(f.model->status().has_value());

        // A second press puts the raw sample back, hides the status and drops the tiles.
        page->sampleButton()->click();
        EXPECT_EQ(page->sampleText()->text().toStdString(), sample());
        EXPECT_FALSE(page->status()->isVisibleTo(page));
        EXPECT_EQ(page->tiles(), nullptr);
    }
}

TEST(OnboardingView, ThePrivacyLinePromisesTheDailyCheckOnlyWhereUpdateChecksAreSetUp) {
    struct Case {
        std::optional<QUrl> feed;
        QString line;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Nothing ever leaves this computer, and your text least of all. No account, "
                                      "no telemetry, no uploads.")},
        {QUrl(QStringLiteral("https://updates.invalid/appcast.xml")),
         QStringLiteral("One thing ever leaves this computer, and it is not your text: a daily check for a new "
                        "version. No account, no telemetry, no uploads.")},
    };
    for (const Case& c : cases) {
        // The release policy with only the feed changed. The line depends only on whether a feed
        // is set: no feed gives the sentence that nothing leaves, and a feed gives the one naming
        // the daily check.
        UpdaterPolicy policy = UpdaterPolicy::release();
        policy.feedURL = c.feed;
        OnboardingModel f(TrustSituation::x11, std::nullopt,
                          std::make_shared<ParvelleUpdater>(policy, c.feed.has_value(), std::nullopt, QStringLiteral("1.0")));
        OnboardingView view(*f.model, 0);
        auto* line = view.findChild<TextLabel*>(QStringLiteral("privacyLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), c.line) << c.feed.has_value();
    }
    // This build's own updater decides when none is given.
    OnboardingModel release;
    OnboardingView view(*release.model, 0);
    EXPECT_EQ(view.findChild<TextLabel*>(QStringLiteral("privacyLine"))->text(),
              AppStrings::Privacy::whatLeaves(UpdaterPolicy::feed().has_value()));
}

TEST(OnboardingView, TheSampleCleansWithTheOptionsOfTheMomentAndOutlivesThePage) {
    OnboardingModel f;
    OnboardingView view(*f.model, 0);
    pageOf<WhatItDoesPage>(view)->sampleButton()->click();
    // The result is held by the view, not the page, which is how it still shows after the round
    // trip to page 2 below.
    const std::string standard = view.sampleResult()->text;
    // Changed options leave the result on show alone...
    f.model->updatePreferences([](Preferences& p) { p.options = CleanOptions::max(); });
    view.setPage(2);
    view.setPage(0);
    auto* page = pageOf<WhatItDoesPage>(view);
    EXPECT_EQ(page->sampleText()->text().toStdString(), standard);
    // ...until the sample is put back and cleaned again.
    page->sampleButton()->click();
    page->sampleButton()->click();
    EXPECT_EQ(view.sampleResult()->text, f.model->pasteBoxCoordinator().clean(sample()).text);
    // The two results differ, which proves the maximum options change the outcome on this sample.
    EXPECT_NE(view.sampleResult()->text, standard);
}

TEST(OnboardingView, SelectingAndCopyingTheSampleKeepsItsHiddenCharacters) {
    OnboardingModel f;
    OnboardingView view(*f.model, 0);
    auto* text = pageOf<WhatItDoesPage>(view)->sampleText();
    // Both the selection and the copy must equal the sample exactly, hidden characters included.
    text->selectAll();
    EXPECT_EQ(text->selectedOriginal().toStdString(), sample());
    text->copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toStdString(), sample());
}

TEST(OnboardingView, StatusSentenceOfTheSampleClean) {
    // The count chooses between singular and plural. With zero changes the second argument chooses
    // the sentence: true names the Advanced switches, false just says nothing was hiding.
    EXPECT_EQ(AppStrings::Status::cleaned(1, true), QStringLiteral("Cleaned 1 character."));
    EXPECT_EQ(AppStrings::Status::cleaned(3, true), QStringLiteral("Cleaned 3 characters."));
    EXPECT_EQ(AppStrings::Status::cleaned(0, true),
              QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding in this text."));
    EXPECT_EQ(AppStrings::Status::cleaned(0, false), QStringLiteral("Nothing was hiding in this text."));
}

// --- the permission page ---

TEST(OnboardingView, ThePermissionPageInEachState) {
    struct Case {
        const char* name;
        TrustSituation situation;
        bool asked;  // "Allow access" pressed just now
        QString title;
        QString status;
        bool granted;
    };
    // Five states: granted on X11 and on XWayland, waiting right after a request, and not granted
    // under noXTest and under Wayland.
    const Case cases[] = {
        {"granted", TrustSituation::x11, false, QStringLiteral("Accessibility is on"), AppStrings::Permission::granted, true},
        {"granted-xwayland", TrustSituation::xwayland, false, QStringLiteral("Accessibility is on"),
         AppStrings::Permission::grantedX11Only, true},
        {"waiting", TrustSituation::noXTest, true, QStringLiteral("One permission, for one reason"),
         AppStrings::Permission::checkedAgain, false},
        {"not-granted", TrustSituation::noXTest, false, QStringLiteral("One permission, for one reason"),
         AppStrings::Permission::notAvailableNoXTest, false},
        {"not-granted-wayland", TrustSituation::wayland, false, QStringLiteral("One permission, for one reason"),
         AppStrings::Permission::notAvailableWayland, false},
    };
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        for (const Case& c : cases) {
            OnboardingModel f(c.situation);
            // Asking before the view is built makes the page open in the checked-again state.
            if (c.asked) f.model->allowAccessibility();
            OnboardingView view(*f.model, 1);
            Theme::setScheme(&view, scheme);
            const QImage image =
                renderWidget(view, QStringLiteral("onboarding-permission-") + c.name + schemeName(scheme));
            auto* page = pageOf<PermissionPage>(view);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->title()->text(), c.title) << c.name;
            EXPECT_EQ(page->statusText()->text(), c.status) << c.name;
            EXPECT_EQ(page->grantedNote()->isVisibleTo(page), c.granted) << c.name;
            EXPECT_EQ(page->fallback()->isVisibleTo(page), !c.granted) << c.name;
            // A point 6 px in from the status line's right end and 6 px down reads its fill clear
            // of the text.
            const QColor fill = at(image, &view, page->statusLine(), QPoint(page->statusLine()->width() - 6, 6));
            // Granted shows on primarySoft with primaryInk text; otherwise the line is paper2 with
            // ink2 text.
            EXPECT_TRUE(near(fill, c.granted ? p.primarySoft : p.paper2)) << c.name;
            EXPECT_EQ(page->statusText()->resolvedColor(), c.granted ? p.primaryInk : p.ink2) << c.name;
            // Both panels end at the same height.
            const QWidget* does = page->findChild<QWidget*>(QStringLiteral("doesPanel"));
            const QWidget* doesNot = page->findChild<QWidget*>(QStringLiteral("doesNotPanel"));
            // The two panels' bottoms must be equal, whatever their text lengths.
            EXPECT_EQ(does->geometry().bottom(), doesNot->geometry().bottom());
            // The does-not panel's paper2 fill must reach 4 px above its foot, so its background
            // is drawn down to the shared bottom.
            EXPECT_TRUE(near(at(image, &view, doesNot, QPoint(doesNot->width() / 2, doesNot->height() - 4)), p.paper2));
            if (c.situation == TrustSituation::xwayland) {
                EXPECT_EQ(page->grantedNote()->text(), AppStrings::Permission::x11OnlyNote);
            }
            // The fallback shows only while trust is missing, and its visible labels must include
            // both situation-specific sentences.
            if (!c.granted) {
                const QStringList shown = texts(page->fallback());
                EXPECT_TRUE(shown.contains(AppStrings::Permission::whatWorks(c.situation))) << c.name;
                EXPECT_TRUE(shown.contains(AppStrings::Permission::whatDoesNot(c.situation))) << c.name;
                auto* route = page->findChild<SelectableText*>(QStringLiteral("routeText"));
                EXPECT_EQ(route->text(), AppStrings::Permission::route(c.situation));
                EXPECT_TRUE(route->text().contains(QChar(0x25B8)));
                // Last in the block, what skipping means: the shortcut cleans
                // the clipboard, where it can be grabbed at all (not under Wayland).
                const bool skippable = c.situation != TrustSituation::wayland;
                EXPECT_EQ(page->skipNote()->isVisibleTo(page), skippable) << c.name;
                EXPECT_EQ(shown.contains(AppStrings::Permission::skipNote), skippable) << c.name;
                // The note's text is checked even under Wayland, where the note is hidden.
                EXPECT_EQ(page->skipNote()->text(),
                          QStringLiteral("Skip it, and the shortcut then cleans your clipboard instead."));
                EXPECT_EQ(page->skipNote()->resolvedColor(), p.ink3) << c.name;
                if (skippable) {
                    // When it shows, the note sits below the route text and wholly inside the
                    // page, so scrolling or clipping never hides it.
                    EXPECT_GT(page->skipNote()->mapTo(page, QPoint()).y(), route->mapTo(page, QPoint()).y()) << c.name;
                    EXPECT_TRUE(areaOf(&view, page).contains(areaOf(&view, page->skipNote()))) << c.name;
                }
            }
        }
    }
}

TEST(OnboardingView, ThePermissionPageFollowsTheTrustBothWays) {
    OnboardingModel f(TrustSituation::noXTest);
    OnboardingView view(*f.model, 1);
    auto* page = pageOf<PermissionPage>(view);
    // Motion is switched on here, so the grant below eases rather than swapping at once.
    SystemAppearance::instance().setReduceMotion(false);
    // Asking again without a change swaps the text at once.
    f.model->allowAccessibility();
    EXPECT_EQ(page->statusText()->text(), AppStrings::Permission::checkedAgain);
    EXPECT_EQ(page->statusBlock()->graphicsEffect(), nullptr);
    // A grant eases the status block in.
    f.accessibility.setSituation(TrustSituation::x11);
    f.model->refreshAccessibilityState();
    EXPECT_EQ(page->statusText()->text(), AppStrings::Permission::granted);
    EXPECT_FALSE(page->fallback()->isVisibleTo(page));
    // The effect exists only for the ease. It is removed by hand so that the null check at the end
    // of this test proves the reduced-motion change added none.
    EXPECT_NE(page->statusBlock()->graphicsEffect(), nullptr);
    page->statusBlock()->setGraphicsEffect(nullptr);
    // Under reduced motion the loss of trust shows at once (still within the
    // request's 20 seconds, so the check is reported as finding nothing new).
    SystemAppearance::instance().setReduceMotion(true);
    f.accessibility.setSituation(TrustSituation::noXTest);
    f.model->refreshAccessibilityState();
    // The status still reads checked-again, not not-available, because the loss falls within the
    // earlier request's window.
    EXPECT_EQ(page->statusText()->text(), AppStrings::Permission::checkedAgain);
    EXPECT_TRUE(page->fallback()->isVisibleTo(page));
    EXPECT_EQ(page->statusBlock()->graphicsEffect(), nullptr);
    SystemAppearance::instance().setReduceMotion(false);
}

// --- the try-out page ---

TEST(OnboardingView, TheTryoutStepsFromFirstVisitToTheVerdict) {
    // The press shows at once here; its ease has a test of its own.
    SystemAppearance::instance().setReduceMotion(true);
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        Theme::setScheme(&view, scheme);
        auto* page = pageOf<TryoutPage>(view);
        ASSERT_NE(page, nullptr);
        // The model's coordinator holds the pasted text, the expected clean and the verdict that
        // the page draws.
        TryoutCoordinator& tryout = *f.model->tryout();

        // First visit: nothing done, the box waits with its placeholder and a controlBorder edge.
        QImage image = renderWidget(view, QStringLiteral("onboarding-tryout-step-one") + schemeName(scheme));
        EXPECT_FALSE(page->stepOne()->isDone());
        EXPECT_FALSE(page->stepTwo()->isDone());
        EXPECT_EQ(page->copyButton()->text(), QStringLiteral("Copy the sample"));
        EXPECT_EQ(page->copyButton()->kind(), ParvelleButton::Kind::primary);
        EXPECT_FALSE(page->copiedLine()->isVisibleTo(page));
        EXPECT_FALSE(page->verdict()->isVisibleTo(page));
        // A point 4 px in from step one's right edge reads the paper2 fill of an undone step.
        EXPECT_TRUE(near(at(image, &view, page->stepOne(), QPoint(page->stepOne()->width() - 4, 20)), p.paper2));
        // The middle of the paste box's top edge carries the controlBorder colour while the box is
        // empty.
        EXPECT_TRUE(near(at(image, &view, page->pasteBox(), QPoint(page->pasteBox()->width() / 2, 0)), p.controlBorder, 24));
        EXPECT_EQ(page->stepOne()->accessibleName(), QStringLiteral("Step 1"));
        EXPECT_EQ(page->modeNote()->text(), AppStrings::Tryout::modeTrusted);
        // The default shortcut shows as three caps, in the order Ctrl, Alt, V.
        EXPECT_EQ(page->caps()->keys(), (QStringList{"Ctrl", "Alt", "V"}));

        // Step one: the raw sample on the clipboard.
        page->copyButton()->click();
        EXPECT_TRUE(page->stepOne()->isDone());
        EXPECT_EQ(page->copiedStatus()->text(), QStringLiteral("On your clipboard, hidden characters and all."));
        EXPECT_EQ(page->copyButton()->text(), QStringLiteral("Copy it again"));
        EXPECT_EQ(page->copyButton()->kind(), ParvelleButton::Kind::secondary);
        EXPECT_EQ(page->stepOne()->accessibleName(), QStringLiteral("Step 1, done"));
        EXPECT_EQ(f.board.string()->toStdString(), sample());

        // Pasting it uncleaned: still hiding, an amber edge.
        pasteInto(page->pasteEditor(), sample());
        EXPECT_EQ(tryout.pasted(), sample());
        image = renderWidget(view, QStringLiteral("onboarding-tryout-still-hiding") + schemeName(scheme));
        // The change count comes from the coordinator's expected clean of the sample and is reused
        // in every verdict below.
        const std::int64_t changed = tryout.expected().summary.changed();
        EXPECT_EQ(tryout.verdict(), TryoutVerdict::stillHiding(changed));
        EXPECT_FALSE(page->stepTwo()->isDone());
        EXPECT_TRUE(texts(page->verdict()).contains(AppStrings::Tryout::stillHiding(changed)));
        // Somewhere inside the paste box, within tolerance 30, amber must show.
        EXPECT_TRUE(contains(image, p.amber, areaOf(&view, page->pasteBox()), 30));

        // The hotkey cleans the clipboard, and its press lights every cap and pulses step two.
        f.model->handleHotkey();
        EXPECT_TRUE(page->caps()->isPressed());
        EXPECT_TRUE(page->stepTwo()->isPulsing());
        image = renderWidget(view, QStringLiteral("onboarding-tryout-pressed") + schemeName(scheme));
        // The middle of step two's top edge takes the primary colour while it pulses.
        EXPECT_TRUE(near(at(image, &view, page->stepTwo(), QPoint(page->stepTwo()->width() / 2, 0)), p.primary, 30));

        // Pasting the cleaned clipboard: cleaned, with the tally of the sample.
        pasteInto(page->pasteEditor(), f.board.string()->toStdString());
        image = renderWidget(view, QStringLiteral("onboarding-tryout-cleaned") + schemeName(scheme));
        EXPECT_EQ(tryout.verdict(), TryoutVerdict::cleaned(changed));
        // Step two is done only after the cleaned paste; the press alone left it undone.
        EXPECT_TRUE(page->stepTwo()->isDone());
        EXPECT_EQ(page->stepTwo()->accessibleName(), QStringLiteral("Step 2, done"));
        const QStringList verdict = texts(page->verdict());
        EXPECT_TRUE(verdict.contains(AppStrings::Tryout::cleaned(changed)));
        EXPECT_TRUE(verdict.contains(AppStrings::Tryout::tally(tryout.expected().summary)));
        // A done step two shows primarySoft 4 px in from its right edge, and the paste box now
        // carries primary instead of amber.
        EXPECT_TRUE(near(at(image, &view, page->stepTwo(), QPoint(page->stepTwo()->width() - 4, 30)), p.primarySoft));
        EXPECT_TRUE(contains(image, p.primary, areaOf(&view, page->pasteBox()), 30));

        // Typing a text with nothing hidden: nothing was hiding in that.
        pasteInto(page->pasteEditor(), "plain words");
        renderWidget(view, QStringLiteral("onboarding-tryout-already-clean") + schemeName(scheme));
        EXPECT_EQ(tryout.verdict(), TryoutVerdict::alreadyClean());
        EXPECT_TRUE(texts(page->verdict()).contains(QStringLiteral("Nothing was hiding in that.")));
    }
    SystemAppearance::instance().setReduceMotion(false);
}

// A selection in the try-out's sample and in its paste box stands out from
// the card they sit on, its text readable on it, in both schemes.
TEST(OnboardingView, ASelectionInTheSampleAndThePasteBoxStandsOut) {
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        Theme::setScheme(&view, scheme);
        auto* page = pageOf<TryoutPage>(view);
        ASSERT_NE(page, nullptr);
        renderWidget(view, QStringLiteral("onboarding-tryout-before-selection") + schemeName(scheme));
        auto* sample = page->findChild<SelectableText*>(QStringLiteral("sampleText"));
        ASSERT_NE(sample, nullptr);
        QTextCursor range(sample->document());
        // Selects characters 4 to 30 of the sample, so part of the line stays unselected.
        range.setPosition(4);
        range.setPosition(30, QTextCursor::KeepAnchor);
        sample->setTextCursor(range);
        pasteInto(page->pasteEditor(), "Plain words to select in the box");
        QTextCursor words(page->pasteEditor()->document());
        // Selects characters 6 to 20 in the box, leaving the rest of its line on the card.
        words.setPosition(6);
        words.setPosition(20, QTextCursor::KeepAnchor);
        page->pasteEditor()->setTextCursor(words);
        const QImage image = renderWidget(view, QStringLiteral("onboarding-tryout-selection") + schemeName(scheme));
        for (QWidget* text : {static_cast<QWidget*>(sample), static_cast<QWidget*>(page->pasteEditor())}) {
            const QRect area = areaOf(&view, text);
            // The flat selection fill must match within 2. The ink gets 40, as glyph edges blend
            // with the fill around them.
            EXPECT_TRUE(contains(image, Selection::fill(p), area, 2)) << text->objectName().toStdString();
            EXPECT_TRUE(contains(image, Selection::ink(p), area, 40)) << text->objectName().toStdString();
            EXPECT_TRUE(contains(image, p.card, area, 2)) << "the rest of the line stays on the card";
        }
    }
}

TEST(OnboardingView, TheInstructionRowWrapsAndNeverCutsAWordOrACap) {
    // The shortcut, and whether the page has scrolled (its scroll bar narrows the row).
    struct Case {
        const char* name;
        Shortcut shortcut;
        bool scrolled;
        std::optional<bool> oneLine;  // none: as the width allows
    };
    // A short chord that fits on one line, a longer one that fits as the width allows, a scrolled
    // page whose bar narrows the row, and the longest chord, which must wrap.
    const Case cases[] = {
        {"ctrl-alt-v", {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier}, false, true},
        {"ctrl-alt-shift-v", {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier}, false, {}},
        {"ctrl-shift-k-scrolled", {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier}, true, {}},
        {"long-chord",
         {Qt::Key_PageDown, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier}, true, false},
    };
    for (const Case& c : cases) {
        for (ColorScheme scheme : kSchemes) {
            SCOPED_TRACE(std::string(c.name) + schemeName(scheme).toStdString());
            QTemporaryDir dir;
            QSettings settings(dir.filePath(QStringLiteral("shortcuts.ini")), QSettings::IniFormat);
            // A separate shortcut store, with a fake grabber and its own settings file, carries
            // the case's chord into the view through its inputs.
            GlobalShortcuts shortcuts(new FakeHotkeyGrabber, &settings);
            ASSERT_TRUE(shortcuts.setShortcut(GlobalShortcuts::cleanSelection, c.shortcut));
            OnboardingModel f;
            OnboardingView view(*f.model, 2, {.shortcuts = &shortcuts});
            Theme::setScheme(&view, scheme);
            auto* page = pageOf<TryoutPage>(view);
            ASSERT_NE(page, nullptr);
            if (c.scrolled) {
                // The recorder open and a verdict shown: the page is taller than the window.
                view.setChangingShortcut(true);
                pasteInto(page->pasteEditor(), sample());
            }
            renderWidget(view, QStringLiteral("onboarding-tryout-row-") + QString::fromLatin1(c.name) + schemeName(scheme));
            auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
            ASSERT_NE(scroll, nullptr);
            // The scroll bar shows exactly in the scrolled cases, so the other cases lay out at
            // the full width.
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolled);
            // The page is as tall as its content: the paste box keeps its height.
            EXPECT_EQ(page->pasteBox()->height(), 60);
            if (c.scrolled) {
                // The recorder's name is never cut short either.
                auto* name = page->findChild<TextLabel*>(QStringLiteral("recorderName"));
                ASSERT_NE(name, nullptr);
                // The recorder's name label is at least as wide as its hint, and the recorder sits
                // wholly inside step two.
                EXPECT_GE(name->width(), name->sizeHint().width());
                EXPECT_TRUE(areaOf(&view, page->stepTwo()).contains(areaOf(&view, page->findChild<QWidget*>(QStringLiteral("recorderControl")))));
            }

            auto* press = page->findChild<TextLabel*>(QStringLiteral("pressWord"));
            auto* then = page->findChild<TextLabel*>(QStringLiteral("thenPasteBelowWords"));
            ShortcutKeyCaps* caps = page->caps();
            ParvelleButton* change = page->changeButton();
            ASSERT_TRUE(press && then && caps && change);
            // One cap for each key name. For example, Ctrl+Alt+Shift+V gives four caps.
            EXPECT_EQ(caps->keys().size(), c.shortcut.keyNames().size());
            // Every word and cap at its full width: nothing elided, nothing squeezed.
            for (const QWidget* part : {static_cast<const QWidget*>(press), static_cast<const QWidget*>(then),
                                        static_cast<const QWidget*>(caps), static_cast<const QWidget*>(change)})
                EXPECT_GE(part->width(), part->sizeHint().width()) << part->objectName().toStdString();
            // All inside step two, and none over another.
            const QRect step = areaOf(&view, page->stepTwo());
            const QRect parts[] = {areaOf(&view, press), areaOf(&view, caps), areaOf(&view, then), areaOf(&view, change)};
            // Every part must lie inside step two, and no two may overlap. The address test skips
            // comparing a rectangle with itself.
            for (const QRect& a : parts) {
                EXPECT_TRUE(step.contains(a)) << a.x() << "," << a.y() << " " << a.width() << "x" << a.height();
                for (const QRect& b : parts)
                    if (&a != &b) {
                        EXPECT_FALSE(a.intersects(b));
                    }
            }
            // The words read in order: the caps after "Press", "then paste below" after the caps.
            const bool capsOnPressLine = parts[1].center().y() == parts[0].center().y();
            EXPECT_TRUE(capsOnPressLine ? parts[1].left() > parts[0].right() : parts[1].top() > parts[0].bottom());
            // The then-words must sit below the caps, or right of them with centres within 1 px,
            // on the same line.
            EXPECT_TRUE(parts[2].top() > parts[1].bottom() || (parts[2].left() > parts[1].right() &&
                                                                 std::abs(parts[2].center().y() - parts[1].center().y()) <= 1));
            // A one-line case puts the then-words' centre within 1 px of Press's; a wrapping case
            // puts them wholly below Press.
            if (c.oneLine == true) {
                EXPECT_LE(std::abs(parts[2].center().y() - parts[0].center().y()), 1);
            }
            if (c.oneLine == false) {
                EXPECT_GT(parts[2].top(), parts[0].bottom());
            }
        }
    }
}

TEST(OnboardingView, APressEasesStepTwoInUnlessMotionIsReduced) {
    for (bool reduced : {false, true}) {
        SystemAppearance::instance().setReduceMotion(reduced);
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        TryoutStepRow* step = pageOf<TryoutPage>(view)->stepTwo();
        f.model->handleHotkey();
        EXPECT_TRUE(step->isPulsing()) << reduced;
        // Only with motion does the pulse ease in. Under reduced motion the level is 1 at once;
        // with motion it is still below 1 straight after the press.
        EXPECT_EQ(step->isEasing(), !reduced);
        if (reduced)
            EXPECT_EQ(step->pulseLevel(), 1.0);
        else
            EXPECT_LT(step->pulseLevel(), 1.0);
    }
    SystemAppearance::instance().setReduceMotion(false);

    // Darkening eases from where the pulse stands; a change at once stops any ease.
    TryoutStepRow row(2, QString());
    // A zero duration sets the level to 1 with no ease.
    row.setPulsing(true, 0);
    EXPECT_EQ(row.pulseLevel(), 1.0);
    EXPECT_FALSE(row.isEasing());
    // Turning off over 0.2 starts an ease from where the pulse stands, still 1.0 at its start.
    row.setPulsing(false, 0.2);
    EXPECT_TRUE(row.isEasing());
    EXPECT_EQ(row.pulseLevel(), 1.0);
    // Turning on again at once stops that ease and leaves the level at 1.0.
    row.setPulsing(true, 0);
    EXPECT_FALSE(row.isEasing());
    EXPECT_EQ(row.pulseLevel(), 1.0);
}

TEST(OnboardingView, HeldKeysEaseTheirCapsInUnlessMotionIsReduced) {
    for (bool reduced : {false, true}) {
        SystemAppearance::instance().setReduceMotion(reduced);
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        ShortcutKeyCaps* caps = pageOf<TryoutPage>(view)->caps();
        TryoutCoordinator& tryout = *f.model->tryout();
        ASSERT_EQ(caps->keys(), (QStringList{"Ctrl", "Alt", "V"}));

        // Alt goes down: its cap comes in over 0.15 s, or is lit at once.
        tryout.modifiersDidChange(TryoutModifiers::fromQt(Qt::AltModifier));
        ASSERT_EQ(caps->heldCaps(), std::set<int>{1});
        EXPECT_EQ(caps->litEase(1)->isEasing(), !reduced) << reduced;
        EXPECT_EQ(caps->litLevel(1), reduced ? 1.0 : 0.0) << reduced;
        if (!reduced) {
            // A held modifier eases in over 150 ms.
            EXPECT_EQ(caps->litEase(1)->ease()->duration(), 150);
        }
        EXPECT_EQ(caps->litLevel(0), 0.0);

        // A press lights the other caps with step two's 0.2 s; the held cap keeps its own ease.
        f.model->handleHotkey();
        for (int i : {0, 2}) {
            EXPECT_EQ(caps->litEase(i)->isEasing(), !reduced) << reduced << i;
            if (!reduced) {
                EXPECT_EQ(caps->litEase(i)->ease()->duration(), 200) << i;
            }
        }
        if (reduced) {
            // Under reduced motion, all three caps are fully lit at once.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(caps->litLevel(i), 1.0) << i;
        } else {
            EXPECT_EQ(caps->litEase(1)->ease()->duration(), 150);
        }
    }
    SystemAppearance::instance().setReduceMotion(false);

    // Drawn half way in, in light and dark: Alt's cap between its two looks.
    for (ColorScheme scheme : kSchemes) {
        const Palette& p = Palette::of(scheme);
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        Theme::setScheme(&view, scheme);
        renderWidget(view, QStringLiteral("onboarding-tryout-keys-up") + schemeName(scheme));
        ShortcutKeyCaps* caps = pageOf<TryoutPage>(view)->caps();
        f.model->tryout()->modifiersDidChange(TryoutModifiers::fromQt(Qt::AltModifier));
        // 40 ms into the 150 ms ease, the eased level lies between 0.3 and 1.
        stepTo(caps->litEase(1), 40);
        const double level = caps->litLevel(1);
        EXPECT_GT(level, 0.3);
        EXPECT_LT(level, 1.0);
        const QImage image = renderWidget(view, QStringLiteral("onboarding-tryout-alt-easing-in") + schemeName(scheme));
        // capRects are in the caps widget's coordinates. A point 3 px in from the cap's left edge,
        // at its vertical centre, reads its fill clear of the key name.
        const QRectF cap = caps->capRects()[1];
        const QColor fill = at(image, &view, caps, QPoint(int(cap.left()) + 3, int(cap.center().y())));
        // The fill must be the blend of card and primarySoft at the current level, within 3, and
        // clearly neither end.
        EXPECT_TRUE(near(fill, blend(p.card, p.primarySoft, level), 3)) << fill.name().toStdString();
        EXPECT_FALSE(near(fill, p.card, 2));
        EXPECT_FALSE(near(fill, p.primarySoft, 2));
    }
}

TEST(OnboardingView, CleanOnCopyFromTheSetupGroupCleansTheSampleOnTheWay) {
    for (ColorScheme scheme : kSchemes) {
        OnboardingModel f;
        OnboardingView view(*f.model, 2);
        Theme::setScheme(&view, scheme);
        auto* page = pageOf<TryoutPage>(view);
        // One click turns the preference on and starts a clean-on-copy monitor.
        page->cleanOnCopySwitch()->click();
        EXPECT_TRUE(f.model->preferences().cleanOnCopyEnabled);
        EXPECT_NE(f.model->cleanOnCopyMonitor(), nullptr);
        // The copy passes through the monitor, so the board holds the cleaned text, the verdict is
        // cleaned-on-copy, and step two is done without any hotkey.
        page->copyButton()->click();
        const TryoutCoordinator& tryout = *f.model->tryout();
        const CleanResult cleaned = f.model->pasteBoxCoordinator().clean(sample());
        EXPECT_EQ(f.board.string()->toStdString(), cleaned.text);
        EXPECT_EQ(page->copiedStatus()->text(), QStringLiteral("On your clipboard, cleaned on the way."));
        EXPECT_EQ(tryout.verdict(), TryoutVerdict::cleanedOnCopy(cleaned.summary.changed()));
        EXPECT_TRUE(page->stepTwo()->isDone());
        renderWidget(view, QStringLiteral("onboarding-tryout-cleaned-on-copy") + schemeName(scheme));
        EXPECT_TRUE(texts(page->verdict()).contains(AppStrings::Tryout::cleanedOnCopy(cleaned.summary.changed())));

        // Off again: copied text stays as it was.
        page->cleanOnCopySwitch()->click();
        EXPECT_EQ(f.model->cleanOnCopyMonitor(), nullptr);
        page->copyButton()->click();
        EXPECT_EQ(f.board.string()->toStdString(), sample());
        EXPECT_EQ(page->copiedStatus()->text(), QStringLiteral("On your clipboard, hidden characters and all."));
    }
}

TEST(OnboardingView, ARefusedLoginItemFlipsTheSwitchBackAndSaysSo) {
    OnboardingModel f;
    OnboardingView view(*f.model, 2);
    auto* page = pageOf<TryoutPage>(view);
    // The first click turns the login item on in the fake.
    page->launchAtLoginSwitch()->click();
    EXPECT_TRUE(f.loginItem.enabled);
    EXPECT_TRUE(page->launchAtLoginSwitch()->isChecked());
    // With the fake refusing, an attempt to turn it off leaves the switch and the preference on
    // and sets the refused status.
    f.loginItem.refuse = true;
    page->launchAtLoginSwitch()->click();
    EXPECT_TRUE(page->launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(f.model->preferences().launchAtLogin);
    EXPECT_EQ(f.model->status(), AppStrings::Status::loginItemRefused);
    // Removed elsewhere: the next showing of the view reads the real state.
    f.loginItem.refuse = false;
    f.loginItem.enabled = false;
    view.show();
    EXPECT_FALSE(page->launchAtLoginSwitch()->isChecked());
    view.hide();
}

TEST(OnboardingView, TheModeNoteAndTheRecorderFollowTheirState) {
    OnboardingModel f(TrustSituation::noXTest);
    OnboardingView view(*f.model, 2);
    auto* page = pageOf<TryoutPage>(view);
    // Each trust situation chooses its own mode note, and a refresh is enough to change it.
    EXPECT_EQ(page->modeNote()->text(), AppStrings::Tryout::modeClipboardOnly);
    f.accessibility.setSituation(TrustSituation::xwayland);
    f.model->refreshAccessibilityState();
    EXPECT_EQ(page->modeNote()->text(), AppStrings::Tryout::modeX11Only);
    f.accessibility.setSituation(TrustSituation::wayland);
    f.model->refreshAccessibilityState();
    EXPECT_EQ(page->modeNote()->text(), AppStrings::Tryout::modeWayland);

    // The recorder shows only while changing the shortcut, and the button reads Done then, Change
    // otherwise.
    EXPECT_FALSE(page->recorder()->isVisibleTo(page));
    page->changeButton()->click();
    EXPECT_TRUE(page->recorder()->isVisibleTo(page));
    EXPECT_EQ(page->changeButton()->text(), QStringLiteral("Done"));
    page->changeButton()->click();
    EXPECT_FALSE(page->recorder()->isVisibleTo(page));
    EXPECT_EQ(page->changeButton()->text(), QStringLiteral("Change"));
}

TEST(OnboardingView, ADesignRenderShowsStillPicturesAndWatchesNoKeys) {
    for (ColorScheme scheme : kSchemes) {
        OnboardingModel f;
        // A coordinator of its own with every option off, so the given try-out's expected clean
        // runs with none.
        CleanOptions none = CleanOptions::none();
        PasteBoxCoordinator::Dependencies d;
        d.pasteboard = &f.board;
        d.cleaner = [] { return TextCleanerFactory::live(); };
        d.options = [none] { return none; };
        PasteBoxCoordinator box(d);
        // A try-out that is driven directly and is not the model's.
        TryoutCoordinator given(sample(), box, [] { return false; }, [] {}, [](double, std::function<void()>) {},
                                [] { return true; });
        // Copy, paste the raw sample, then fire the hotkey: this leaves the pressed state the
        // still picture shows.
        given.copySample();
        given.targetTextDidChange(sample());
        given.hotkeyDidFire();
        OnboardingViewInputs inputs;
        inputs.tryout = &given;
        // The given try-out goes to the view through its inputs.
        OnboardingView view(*f.model, 2, inputs);
        // A design render drops the scroll area and the live editor and shows a still label
        // instead.
        view.setDesignRender(true);
        view.setChangingShortcut(true);
        Theme::setScheme(&view, scheme);
        const QImage image = renderWidget(view, QStringLiteral("onboarding-tryout-design") + schemeName(scheme));
        auto* page = pageOf<TryoutPage>(view);
        EXPECT_EQ(view.scrollArea()->isVisibleTo(&view), false);
        EXPECT_EQ(page->pasteEditor(), nullptr);
        auto* still = page->findChild<TextLabel*>(QStringLiteral("pasteTargetStill"));
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->text().toStdString(), sample());
        // The page keeps its full height, cut off at the window's foot: nothing is squeezed.
        EXPECT_EQ(page->pasteBox()->height(), 44 + 2 * 8);
        // The page is at least as tall as its content needs for its width, so nothing is squeezed.
        EXPECT_GE(page->height(), page->heightForWidth(page->width()));
        EXPECT_EQ(still->resolvedColor(), Palette::of(scheme).ink);
        // No key watch runs in a design render, even on the try-out page.
        EXPECT_FALSE(view.isWatchingKeys());
        EXPECT_TRUE(page->recorder()->isVisibleTo(page));
        // The open recorder shows at least one cap, and the caps show as pressed.
        EXPECT_NE(page->recorder()->findChild<ShortcutKeyCap*>(), nullptr);
        EXPECT_TRUE(page->caps()->isPressed());
        EXPECT_EQ(image.size(), QSize(660, 690));
    }
}

TEST(OnboardingView, TheKeyWatchRunsWhileTheTryoutShows) {
    OnboardingModel f;
    OnboardingView view(*f.model, 2);
    view.show();
    // Key events reach the window only once it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TryoutCoordinator& tryout = *f.model->tryout();
    EXPECT_TRUE(view.isWatchingKeys());
    // The watch works against the default shortcut's three keys.
    EXPECT_EQ(tryout.shortcut().keys, (QStringList{"Ctrl", "Alt", "V"}));
    auto* page = pageOf<TryoutPage>(view);

    // Keys delivered to the window light their caps and pass on unchanged.
    QTest::keyPress(view.windowHandle(), Qt::Key_Alt);
    EXPECT_EQ(tryout.heldCaps(), std::set<int>{1});
    EXPECT_EQ(page->caps()->heldCaps(), std::set<int>{1});
    // The modifiers of each press carry the keys already held, as a real keyboard sends them.
    QTest::keyPress(view.windowHandle(), Qt::Key_Control, Qt::AltModifier);
    EXPECT_EQ(tryout.heldCaps(), (std::set<int>{0, 1}));
    QTest::keyPress(view.windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(tryout.heldCaps(), (std::set<int>{0, 1, 2}));
    // Releasing in reverse order clears every held cap.
    QTest::keyRelease(view.windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyRelease(view.windowHandle(), Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyRelease(view.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(tryout.heldCaps().empty());

    // Typing into the box still types.
    page->pasteEditor()->setFocus();
    QTest::keyClick(view.windowHandle(), 'a');
    QTest::keyClick(view.windowHandle(), 'b');
    EXPECT_EQ(tryout.pasted(), "ab");

    // Leaving the page ends the watch and the held keys; coming back starts it once.
    QTest::keyPress(view.windowHandle(), Qt::Key_Alt);
    view.setPage(1);
    EXPECT_FALSE(view.isWatchingKeys());
    EXPECT_TRUE(tryout.heldCaps().empty());
    view.setPage(2);
    // Returning to the page, the watch is started directly, and it runs again.
    view.startKeyWatch();
    EXPECT_TRUE(view.isWatchingKeys());
    view.hide();
}
