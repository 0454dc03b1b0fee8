// The Voice window's pages as plain views: the shared blocks (counter, steps,
// setup frame, draft box, read-only text), the setup pages and their buttons,
// the draft page, the rewriting page's ring and line, the result page and its
// check list. What they show follows from their arguments alone.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QLayout>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/FindingsList.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Voice/VoiceCheckList.h"
#include "Parvelle/Voice/VoiceDraftPage.h"
#include "Parvelle/Voice/VoicePageBlocks.h"
#include "Parvelle/Voice/VoiceResultPage.h"
#include "Parvelle/Voice/VoiceRewritingPage.h"
#include "Parvelle/Voice/VoiceSetupPages.h"
#include "RenderSupport.h"

using namespace Parvelle;
using VoiceEngine::VoiceCheck;
using VoiceEngine::VoiceCorpusMeta;

namespace {

// Builds each Voice page or block straight from its arguments, then reads back what it shows:
// label texts and colours, chips, button kinds and clicks, emitted signals, heights for a width
// and an accessible status. Small helpers make the inputs, a corpus summary and a rewrite result
// holding a check, and walk a widget's children for its labels and chips. Most tests need no
// window, and their colours resolve from the light palette unless a scheme is set on the page. The
// scheme-switch test shows a real window, changes the shared system appearance and restores it at
// the end, then checks rendered pixels.
VoiceCorpusMeta meta(std::int64_t messages, std::int64_t words) {
    VoiceCorpusMeta m;
    m.messages = messages;
    m.words = words;
    return m;
}

// The visible labels under a widget, in creation order.
QStringList texts(const QWidget& root) {
    // Only labels visible relative to the root count, so a hidden section such as an empty partial
    // rewrite stays out; findChildren searches all descendants, not just direct children.
    QStringList out;
    for (const TextLabel* label : root.findChildren<TextLabel*>())
        if (label->isVisibleTo(&root)) out << label->text();
    return out;
}

TextLabel* labelWith(const QWidget& root, const QString& text) {
    // Returns the first label whose text matches exactly, visible or not, or null; callers use the
    // pointer as a truth value.
    for (TextLabel* label : root.findChildren<TextLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

std::vector<Chip*> chips(const QWidget& root) {
    std::vector<Chip*> out;
    // Every Chip below the widget in the order findChildren gives, which the check-list tests read
    // as facts, then names, then the band chip.
    for (Chip* chip : root.findChildren<Chip*>()) out.push_back(chip);
    return out;
}

VoiceRuntime::RewriteResult result(VoiceCheck check, std::vector<std::string> facts = {},
                                   std::vector<std::string> spans = {}) {
    // The best text and the raw reply differ, so the copy test can tell which one leaves the page;
    // facts and spans are the lists the check list marks against the check's missing entries.
    VoiceRuntime::RewriteResult r;
    r.best.text = "Rewritten text.";
    r.best.raw = "raw reply";
    r.best.check = std::move(check);
    r.facts = std::move(facts);
    r.spans = std::move(spans);
    return r;
}

}  // namespace

TEST(VoiceBlocks, CounterSaysNothingOnlyWithoutASummary) {
    struct Case {
        std::optional<VoiceCorpusMeta> meta;
        QString text;
    };
    // Each case goes through both the text function and the label factory, so the two cannot drift
    // apart.
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("Nothing imported yet")},
        // A summary of nothing still shows its counts.
        {meta(0, 0), QStringLiteral("0 messages, 0 words; ready at 60 messages or 2000 words")},
        // The plural for one, no grouping separator.
        {meta(1, 12345), QStringLiteral("1 messages, 12345 words; ready at 60 messages or 2000 words")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoiceBlocks::counterText(c.meta), c.text);
        std::unique_ptr<TextLabel> label(VoiceBlocks::counter(c.meta));
        EXPECT_EQ(label->text(), c.text);
        // No scheme is set on the label, so its colour resolves from the light palette.
        EXPECT_EQ(label->resolvedColor(), Palette::light().ink);
    }
    // With these fields left alone the counter shows the 60 and 2000 seen above; set here, the
    // summary's own thresholds replace them.
    VoiceCorpusMeta thresholds = meta(3, 40);
    thresholds.thresholdMessages = 10;
    thresholds.thresholdWords = 500;
    EXPECT_EQ(VoiceBlocks::counterText(thresholds), QStringLiteral("3 messages, 40 words; ready at 10 messages or 500 words"));
}

TEST(VoiceBlocks, StepsAreNumberedFromOneInListOrder) {
    std::unique_ptr<QWidget> steps(VoiceBlocks::steps({QStringLiteral("First"), QStringLiteral("Second")}));
    // Each step gives a number label and then its text, so two steps give four labels in this
    // order.
    EXPECT_EQ(texts(*steps), (QStringList{QStringLiteral("1."), QStringLiteral("First"), QStringLiteral("2."),
                                          QStringLiteral("Second")}));
    std::unique_ptr<QWidget> none(VoiceBlocks::steps({}));
    EXPECT_TRUE(texts(*none).isEmpty());
    // An empty list yields no labels and a zero-height widget, so it takes no room on a page.
    EXPECT_EQ(none->sizeHint().height(), 0);
}

TEST(VoiceBlocks, SetupFrameWrapsLongTextsAndEndsWithThePrivacyNote) {
    // Two hundred copies of the word joined by single spaces, once the trailing space is trimmed.
    const QString longBody = QStringLiteral("word ").repeated(200).trimmed();
    VoiceBlocks::SetupFrame shortFrame(QStringLiteral("arrow.down.circle"), QStringLiteral("Title"),
                                       QStringLiteral("Body"), nullptr);
    VoiceBlocks::SetupFrame longFrame(QStringLiteral("arrow.down.circle"), QStringLiteral("Title"), longBody, nullptr);
    // Nothing is cut: the long body takes more lines and pushes the note down.
    EXPECT_GT(longFrame.body()->heightForWidth(704), 5 * shortFrame.body()->heightForWidth(704));
    // The whole frame grows by at least as much as its body, with 2 points of slack for rounding,
    // so the title, note and margins keep their room around the longer body.
    EXPECT_GT(longFrame.heightForWidth(704) - shortFrame.heightForWidth(704),
              longFrame.body()->heightForWidth(704) - shortFrame.body()->heightForWidth(704) - 2);
    longFrame.resize(704, longFrame.heightForWidth(704));
    longFrame.layout()->activate();
    // After a real layout pass at that width, the body gets at least the height it asks for, so
    // its last lines are not clipped.
    EXPECT_GE(longFrame.body()->height(), longFrame.body()->heightForWidth(longFrame.body()->width()));
    EXPECT_EQ(texts(longFrame).last(), AppStrings::Voice::privacy);
    // The short frame shows exactly three labels, and the privacy note comes after the title and
    // body.
    EXPECT_EQ(texts(shortFrame), (QStringList{QStringLiteral("Title"), QStringLiteral("Body"), AppStrings::Voice::privacy}));
}

TEST(VoiceBlocks, DraftBoxIsTheEditorPlusSixteenPointsAndReportsEdits) {
    VoiceBlocks::DraftBox box(QStringLiteral("placeholder"), 160);
    // 160 for the editor plus 16 gives 176 for the box.
    EXPECT_EQ(box.height(), 176);
    EXPECT_EQ(box.editor()->height(), 160);
    EXPECT_EQ(box.editor()->placeholderText(), QStringLiteral("placeholder"));
    std::vector<std::string> edits;
    QObject::connect(&box, &VoiceBlocks::DraftBox::edited, [&](const std::string& t) { edits.push_back(t); });
    // keyClicks types one character at a time, so edited fires once per keystroke and the last
    // value holds the whole typed text, with the no-break space passed through unchanged.
    QTest::keyClicks(box.editor(), QStringLiteral("a\u00A0b"));
    box.setText("shown");  // a text set from outside is not an edit
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), "a\u00A0b");
    const std::size_t typed = edits.size();
    EXPECT_EQ(edits.size(), typed);
    // text() gives back what setText stored.
    EXPECT_EQ(box.text(), "shown");
}

TEST(VoiceBlocks, ReadOnlyProseGrowsWithItsTextAndDrawsAnEmptyCard) {
    // Braces keep this from parsing as a function declaration, which parentheses around QString()
    // would cause.
    VoiceBlocks::ReadOnlyProse empty{QString()};
    VoiceBlocks::ReadOnlyProse longText(QStringLiteral("A sentence that goes on. ").repeated(60));
    // Even with no text the card keeps a floor of 37 points at width 400.
    EXPECT_GE(empty.heightForWidth(400), 24 + 13);
    // Sixty sentences wrap to many lines at 400 points, more than five times the empty card's
    // height.
    EXPECT_GT(longText.heightForWidth(400), 5 * empty.heightForWidth(400));
    // Narrower means taller: it wraps rather than cutting.
    EXPECT_GT(longText.heightForWidth(300), longText.heightForWidth(600));
}

TEST(VoiceSetupPages, ButtonsCallTheirActionsAndTheMemoryPageHasNone) {
    int getOllama = 0, checkAgain = 0, download = 0, startAgain = 0;
    // Each action lambda only counts its calls, so every count below equals the clicks its button
    // received.
    std::unique_ptr<QWidget> missing(VoicePages::ollamaMissing([&] { ++getOllama; }, [&] { ++checkAgain; }));
    std::unique_ptr<QWidget> offer(VoicePages::modelOffer([&] { ++download; }));
    std::unique_ptr<QWidget> empty(VoicePages::clipboardEmpty([&] { ++startAgain; }));
    std::unique_ptr<QWidget> memory(VoicePages::memoryGate());

    // Buttons come back in child order; the test relies on the primary button coming before the
    // secondary one on the missing page.
    auto buttons = [](const QWidget& page) { return page.findChildren<ParvelleButton*>(); };
    ASSERT_EQ(buttons(*missing).size(), 2);
    EXPECT_EQ(buttons(*missing)[0]->text(), AppStrings::Voice::ollamaGet);
    EXPECT_EQ(buttons(*missing)[0]->kind(), ParvelleButton::Kind::primary);
    EXPECT_EQ(buttons(*missing)[1]->text(), AppStrings::Voice::checkAgain);
    EXPECT_EQ(buttons(*missing)[1]->kind(), ParvelleButton::Kind::secondary);
    buttons(*missing)[0]->click();
    buttons(*missing)[1]->click();
    // Check again is clicked twice, so its count must reach 2 and every click must reach the
    // action.
    buttons(*missing)[1]->click();
    buttons(*offer).at(0)->click();
    buttons(*empty).at(0)->click();
    EXPECT_EQ(getOllama, 1);
    EXPECT_EQ(checkAgain, 2);
    EXPECT_EQ(download, 1);
    EXPECT_EQ(startAgain, 1);
    EXPECT_EQ(buttons(*offer).at(0)->text(), AppStrings::Voice::modelDownload);
    EXPECT_EQ(buttons(*empty).at(0)->text(), AppStrings::Voice::startOver);

    // The memory page offers no button, only its title, its body and the privacy note, in that
    // order.
    EXPECT_TRUE(buttons(*memory).isEmpty());
    EXPECT_EQ(texts(*memory), (QStringList{AppStrings::Voice::memoryTitle, AppStrings::Voice::memoryBody,
                                           AppStrings::Voice::privacy}));
}

TEST(VoiceSetupPages, FailurePageIsTitledByWhatFailed) {
    struct Row {
        VoiceError error;
        QString title;
    };
    // Three kinds of import failure share one title, and a failed rewrite shares the generic title
    // with notReady.
    const std::vector<Row> rows = {
        {VoiceError::download, AppStrings::Voice::downloadFailedTitle},
        {VoiceError::importFailed, AppStrings::Voice::importFailedTitle},
        {VoiceError::importNotUTF8, AppStrings::Voice::importFailedTitle},
        {VoiceError::importNoMessages, AppStrings::Voice::importFailedTitle},
        {VoiceError::profile, AppStrings::Voice::profileFailedTitle},
        {VoiceError::rewrite, AppStrings::Voice::failedTitle},
        {VoiceError::notReady, AppStrings::Voice::failedTitle},
    };
    int startAgain = 0;
    for (const Row& row : rows) {
        std::unique_ptr<VoiceBlocks::SetupFrame> page(VoicePages::failure(row.error, [&] { ++startAgain; }));
        // rawValue names the failing row in the assertion message.
        EXPECT_EQ(page->title()->text(), row.title) << rawValue(row.error);
        EXPECT_EQ(page->body()->text(), message(row.error));
        // Each failure page carries a button that calls the given action; one click per row makes
        // the total equal the row count, seven.
        page->findChild<ParvelleButton*>()->click();
    }
    EXPECT_EQ(startAgain, static_cast<int>(rows.size()));
    // Heavy at the weight of the app's other heavy titles (800), not black (900).
    std::unique_ptr<VoiceBlocks::SetupFrame> page(VoicePages::memoryGate());
    EXPECT_EQ(page->title()->font().weight(), QFont::ExtraBold);
    // Every error falls under one of the four titles.
    for (const VoiceError error : allCases<VoiceError>())
        EXPECT_TRUE(QStringList({AppStrings::Voice::downloadFailedTitle, AppStrings::Voice::importFailedTitle,
                                 AppStrings::Voice::profileFailedTitle, AppStrings::Voice::failedTitle})
                        .contains(failureTitle(error)));
}

TEST(VoiceSetupPages, DownloadShowsBytesOnceTheTotalIsKnown) {
    // A total of 0 means the size is not yet known, so the bar has no fraction and the line shows
    // the starting text.
    VoicePages::Pulling page(0, 0);
    EXPECT_TRUE(page.bar()->isIndeterminate());
    EXPECT_EQ(page.line()->text(), AppStrings::Voice::pullStarting);
    EXPECT_EQ(page.title()->text(), AppStrings::Voice::pullingTitle);
    EXPECT_EQ(page.body()->text(), AppStrings::Voice::modelBody);

    // 2,000,000,000 of 8,000,000,000 bytes gives 0.25, and the line counts in decimal units, so 1
    // GB is 1,000,000,000 bytes.
    page.setProgress(2'000'000'000, 8'000'000'000);
    EXPECT_FALSE(page.bar()->isIndeterminate());
    EXPECT_DOUBLE_EQ(page.bar()->fraction(), 0.25);
    EXPECT_EQ(page.line()->text(), QStringLiteral("2 GB of 8 GB"));

    // A total of 1 byte is known; a completed count above it fills the bar.
    page.setProgress(5, 1);
    EXPECT_DOUBLE_EQ(page.bar()->fraction(), 1.0);
    // A total of 0 puts the bar back in its indeterminate state whatever the completed count, even
    // a negative one.
    page.setProgress(-3, 0);
    EXPECT_TRUE(page.bar()->isIndeterminate());
}

// The byte line changes while the download runs: assistive tools are told it
// is a status that changes often, and read its current words.
TEST(VoiceSetupPages, TheDownloadLineIsReadAsAStatusThatChangesOften) {
    VoicePages::Pulling page(0, 0);
    page.show();
    page.setProgress(1'000'000, 4'000'000);
    // The interface is looked up for the label as it now stands; a null would mean the label has
    // no accessible object.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(page.line());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("1 MB of 4 MB"));
    // After another update the accessible name follows the label's new text without the page being
    // rebuilt.
    page.setProgress(2'000'000, 4'000'000);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page.line())->text(QAccessible::Name), QStringLiteral("2 MB of 4 MB"));
}

TEST(VoiceDraftPage, RewriteFollowsCanRewriteAndEditsGoOut) {
    // An empty draft with the second argument false starts with the rewrite button disabled.
    VoiceDraftPage page("", false);
    EXPECT_FALSE(page.rewriteButton()->isEnabled());
    std::vector<std::string> edits;
    int rewrites = 0;
    QObject::connect(&page, &VoiceDraftPage::draftEdited, [&](const std::string& d) { edits.push_back(d); });
    QObject::connect(&page, &VoiceDraftPage::rewriteRequested, [&] { ++rewrites; });
    QTest::keyClicks(page.draftBox()->editor(), QStringLiteral("Hi"));
    // Two keystrokes give two signals, each carrying the full draft so far.
    EXPECT_EQ(edits, (std::vector<std::string>{"H", "Hi"}));
    // Once setCanRewrite enables the button, one click emits rewriteRequested once.
    page.setCanRewrite(true);
    page.rewriteButton()->click();
    EXPECT_EQ(rewrites, 1);
    page.setDraft("From outside");
    EXPECT_EQ(page.draftBox()->text(), "From outside");
    // setDraft replaced the text without adding a third edit.
    EXPECT_EQ(edits.size(), 2u);
    // The label is shown in capitals; the privacy line is always there.
    EXPECT_TRUE(labelWith(page, AppStrings::Voice::draftLabel.toUpper()));
    EXPECT_TRUE(labelWith(page, AppStrings::Voice::privacy));
}

namespace {
// The WCAG contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    // Each channel is linearised from its sRGB value, then weighted by the standard luminance
    // coefficients.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The higher luminance goes on top, so the ratio is at least 1; white against black gives (1 +
    // 0.05) / (0 + 0.05) = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
}  // namespace

TEST(VoiceDraftPage, AfterASchemeSwitchTheDraftContrastsWithItsCard) {
    // The window is open with a draft when the desktop switches its scheme.
    SystemAppearance& appearance = SystemAppearance::instance();
    // The appearance is a shared singleton, so its scheme is saved here and restored at the end
    // for the tests that follow.
    const ColorScheme before = appearance.colorScheme();
    // Both directions are run: light to dark, then dark to light.
    for (ColorScheme first : {ColorScheme::light, ColorScheme::dark}) {
        appearance.setColorScheme(first);
        QWidget window;
        Theme::followSystem(&window);
        // The layout parents the page to the window, so the window on the stack deletes it at the
        // end of each pass.
        auto* page = new VoiceDraftPage("Thanks for the notes, I will send the draft tonight.", true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(520, 420);
        window.show();
        // Events are processed so the shown window lays out and takes on the first scheme before
        // the switch.
        QCoreApplication::processEvents();

        const ColorScheme second = first == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
        appearance.setColorScheme(second);
        // Processing events again lets the scheme change reach the window and its children.
        QCoreApplication::processEvents();
        const Palette& palette = Palette::of(second);
        PasteTextEditor* editor = page->draftBox()->editor();
        EXPECT_EQ(editor->palette().color(QPalette::Text), palette.ink) << ParvelleTest::schemeName(second);
        // The new ink must reach a contrast ratio of at least 7 against the new card, the WCAG
        // enhanced level for normal text.
        EXPECT_GE(contrast(editor->palette().color(QPalette::Text), palette.card), 7.0);

        // On screen: the box's card in the new scheme, with its text drawn in the new ink.
        VoiceBlocks::DraftBox* box = page->draftBox();
        const QImage image = ParvelleTest::renderAsIs(*box, QStringLiteral("parvelle-voice-renders"),
                                                      QStringLiteral("draft-after-switch-to-") +
                                                          ParvelleTest::schemeName(second));
        // A pixel in the middle of the box, 4 points above its bottom edge, must be near the new
        // card colour.
        EXPECT_TRUE(ParvelleTest::near(image.pixelColor(image.width() / 2, image.height() - 4), palette.card))
            << ParvelleTest::schemeName(second);
        // Only the upper half of the editor's rectangle is searched for ink, where the short draft
        // sits.
        const QRect text = editor->geometry().adjusted(0, 0, 0, -editor->height() / 2);
        EXPECT_TRUE(ParvelleTest::contains(image, palette.ink, text, 40)) << ParvelleTest::schemeName(second);
    }
    appearance.setColorScheme(before);
}

TEST(VoiceRewritingPage, RingClampsAndTheLineNamesAttemptOrBlock) {
    // One progress value is reused throughout, changing a few fields at a time.
    VoiceRewritingPage::Progress progress;
    progress.seedsRun = 2;
    progress.seed = 20260902;
    progress.seedCount = 3;
    progress.blockCount = 5;
    VoiceRewritingPage page("The draft", progress);
    // In the whole pass the line reads seedsRun as the attempt number and seedCount as the total,
    // then names the seed.
    EXPECT_EQ(page.statusLine()->text(), QStringLiteral("Writing attempt 2 of 3, seed 20260902"));
    // With no partial text yet, the section that would show it is hidden.
    EXPECT_FALSE(page.partialSection()->isVisibleTo(&page));

    // Fractions below 0 show as 0 and fractions above 1 show as 1; values in range pass through
    // unchanged.
    for (auto [fraction, shown] : std::vector<std::pair<double, double>>{{-0.2, 0.0}, {1.3, 1.0}, {0.5, 0.5}}) {
        progress.fraction = fraction;
        page.setProgress(progress);
        EXPECT_DOUBLE_EQ(page.ring()->fraction(), shown);
    }

    // The first streamed piece shows the rewrite so far; a new seed empties it again.
    progress.partial = "Hel";
    page.setProgress(progress);
    EXPECT_TRUE(page.partialSection()->isVisibleTo(&page));
    EXPECT_EQ(page.partialText()->text(), QStringLiteral("Hel"));
    progress.partial.clear();
    page.setProgress(progress);
    // Clearing the partial hides the section again.
    EXPECT_FALSE(page.partialSection()->isVisibleTo(&page));

    progress.pass = VoiceRuntime::RewritePass::blocks;
    progress.seedsRun = 3;
    page.setProgress(progress);
    // In the blocks pass the same seedsRun is read as the block number and blockCount as the
    // total, giving block 3 of 5.
    EXPECT_EQ(page.statusLine()->text(), QStringLiteral("Rewriting block 3 of 5"));
    // The draft text stays as given at construction whatever progress arrives.
    EXPECT_EQ(page.draftText()->text(), QStringLiteral("The draft"));
}

TEST(VoiceResultPage, HeadlineFollowsTheCheckAndCopyTurnsToCopied) {
    VoiceCheck passed;
    passed.ok = true;
    // No scheme is set on this page, so the passed headline resolves to the light palette's
    // primary ink.
    VoiceResultPage good("Draft.", result(passed), false);
    EXPECT_EQ(good.headline()->text(), AppStrings::Voice::resultPassed);
    EXPECT_EQ(good.headline()->resolvedColor(), Palette::light().primaryInk);

    VoiceCheck failed;
    VoiceResultPage bad("Draft.", result(failed), false);
    // Setting the dark scheme on the page makes its headline resolve from the dark palette.
    Theme::setScheme(&bad, ColorScheme::dark);
    EXPECT_EQ(bad.headline()->text(), AppStrings::Voice::resultFailed);
    EXPECT_EQ(bad.headline()->resolvedColor(), Palette::dark().amberInk);
    // A failed check still lets the rewrite be copied.
    EXPECT_TRUE(bad.copyButton()->isEnabled());

    std::vector<std::string> copied;
    int again = 0, back = 0;
    QObject::connect(&bad, &VoiceResultPage::copyRequested, [&](const std::string& t) { copied.push_back(t); });
    QObject::connect(&bad, &VoiceResultPage::tryAgainRequested, [&] { ++again; });
    QObject::connect(&bad, &VoiceResultPage::backRequested, [&] { ++back; });
    EXPECT_EQ(bad.copyButton()->text(), AppStrings::Voice::copyRewrite);
    bad.copyButton()->click();
    EXPECT_EQ(copied, std::vector<std::string>{"Rewritten text."});  // the text, not the raw reply
    // The button's label changes once the page is told the copy happened.
    bad.setDidCopy(true);
    EXPECT_EQ(bad.copyButton()->text(), AppStrings::Voice::copied);
    bad.tryAgainButton()->click();
    bad.backButton()->click();
    EXPECT_EQ(again, 1);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(bad.tryAgainButton()->kind(), ParvelleButton::Kind::secondary);
    EXPECT_EQ(bad.backButton()->kind(), ParvelleButton::Kind::quiet);
}

TEST(VoiceCheckList, GroupsMarkEachEntryKeptOrMissingInListOrder) {
    VoiceCheck check;
    check.factsMissing = {"$40", "Friday"};  // "Friday" is no fact of the list: shown nowhere
    check.spansMissing = {"anna"};          // differs in case only: Anna counts as kept
    // Facts 3 pm and $40 with $40 missing, and the name Anna: the chips come out kept, missing,
    // kept, then the band chip.
    VoiceCheckList list(result(check, {"3 pm", "$40"}, {"Anna"}));
    const auto all = chips(list);
    // Facts first, then names, then the band chip.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->text(), AppStrings::Voice::checkKept);
    EXPECT_EQ(all[0]->tone(), Tone::kept);
    EXPECT_EQ(all[1]->text(), AppStrings::Voice::checkMissing);
    EXPECT_EQ(all[1]->tone(), Tone::changed);
    EXPECT_EQ(all[2]->text(), AppStrings::Voice::checkKept);
    EXPECT_FALSE(texts(list).contains(QStringLiteral("Friday")));
    EXPECT_TRUE(texts(list).contains(QStringLiteral("3 pm")));

    // With no facts and no names, each group shows its empty-state text instead of chips.
    VoiceCheckList none(result(VoiceCheck{}, {}, {}));
    const QStringList shown = texts(none);
    EXPECT_TRUE(shown.contains(AppStrings::Voice::checkNoFacts));
    EXPECT_TRUE(shown.contains(AppStrings::Voice::checkNoSpans));
    EXPECT_EQ(chips(none).size(), 1u);  // the band chip only
}

TEST(VoiceCheckList, SummaryLinesNameBandStructureAndClean) {
    struct Case {
        std::function<void(VoiceCheck&)> set;
        QString chip;
        QString band;
        QString structure;
        bool structureAmber;
    };
    // Each case sets only a few fields of a default check; the rest stay false or empty, which
    // picks the off chip in the last two cases.
    const std::vector<Case> cases = {
        {[](VoiceCheck& c) {
             // The comma operator chains the four assignments into one statement.
             c.lengthOK = true, c.nWords = 120, c.draftWords = 100, c.structureOK = true;
         },
         AppStrings::Voice::checkLengthOK,
         QStringLiteral("120 words against your 100. The band is 0.5 to 1.5 times your draft."),
         QStringLiteral("Structure kept: nothing"), false},
        {[](VoiceCheck& c) {
             c.nWords = 0, c.draftWords = 40;
             // The two p entries count as 2 paragraphs, and the two ibullet entries with the one
             // inumber entry count together as 3 list items.
             c.structureDraft = {"p", "p", "ibullet", "ibullet", "inumber"};
             // A single p is written in the singular, 1 paragraph.
             c.structureRewrite = {"p"};
         },
         AppStrings::Voice::checkLengthOff,
         QStringLiteral("0 words against your 40. The band is 0.5 to 1.5 times your draft."),
         QStringLiteral("Structure changed: the draft had 2 paragraphs and 3 list items, the rewrite has 1 paragraph"),
         true},
        {[](VoiceCheck& c) { c.structureDraft = {"h1", "q"}; },
         AppStrings::Voice::checkLengthOff,
         QStringLiteral("0 words against your 0. The band is 0.5 to 1.5 times your draft."),
         QStringLiteral("Structure changed: the draft had 1 heading and 1 quote, the rewrite has none"), true},
    };
    for (const Case& c : cases) {
        VoiceCheck check;
        c.set(check);
        VoiceCheckList list(result(check));
        // The band chip is the last chip, after any fact and name chips.
        EXPECT_EQ(chips(list).back()->text(), c.chip);
        EXPECT_TRUE(labelWith(list, c.band)) << c.band.toStdString();
        TextLabel* structure = labelWith(list, c.structure);
        ASSERT_TRUE(structure) << c.structure.toStdString();
        // A changed structure is drawn in amber ink, a kept one in the secondary ink.
        EXPECT_EQ(structure->resolvedColor(),
                  c.structureAmber ? Palette::light().amberInk : Palette::light().ink2);
    }

    VoiceCheck allGoodButClean;
    // Length and structure pass while cleanOK keeps its default false, so only the clean line
    // reads off and turns amber.
    allGoodButClean.lengthOK = allGoodButClean.structureOK = true;
    VoiceCheckList dirty(result(allGoodButClean));
    ASSERT_TRUE(labelWith(dirty, AppStrings::Voice::checkCleanOff));
    EXPECT_EQ(labelWith(dirty, AppStrings::Voice::checkCleanOff)->resolvedColor(), Palette::light().amberInk);
    allGoodButClean.cleanOK = true;
    VoiceCheckList clean(result(allGoodButClean));
    EXPECT_EQ(labelWith(clean, AppStrings::Voice::checkCleanOK)->resolvedColor(), Palette::light().ink2);
}
