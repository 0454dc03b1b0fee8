/*
 * Draws every design-render screen for one colour scheme into PNG files named stem plus "light" or
 * "dark". renderPass sets the scheme and suffix first, and each helper then reads them. Each
 * helper builds a view from a RenderScenarios model, document job or fixture, hands it to write
 * with that state, and lets it go out of scope. Some models are shared between entries, so a state
 * change made for one picture is undone before the next picture that uses that model.
 */
#include "Render/RenderCatalogue.h"

#include <memory>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Batch/BatchView.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Install/RelocationView.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Settings/SettingsView.h"
#include "Parvelle/Settings/ShortcutSettings.h"
#include "Parvelle/Render/DesignRenders.h"
#include "Parvelle/Render/RenderSheets.h"
#include "Render/RenderScenarios.h"

namespace Parvelle::DesignRenders {

RenderCatalogue::RenderCatalogue(RenderScenarios& scenarios, QString directory)
    : scenarios_(scenarios), directory_(std::move(directory)) {}

// Must run before any helper, because every file name and write call uses scheme_ and suffix_.
void RenderCatalogue::renderPass(ColorScheme scheme) {
    scheme_ = scheme;
    // For example, a dark pass writes "popover-verdict-" as "popover-verdict-dark".
    suffix_ = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The process's appearance is the pass's: colours that follow the
    // appearance rather than the tree's palette resolve in it too.
    SystemAppearance::instance().setColorScheme(scheme);

    using S = Scenario;
    // This model is reused for the onboarding pages and the settings entries below, so it must end
    // this block in its normal state.
    AppModel& hidden = scenarios_.model(S::hiddenCharacters);
    popover(QStringLiteral("popover-verdict-"), hidden);
    hidden.setShowingFindings(true);
    popover(QStringLiteral("popover-findings-"), hidden);
    // Findings are switched off again so that later pictures drawn from the same model do not show
    // them.
    hidden.setShowingFindings(false);
    popover(QStringLiteral("popover-quiet-"), scenarios_.model(S::cleanSentence));
    popover(QStringLiteral("popover-empty-"), scenarios_.model(S::emptyPasteBox));
    popover(QStringLiteral("popover-degraded-"), scenarios_.model(S::degradedMode));
    popover(QStringLiteral("popover-setup-"), scenarios_.model(S::setupPending));
    popover(QStringLiteral("popover-habits-"), scenarios_.model(S::habitsParagraph));
    popover(QStringLiteral("popover-habits-short-"), scenarios_.model(S::habitsShort));

    documentList(QStringLiteral("documents-list-"), S::sampleDocuments);
    documentList(QStringLiteral("documents-empty-"), S::noDocuments);
    // Both report jobs come from the scenarios; the options only choose which section is open, and
    // documentReport forces designRender on.
    documentReport(QStringLiteral("documents-report-"), scenarios_.reportJob(), {.showFindings = true});
    documentReport(QStringLiteral("documents-report-habits-"), scenarios_.reportJob(), {.showHabits = true});
    documentReport(QStringLiteral("documents-report-written-"), scenarios_.writtenJob(), {});

    notice(QStringLiteral("notice-continue-"), ContinueNotice::Reason::closedMidSetup);
    notice(QStringLiteral("notice-granted-"), ContinueNotice::Reason::permissionGrantedWhileClosed);

    // The offer to move, in its three states.
    relocation(QStringLiteral("relocation-offering-"), RelocationOffer::State::offering);
    relocation(QStringLiteral("relocation-moving-"), RelocationOffer::State::moving);
    relocation(QStringLiteral("relocation-failed-"), RelocationOffer::State::failed);

    // The three pages; only the first is given the cleaned sample.
    for (int page = 0; page < 3; ++page) {
        OnboardingViewInputs inputs;
        if (page == 0) inputs.cleanedSample = scenarios_.cleanedSample();
        onboarding(QStringLiteral("onboarding-%1-").arg(page + 1), hidden, page, std::move(inputs));
    }
    // Page index 1 is the second onboarding page, drawn from the model whose setup is already
    // granted.
    onboarding(QStringLiteral("onboarding-2-granted-"), scenarios_.model(S::setupGranted), 1, {});
    // Asked again right before the picture: the answer is awaited however long
    // the run took since the scenario was built.
    AppModel& waiting = scenarios_.model(S::setupWaiting);
    waiting.allowAccessibility();
    onboarding(QStringLiteral("onboarding-2-waiting-"), waiting, 1, {});
    tryoutPage(QStringLiteral("onboarding-3-step1-"), Tryout::step1);
    tryoutPage(QStringLiteral("onboarding-3-stillhiding-"), Tryout::stillHiding);
    tryoutPage(QStringLiteral("onboarding-3-pressed-"), Tryout::pressed);
    tryoutPage(QStringLiteral("onboarding-3-done-"), Tryout::done);

    {
        // The scope destroys the settings view as soon as its picture is written, before the next
        // entry is built.
        SettingsView view(hidden, &scenarios_.shortcuts());
        write(view, directory_, QStringLiteral("settings-general-") + suffix_, scheme_);
    }
    // framed passes ownership of each new widget to the frame that draws it.
    framed(QStringLiteral("settings-updates-"), updatesSectionStandIn(hidden), updatesSize);
    framed(QStringLiteral("settings-updates-off-"), updatesSectionStandIn(scenarios_.model(S::updatesOff)), updatesSize);
    framed(QStringLiteral("settings-cleaning-"), cleaningTabStandIn(hidden), cleaningSize);
    // Built afresh in each pass, then switched to the maximum preset.
    framed(QStringLiteral("settings-cleaning-maximum-"), cleaningTabStandIn(scenarios_.buildMaximumCleaning()),
           cleaningSize);
    framed(QStringLiteral("settings-shortcut-"), new ShortcutSettings(hidden, &scenarios_.shortcuts()), shortcutSize);
    framed(QStringLiteral("settings-shortcut-granted-"),
           new ShortcutSettings(scenarios_.model(S::setupGranted), &scenarios_.shortcuts()), shortcutSize);

    menuBar(QStringLiteral("menubar-"));
}

// Drawn as a plain view rather than a popup, with design-render mode set on the controller before
// its view is written.
void RenderCatalogue::popover(const QString& stem, AppModel& model) {
    PopoverController controller(model, &scenarios_.shortcuts());
    controller.setPopupMode(false);
    controller.setDesignRender(true);
    write(*controller.view(), directory_, stem + suffix_, scheme_);
}

void RenderCatalogue::documentList(const QString& stem, Scenario scenario) {
    BatchView view(scenarios_.documents(scenario), {.designRender = true});
    write(view, directory_, stem + suffix_, scheme_);
}

// The options arrive by value, so forcing designRender here does not change the caller's copy. The
// frame has a fixed width and no height, so it grows to fit the report.
void RenderCatalogue::documentReport(const QString& stem, const DocumentJob& job, DocumentReportOptions options) {
    options.designRender = true;
    RenderFrame frame(new DocumentReportView(job, options), reportWidth, std::nullopt);
    write(frame, directory_, stem + suffix_, scheme_);
}

void RenderCatalogue::framed(const QString& stem, QWidget* view, QSize size) {
    RenderFrame frame(view, size.width(), size.height());
    write(frame, directory_, stem + suffix_, scheme_);
}

void RenderCatalogue::notice(const QString& stem, ContinueNotice::Reason reason) {
    // The card is built at a width of 274 and placed in a themed sheet; the sheet is freed when
    // the function returns.
    auto* card = new ContinueNoticeView(ContinueNotice(reason), 274.0);
    std::unique_ptr<QWidget> sheet(noticeSheet(card, scheme_));
    write(*sheet, directory_, stem + suffix_, scheme_);
}

void RenderCatalogue::relocation(const QString& stem, RelocationOffer::State state) {
    // A move that never runs: it only reports the failure it is told to.
    std::function<void()> fail;
    // The move function never moves anything. It only keeps the failure callback it is given, so
    // that the state can be set up by hand.
    RelocationOffer offer(QStringLiteral("/home/me/Downloads/Parvelle"), QStringLiteral("/home/me/Applications/Parvelle"),
                          {}, [&fail](const QString&, const QString&, std::function<void()> failed) {
                              fail = std::move(failed);
                          });
    // Calling move puts the offer into its moving state, which both the moving and the failed
    // pictures need.
    if (state != RelocationOffer::State::offering) offer.move();
    // The check is needed because the offer may not have called the move function, and calling an
    // empty std::function throws.
    if (state == RelocationOffer::State::failed && fail) fail();
    RelocationView view(offer);
    write(view, directory_, stem + suffix_, scheme_);
}

// The shared shortcuts always replace whatever the caller put in inputs.shortcuts.
void RenderCatalogue::onboarding(const QString& stem, AppModel& model, int page, OnboardingViewInputs inputs) {
    inputs.shortcuts = &scenarios_.shortcuts();
    OnboardingView view(model, page, std::move(inputs));
    view.setDesignRender(true);
    write(view, directory_, stem + suffix_, scheme_);
}

void RenderCatalogue::tryoutPage(const QString& stem, Tryout tryout) {
    OnboardingViewInputs inputs;
    inputs.tryout = &scenarios_.tryout(tryout);
    // Page index 2 is the third onboarding page, always drawn over the hidden-characters model
    // with only the tryout state changed.
    onboarding(stem, scenarios_.model(Scenario::hiddenCharacters), 2, std::move(inputs));
}

void RenderCatalogue::menuBar(const QString& stem) {
    std::unique_ptr<QWidget> sheet(menuBarSheet(scheme_));
    write(*sheet, directory_, stem + suffix_, scheme_);
}

}  // namespace Parvelle::DesignRenders
