// The Voice window's content on a scripted coordinator: one page per state,
// pages kept while only their payload changes, what each control asks of the
// coordinator, the import column's choice (sources, pickers, paste box), and
// "Copy rewrite". Every page is rendered in light and dark under
// $PARVELLE_RENDER_DIR (default: a folder in the temp directory) and checked
// against the window's size rules.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceDraftPage.h"
#include "Parvelle/Voice/VoiceImportControls.h"
#include "Parvelle/Voice/VoicePageBlocks.h"
#include "Parvelle/Voice/VoiceResultPage.h"
#include "Parvelle/Voice/VoiceRewritingPage.h"
#include "Parvelle/Voice/VoiceSetupPages.h"
#include "Parvelle/Voice/VoiceView.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"
#include "ScriptedVoice.h"

using namespace Parvelle;
using ParvelleTest::ScriptedVoice;
using Case = VoiceState::Case;

namespace {

// Builds a corpus summary with only the message and word counts set; every other field keeps its
// default. The import page's counter reads these two numbers, so meta(1, 12345) shows up as "1
// messages, 12345 words; ready at 60 messages or 2000 words".
VoiceCorpusMeta meta(std::int64_t messages, std::int64_t words) {
    VoiceCorpusMeta m;
    m.messages = messages;
    m.words = words;
    return m;
}

// Gives one rewrite result with three facts and one span. With ok true, every check on the best
// candidate passes. With ok false, one fact goes missing and the clean check fails, so the result
// page can be drawn in both its kept and its missing form. The word counts (14 against a draft of
// 16) and the one "p" structure on each side stay the same either way.
RewriteResult sampleResult(bool ok) {
    RewriteResult r;
    r.best.text = "Hey Anna, the review moved to Friday at 3 pm. Bring the $40 receipt.";
    r.facts = {"Friday", "3 pm", "$40"};
    r.spans = {"Anna"};
    r.best.check.nWords = 14;
    r.best.check.draftWords = 16;
    r.best.check.lengthOK = true;
    r.best.check.cleanOK = true;
    r.best.check.structureOK = true;
    r.best.check.structureDraft = {"p"};
    r.best.check.structureRewrite = {"p"};
    // Only the failing variant changes checks, and only two of them. The overall ok flag is set
    // just below from the argument; it is not worked out from the individual checks.
    if (!ok) {
        r.best.check.factsMissing = {"$40"};
        r.best.check.cleanOK = false;
    }
    r.best.check.ok = ok;
    return r;
}

// One Voice window under test: a scripted coordinator, plus recorders for everything the view can
// do outside itself (clipboard writes, opened links, file panels asked for). The tests read these
// members to prove that a control asked for exactly one thing and nothing more.
struct Window {
    std::shared_ptr<ScriptedVoice> voice = std::make_shared<ScriptedVoice>();
    std::vector<std::string> copied;
    // The fake clipboard's answer. Set to false, every later copy counts as refused, though its
    // text is still appended to copied.
    bool clipboardTakes = true;
    std::vector<QUrl> opened;
    std::vector<VoiceImportSource> panels;
    // Kept from the last file panel request. A test calls it with a path to act out the user
    // choosing that file, so nothing after the choice happens until the test decides.
    std::function<void(const QString&)> panelCompletion;
    std::unique_ptr<VoiceView> view;

    // The state goes into the coordinator before the view exists, so the first page the view
    // builds is that state's page. The window gets the fixed width and a height of 620, the same
    // floor that render uses.
    explicit Window(VoiceState state = VoiceState()) {
        voice->current = std::move(state);
        VoiceView::Environment environment;
        environment.voice = voice;
        // Records the text and returns clipboardTakes as it stands at the moment of the call, so a
        // test can flip it between two clicks.
        environment.copyText = [this](const std::string& text) {
            copied.push_back(text);
            return clipboardTakes;
        };
        environment.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        // Never opens a real dialog. It records which source asked and keeps the completion for
        // the test to call later.
        environment.choose = [this](VoiceImportSource source, std::function<void(const QString&)> completion) {
            panels.push_back(source);
            panelCompletion = std::move(completion);
        };
        view = std::make_unique<VoiceView>(std::move(environment));
        view->resize(VoiceView::windowWidth, 620);
    }

    // Looks up the import controls on the current page. It returns null when that page has none,
    // and a different object once the page has been rebuilt.
    VoiceImportControls* controls() const { return view->page()->findChild<VoiceImportControls*>(); }
    // Returns the first button with exactly this text that would show once the window is on
    // screen. Hidden buttons with the same text are skipped. When nothing matches it returns null,
    // and a test that clicks the result then crashes rather than failing.
    ParvelleButton* button(const QString& text) const {
        for (auto* b : view->page()->findChildren<ParvelleButton*>())
            if (b->text() == text && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    // The texts of the visible labels, in findChildren order. The tests treat that order as
    // reading order when they compare the leading entries.
    QStringList texts() const {
        QStringList out;
        for (const TextLabel* label : view->page()->findChildren<TextLabel*>())
            if (label->isVisibleTo(view.get())) out << label->text();
        return out;
    }
    // Replaced pages are deleted with deleteLater, so the posted DeferredDelete events are sent
    // first and then the rest of the queue runs. After this call a replaced page is gone, and a
    // QPointer to it reads null.
    void settle() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// The page fills the 704-point column 20 points from the left and nothing
// inside it reaches past the column's right edge.
void expectSizeRules(const VoiceView& view, const std::string& name) {
    // Every failure inside this function is labelled with the page's name, so a render loop shows
    // which page broke the rule.
    SCOPED_TRACE(name);
    EXPECT_EQ(view.width(), VoiceView::windowWidth);
    EXPECT_EQ(view.column()->width(), VoiceView::columnWidth);
    // The column's top-left corner, mapped into the window, must sit exactly margin points in from
    // the left edge.
    EXPECT_EQ(view.column()->mapTo(&view, QPoint(0, 0)).x(), VoiceView::margin);
    EXPECT_LE(view.page()->minimumSizeHint().width(), VoiceView::columnWidth);
    // Each visible descendant is mapped into column coordinates. QRect::right() is x + width - 1,
    // so a child exactly as wide as the column ends at columnWidth - 1 and still passes. Hidden
    // children are not checked.
    for (const QWidget* child : view.page()->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(view.page())) continue;
        const QRect inColumn(child->mapTo(view.column(), QPoint(0, 0)), child->size());
        EXPECT_LE(inColumn.right(), VoiceView::columnWidth - 1) << child->metaObject()->className() << " "
                                                                << child->objectName().toStdString();
    }
}

// Renders the view in one scheme and grows the window so the grab shows the whole page. It checks
// the size rules and saves the image as voice-<name>-light.png or voice-<name>-dark.png in the
// render directory. The image is returned so the caller can sample its pixels.
QImage render(VoiceView& view, const QString& name, ColorScheme scheme) {
    // The scheme is set before the window is shown and before the two event passes that lay it
    // out.
    Theme::setScheme(&view, scheme);
    view.show();
    QCoreApplication::processEvents();
    // Tall enough to show the whole page (a real window would scroll).
    const int contentHeight = view.scrollArea()->widget()->sizeHint().height();
    view.resize(VoiceView::windowWidth, std::max(620, contentHeight));
    // This second pass lets the resize reach the layouts before the rules are checked and the
    // window is grabbed.
    QCoreApplication::processEvents();
    expectSizeRules(view, name.toStdString());
    // Converting to RGB32 drops alpha, so the saved file and the pixel checks both see opaque
    // colours.
    QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    image.save(ParvelleTest::renderDir(QStringLiteral("parvelle-voice-window-renders")) + QStringLiteral("/voice-") +
               name + suffix + QStringLiteral(".png"));
    return image;
}

// A state paired with the name its render files carry.
struct Named {
    QString name;
    VoiceState state;
};

// Lists one or more states for each page, including edge payloads. These cover a pull with zero
// totals, a corpus with and without a summary, an import with and without a message count, both
// rewrite passes, and a result that passes and one that misses a fact. Each name becomes part of
// the render file names.
std::vector<Named> everyState() {
    return {
        {QStringLiteral("pulling-starting"), VoiceState::pullingModel(0, 0)},
        {QStringLiteral("pulling"), VoiceState::pullingModel(2'400'000'000, 8'100'000'000)},
        {QStringLiteral("import-empty"), VoiceState::corpusNotReady(std::nullopt)},
        {QStringLiteral("import-counted"), VoiceState::corpusNotReady(meta(24, 910))},
        {QStringLiteral("importing"), VoiceState::importing(0.4)},
        {QStringLiteral("importing-counted"), VoiceState::importing(0.4, 1234)},
        {QStringLiteral("rewriting"), VoiceState::rewriting(2, 20260902, 0.45, "Hey Anna, the review", RewritePass::whole)},
        {QStringLiteral("rewriting-blocks"), VoiceState::rewriting(3, 20260903, 0.8, "", RewritePass::blocks)},
        {QStringLiteral("result-kept"), VoiceState::result(sampleResult(true))},
        {QStringLiteral("result-missing"), VoiceState::result(sampleResult(false))},
        {QStringLiteral("failed"), VoiceState::failed(VoiceError::download)},
        {QStringLiteral("checking"), VoiceState::checkingOllama()},
        {QStringLiteral("ollama-missing"), VoiceState::ollamaMissing()},
        {QStringLiteral("memory"), VoiceState::insufficientMemory()},
        {QStringLiteral("model-missing"), VoiceState::modelMissing()},
        {QStringLiteral("building"), VoiceState::buildingProfile()},
        {QStringLiteral("ready"), VoiceState::ready()},
        {QStringLiteral("clipboard-empty"), VoiceState::clipboardEmpty()},
    };
}

}  // namespace

// For each state, checks three things: the page's objectName, that pageCase matches the state's
// kind, and the leading visible texts in order.
TEST(VoiceView, EachStateHasItsPage) {
    struct Expect {
        VoiceState state;
        const char* page;
        QStringList texts;  // the first texts on show
    };
    // The privacy note closes most pages, so it ends most of the expected lists below.
    const QString privacy = AppStrings::Voice::privacy;
    const std::vector<Expect> cases = {
        {VoiceState::pullingModel(0, 0), "pulling",
         {AppStrings::Voice::pullingTitle, AppStrings::Voice::modelBody, AppStrings::Voice::pullStarting, privacy}},
        {VoiceState::corpusNotReady(std::nullopt), "importPanel",
         {AppStrings::Voice::corpusTitle, AppStrings::Voice::corpusBody, AppStrings::Voice::corpusEmpty}},
        {VoiceState::importing(0.25), "importingPage", {AppStrings::Voice::importing}},
        {VoiceState::rewriting(1, 7, 0.1, "", RewritePass::whole), "rewritingPage",
         {AppStrings::Voice::draftLabel.toUpper(), QStringLiteral("Writing attempt 1 of 3, seed 7")}},
        {VoiceState::result(sampleResult(true)), "resultPage", {AppStrings::Voice::resultPassed}},
        {VoiceState::failed(VoiceError::importFailed), "failure",
         {AppStrings::Voice::importFailedTitle, AppStrings::Voice::errorImport, privacy}},
        // Only the working row: no title, body or privacy note.
        {VoiceState::checkingOllama(), "working", {AppStrings::Voice::checking}},
        {VoiceState::ollamaMissing(), "ollamaMissing", {AppStrings::Voice::ollamaTitle, AppStrings::Voice::ollamaBody, privacy}},
        {VoiceState::insufficientMemory(), "memoryGate",
         {AppStrings::Voice::memoryTitle, AppStrings::Voice::memoryBody, privacy}},
        {VoiceState::modelMissing(), "modelOffer", {AppStrings::Voice::modelTitle, AppStrings::Voice::modelBody, privacy}},
        {VoiceState::buildingProfile(), "buildingPage", {AppStrings::Voice::buildingProfile, AppStrings::Voice::profileNote}},
        {VoiceState::ready(), "draftPage", {AppStrings::Voice::draftLabel.toUpper(), privacy}},
        {VoiceState::clipboardEmpty(), "clipboardEmpty",
         {AppStrings::Voice::clipboardEmptyTitle, AppStrings::Voice::clipboardEmpty, privacy}},
    };
    // Each case builds its own window, so no page or choice carries over from the case before.
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.state.caseName()));
        Window w(e.state);
        EXPECT_EQ(w.view->page()->objectName(), QString::fromLatin1(e.page));
        EXPECT_EQ(w.view->pageCase(), e.state.kind());
        // mid() compares only as many leading texts as a case lists; labels after those are not
        // pinned here. On the rewriting page, "Writing attempt 1 of 3, seed 7" shows the attempt
        // number, a total of three and the seed from the state.
        EXPECT_EQ(w.texts().mid(0, e.texts.size()), e.texts);
    }
    // The memory page has no control at all.
    Window memory(VoiceState::insufficientMemory());
    EXPECT_TRUE(memory.view->page()->findChildren<ParvelleButton*>().isEmpty());
}

// A new report in the same case updates the page already on show instead of making a new one, so
// page() keeps its pointer.
TEST(VoiceView, APageStaysWhileOnlyItsPayloadChanges) {
    Window w(VoiceState::pullingModel(0, 0));
    QWidget* pulling = w.view->page();
    // Here 1'000'000 of 4'000'000 reads "1 MB of 4 MB", so a megabyte in this line is a million
    // bytes.
    w.voice->setState(VoiceState::pullingModel(1'000'000, 4'000'000));
    EXPECT_EQ(w.view->page(), pulling);
    EXPECT_EQ(w.view->pageAs<VoicePages::Pulling>()->line()->text(), QStringLiteral("1 MB of 4 MB"));

    // The rewriting page: the ring, the line and the text so far follow each report.
    w.voice->rewritten = QStringLiteral("Line one\n\nLine two");
    w.voice->blocks = 2;
    w.voice->setState(VoiceState::rewriting(1, 20260901, 0.1, "", RewritePass::whole));
    auto* rewriting = w.view->pageAs<VoiceRewritingPage>();
    ASSERT_TRUE(rewriting);
    EXPECT_EQ(rewriting->draftText()->text(), QStringLiteral("Line one\n\nLine two"));
    EXPECT_FALSE(rewriting->partialSection()->isVisibleTo(rewriting));
    // Same case but a new attempt, seed, fraction and partial text: the same page takes each of
    // them.
    w.voice->setState(VoiceState::rewriting(2, 20260902, 0.5, "Hi", RewritePass::whole));
    EXPECT_EQ(w.view->page(), rewriting);
    EXPECT_DOUBLE_EQ(rewriting->ring()->fraction(), 0.5);
    EXPECT_EQ(rewriting->statusLine()->text(), QStringLiteral("Writing attempt 2 of 3, seed 20260902"));
    EXPECT_EQ(rewriting->partialText()->text(), QStringLiteral("Hi"));
    // With the blocks pass the status line counts blocks. The first argument (2) and the
    // coordinator's blocks (2) give "Rewriting block 2 of 2".
    w.voice->setState(VoiceState::rewriting(2, 20260903, 0.8, "Hi", RewritePass::blocks));
    EXPECT_EQ(rewriting->statusLine()->text(), QStringLiteral("Rewriting block 2 of 2"));
    // A new draft reaches the page that is already on show.
    w.voice->setRewrittenDraft(QStringLiteral("Other"));
    EXPECT_EQ(rewriting->draftText()->text(), QStringLiteral("Other"));

    // A new case makes a new page; the old one goes once control returns.
    w.voice->setState(VoiceState::importing(0));
    EXPECT_NE(w.view->page(), static_cast<QWidget*>(rewriting));
    QPointer<QWidget> old(rewriting);
    w.settle();
    EXPECT_TRUE(old.isNull());
    // importing(1) is the same case as importing(0), so the existing page's bar moves to 1.0.
    w.voice->setState(VoiceState::importing(1));
    EXPECT_DOUBLE_EQ(w.view->pageAs<VoiceBlocks::ImportingPage>()->bar()->fraction(), 1.0);

    // The messages read show under the bar once there are any.
    struct Reading {
        std::int64_t messagesRead;
        const char* line;  // null: no line
    };
    auto* importing = w.view->pageAs<VoiceBlocks::ImportingPage>();
    for (const Reading r : {Reading{0, nullptr}, Reading{1, "1 message read"}, Reading{250, "250 messages read"},
                            Reading{12345, "12345 messages read"}}) {
        w.voice->setState(VoiceState::importing(0.3, r.messagesRead));
        ASSERT_EQ(w.view->page(), importing);
        // The message count is streamed into one importing page that is kept throughout; the
        // ASSERT stops the loop if a report ever rebuilt it.
        EXPECT_EQ(importing->line()->isVisibleTo(importing), r.line != nullptr) << r.messagesRead;
        if (r.line) {
            EXPECT_EQ(importing->line()->text(), QString::fromLatin1(r.line));
        }
    }
    // A page made in the middle of an import shows the count at once.
    w.voice->setState(VoiceState::ready());
    w.voice->setState(VoiceState::importing(0.5, 40));
    EXPECT_EQ(w.view->pageAs<VoiceBlocks::ImportingPage>()->line()->text(), QStringLiteral("40 messages read"));
}

// Each control either opens a link through the environment or records one coordinator call. The
// exact lists prove that no extra call is made.
TEST(VoiceView, ButtonsAskTheCoordinatorAndNothingElse) {
    Window missing(VoiceState::ollamaMissing());
    missing.button(AppStrings::Voice::ollamaGet)->click();
    // "Get" goes through openUrl with the coordinator's homepage, and the calls list afterwards
    // holds only "refresh".
    EXPECT_EQ(missing.opened, std::vector<QUrl>{VoiceCoordinator::ollamaHomepage()});
    missing.button(AppStrings::Voice::checkAgain)->click();
    EXPECT_EQ(missing.voice->calls, QStringList{QStringLiteral("refresh")});

    Window offer(VoiceState::modelMissing());
    offer.button(AppStrings::Voice::modelDownload)->click();
    EXPECT_EQ(offer.voice->calls, QStringList{QStringLiteral("downloadModel")});

    // "Start again" checks the setup again; it does not repeat what failed.
    for (VoiceState state : {VoiceState::failed(VoiceError::download), VoiceState::clipboardEmpty()}) {
        Window w(state);
        w.button(AppStrings::Voice::startOver)->click();
        EXPECT_EQ(w.voice->calls, QStringList{QStringLiteral("refresh")});
    }
}

// Building the view makes no call. Each show records refreshOnAppear and a hide records nothing,
// so two shows give exactly two calls.
TEST(VoiceView, AppearingRefreshesEachTime) {
    Window w(VoiceState::ready());
    EXPECT_TRUE(w.voice->calls.isEmpty());
    w.view->show();
    w.view->hide();
    w.view->show();
    EXPECT_EQ(w.voice->calls, (QStringList{QStringLiteral("refreshOnAppear"), QStringLiteral("refreshOnAppear")}));
}

// Typing writes straight into the coordinator's draftText. The rewrite button is enabled only
// while the draft holds something other than whitespace.
TEST(VoiceView, TheDraftPageEditsTheCoordinatorsDraft) {
    Window w(VoiceState::ready());
    auto* page = w.view->pageAs<VoiceDraftPage>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->rewriteButton()->isEnabled());
    QTest::keyClicks(page->draftBox()->editor(), QStringLiteral("Hi"));
    EXPECT_EQ(w.voice->draftText, QStringLiteral("Hi"));
    EXPECT_TRUE(page->rewriteButton()->isEnabled());
    page->rewriteButton()->click();
    EXPECT_EQ(w.voice->calls, QStringList{QStringLiteral("rewrite")});
    // Set from outside (the paste box text when the window opens, back to draft).
    w.voice->setDraft(QStringLiteral(" \t\n"));
    EXPECT_EQ(page->draftBox()->text(), " \t\n");
    EXPECT_FALSE(page->rewriteButton()->isEnabled());
}

// On the result page, copying sets the view's didCopy flag. The flag survives a new result but is
// cleared by trying again and by going back to the draft.
TEST(VoiceView, ResultPageCopiesTriesAgainAndGoesBack) {
    Window w(VoiceState::result(sampleResult(false)));
    w.voice->rewritten = QStringLiteral("The draft");
    auto* page = w.view->pageAs<VoiceResultPage>();
    ASSERT_TRUE(page);
    // The copy sends the best candidate's text, not the draft, and the button turns to "Copied".
    page->copyButton()->click();
    EXPECT_EQ(w.copied, std::vector<std::string>{sampleResult(false).best.text});
    EXPECT_EQ(page->copyButton()->text(), AppStrings::Voice::copied);
    EXPECT_TRUE(w.view->didCopy());

    // A result that arrives while "Copied" shows keeps it (nothing reset it).
    w.voice->setState(VoiceState::result(sampleResult(true)));
    EXPECT_EQ(w.view->pageAs<VoiceResultPage>()->copyButton()->text(), AppStrings::Voice::copied);

    // Try again both records its call and clears the flag, so after a rewrite and a fresh result
    // the label reads "Copy rewrite" again.
    w.view->pageAs<VoiceResultPage>()->tryAgainButton()->click();
    EXPECT_EQ(w.voice->calls, QStringList{QStringLiteral("tryAgain")});
    EXPECT_FALSE(w.view->didCopy());
    w.voice->setState(VoiceState::rewriting(1, 1, 0, "", RewritePass::whole));
    w.voice->setState(VoiceState::result(sampleResult(true)));
    EXPECT_EQ(w.view->pageAs<VoiceResultPage>()->copyButton()->text(), AppStrings::Voice::copyRewrite);

    // Copying and then going back also leaves didCopy false; backToDraft is the last call
    // recorded.
    w.view->pageAs<VoiceResultPage>()->copyButton()->click();
    w.view->pageAs<VoiceResultPage>()->backButton()->click();
    EXPECT_EQ(w.voice->calls.last(), QStringLiteral("backToDraft"));
    EXPECT_FALSE(w.view->didCopy());
}

// "Copied" shows only after a write the clipboard took; a refused one says so.
TEST(VoiceView, ARefusedCopyNeverShowsCopied) {
    Window w(VoiceState::result(sampleResult(true)));
    // From here on the fake clipboard refuses every write, until this is set back to true below.
    w.clipboardTakes = false;
    auto* page = w.view->pageAs<VoiceResultPage>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->copyFailedLine()->isVisibleTo(page));
    // After a refused copy, the label keeps "Copy rewrite", the flag stays false and the failure
    // line appears. The two renders capture that state.
    page->copyButton()->click();
    EXPECT_EQ(page->copyButton()->text(), AppStrings::Voice::copyRewrite);
    EXPECT_FALSE(w.view->didCopy());
    EXPECT_TRUE(page->copyFailedLine()->isVisibleTo(page));
    EXPECT_EQ(page->copyFailedLine()->text(), AppStrings::Voice::copyFailed);
    render(*w.view, QStringLiteral("result-copy-failed"), ColorScheme::light);
    render(*w.view, QStringLiteral("result-copy-failed"), ColorScheme::dark);
    // The next copy that the clipboard takes shows "Copied" and hides the failure line again.
    w.clipboardTakes = true;
    page->copyButton()->click();
    EXPECT_EQ(page->copyButton()->text(), AppStrings::Voice::copied);
    EXPECT_FALSE(page->copyFailedLine()->isVisibleTo(page));
}

// After an import, the page that follows (the import page or the draft page)
// says how many messages it added; other pages do not.
TEST(VoiceView, ThePageAfterAnImportSaysWhatItAdded) {
    // The added count is already set while the importing page shows, but only the page that
    // follows an import shows the line.
    Window w(VoiceState::importing(1));
    w.voice->setImportAdded(12);
    EXPECT_FALSE(w.view->showsAddedLine());
    w.voice->setState(VoiceState::corpusNotReady(meta(12, 300)));
    EXPECT_TRUE(w.view->showsAddedLine());
    EXPECT_EQ(w.view->addedLine()->text(), QStringLiteral("12 messages added"));
    render(*w.view, QStringLiteral("import-added"), ColorScheme::light);
    render(*w.view, QStringLiteral("import-added"), ColorScheme::dark);
    // With one message added, the draft page uses the singular wording.
    w.voice->setImportAdded(1);
    w.voice->setState(VoiceState::ready());
    EXPECT_TRUE(w.view->showsAddedLine());
    EXPECT_EQ(w.view->addedLine()->text(), QStringLiteral("1 message added"));
    render(*w.view, QStringLiteral("ready-added"), ColorScheme::light);
    render(*w.view, QStringLiteral("ready-added"), ColorScheme::dark);
    // A result page never shows the line, and once the count is cleared to nullopt the draft page
    // stops showing it too.
    w.voice->setState(VoiceState::result(sampleResult(true)));
    EXPECT_FALSE(w.view->showsAddedLine());
    w.voice->setImportAdded(std::nullopt);
    w.voice->setState(VoiceState::ready());
    EXPECT_FALSE(w.view->showsAddedLine());
}

// A mailbox's senders and an export's users are read off the main thread:
// the page shows how far it is, and an answer that comes after another choice
// is dropped.
TEST(VoiceImportColumn, ReadingAChosenMailboxShowsItsProgressAndALateAnswerIsDropped) {
    Window w(VoiceState::corpusNotReady(std::nullopt));
    // holdQueries holds the scripted answers back until releaseAnswers, so the reading row can be
    // inspected in between.
    w.voice->holdQueries = true;
    w.voice->senders = {{"me@example.org", 12}};
    VoiceImportControls* controls = w.controls();
    // A mailbox gets a determinate bar that readProgress moves; 0.4 reported gives a fraction of
    // 0.4.
    controls->chooseSegment(VoiceImportSource::mail);
    controls->chooseButton()->click();
    w.panelCompletion(QStringLiteral("/mail/Sent.mbox"));
    ASSERT_TRUE(controls->readingRow());
    EXPECT_TRUE(controls->guidanceTexts().contains(AppStrings::Voice::readingSenders));
    EXPECT_FALSE(controls->readingBar()->isIndeterminate());
    w.voice->readProgress(0.4);
    EXPECT_DOUBLE_EQ(controls->readingBar()->fraction(), 0.4);
    render(*w.view, QStringLiteral("import-reading-senders"), ColorScheme::light);
    render(*w.view, QStringLiteral("import-reading-senders"), ColorScheme::dark);
    // Releasing the answer removes the reading row and shows the sender picker.
    w.voice->releaseAnswers();
    EXPECT_FALSE(controls->readingRow());
    ASSERT_TRUE(controls->senderPicker());

    // Another source while an export is read: its answer, when it comes, is dropped.
    controls->chooseSegment(VoiceImportSource::slack);
    w.voice->users = {{"U1", "Ana"}};
    controls->chooseButton()->click();
    w.panelCompletion(QStringLiteral("/exports/team.zip"));
    w.settle();  // the window is on screen since its render: new rows show at the next turn
    ASSERT_TRUE(controls->readingRow());
    EXPECT_TRUE(controls->guidanceTexts().contains(AppStrings::Voice::readingUsers));
    EXPECT_TRUE(controls->readingBar()->isIndeterminate());
    // Moving to another source drops the reading row. Moving back does not bring the read back:
    // the held answer is ignored when it arrives, and no export stays pending.
    controls->chooseSegment(VoiceImportSource::textFile);
    EXPECT_FALSE(controls->readingRow());
    controls->chooseSegment(VoiceImportSource::slack);
    w.voice->releaseAnswers();
    EXPECT_FALSE(controls->userPicker());
    EXPECT_FALSE(w.view->importChoice().pendingExport);
}

// Any change of source drops the chosen export and its picker, even when the user returns to the
// same source. The pasted text survives the switches.
TEST(VoiceImportColumn, SwitchingSourceClearsTheChoiceButKeepsThePastedText) {
    Window w(VoiceState::corpusNotReady(std::nullopt));
    w.voice->users = {{"U1", "Ana"}, {"U2", "Ben"}};
    VoiceImportControls* controls = w.controls();
    ASSERT_TRUE(controls);

    // Paste some text, then go to the chat export and choose one.
    controls->chooseSegment(VoiceImportSource::paste);
    QTest::keyClicks(controls->pasteBox()->editor(), QStringLiteral("my words"));
    controls->chooseSegment(VoiceImportSource::slack);
    controls->chooseButton()->click();
    ASSERT_EQ(w.panels, std::vector<VoiceImportSource>{VoiceImportSource::slack});
    w.panelCompletion(QStringLiteral("/exports/team.zip"));
    ASSERT_TRUE(controls->userPicker());
    // The user picker starts with no one selected, and import stays off until someone is picked.
    EXPECT_EQ(controls->userPicker()->currentIndex(), -1);  // nobody picked
    EXPECT_FALSE(controls->importButton()->isEnabled());

    // Back and forth: the pending export and its picker are gone, the text stays.
    controls->chooseSegment(VoiceImportSource::mail);
    EXPECT_FALSE(controls->userPicker());
    controls->chooseSegment(VoiceImportSource::slack);
    EXPECT_FALSE(controls->userPicker());
    EXPECT_FALSE(w.view->importChoice().pendingExport);
    controls->chooseSegment(VoiceImportSource::paste);
    EXPECT_EQ(controls->pasteBox()->text(), "my words");
    EXPECT_TRUE(controls->pasteImportButton()->isEnabled());
    // Only the user query reached the coordinator: switching segments and typing into the paste
    // box make no calls.
    EXPECT_EQ(w.voice->calls, QStringList{QStringLiteral("slackUsers /exports/team.zip")});
}

TEST(VoiceImportColumn, PickingAUserImportsTheirIdAndTheSenderPickerItsAddress) {
    Window w(VoiceState::corpusNotReady(meta(3, 40)));
    w.voice->users = {{"U1", "Ana"}, {"U2", "Ben"}};
    w.voice->senders = {{"me@example.org", 12}, {"other@example.org", 1}};
    VoiceImportControls* controls = w.controls();

    // No segment is chosen before this click, and the click asks for a user picker, so this page
    // starts on the export source.
    controls->chooseButton()->click();
    w.panelCompletion(QStringLiteral("/exports/team"));
    // Index 1 is the second user. The call carries that user's id, U2, rather than the shown name.
    controls->userPicker()->setCurrentIndex(1);
    EXPECT_EQ(controls->userPicker()->currentText(), QStringLiteral("Ben"));
    ASSERT_TRUE(controls->importButton()->isEnabled());
    controls->importButton()->click();
    EXPECT_EQ(w.voice->calls.last(), QStringLiteral("importMessages slack-export /exports/team U2"));
    // The picker goes at once, before the import ends.
    EXPECT_FALSE(controls->userPicker());

    controls->chooseSegment(VoiceImportSource::mail);
    controls->chooseButton()->click();
    EXPECT_EQ(w.panels.back(), VoiceImportSource::mail);
    w.panelCompletion(QStringLiteral("/mail/Sent.mbox"));
    ASSERT_TRUE(controls->senderPicker());
    // Each sender line shows its message count, singular only for a count of 1.
    EXPECT_EQ(controls->senderPicker()->itemText(0), QStringLiteral("me@example.org (12 messages)"));
    EXPECT_EQ(controls->senderPicker()->itemText(1), QStringLiteral("other@example.org (1 message)"));
    EXPECT_EQ(controls->senderPicker()->width(), 380);
    controls->senderPicker()->setCurrentIndex(0);
    controls->importButton()->click();
    // The mailbox import names the chosen sender's address, and the picker goes at once, as the
    // user picker did.
    EXPECT_EQ(w.voice->calls.last(), QStringLiteral("importMessages mbox /mail/Sent.mbox me@example.org"));
    EXPECT_FALSE(controls->senderPicker());
}

// For each kind of source, a query that throws and a query that finds no one both show the same
// warning, and no picker appears.
TEST(VoiceImportColumn, AnExportOrMailboxNamingNobodyShowsItsWarning) {
    struct Case {
        VoiceImportSource source;
        bool throws;
        QString warning;
    };
    for (const Case& c : {Case{VoiceImportSource::slack, false, AppStrings::Voice::noUsersFound},
                          Case{VoiceImportSource::slack, true, AppStrings::Voice::noUsersFound},
                          Case{VoiceImportSource::mail, false, AppStrings::Voice::noSendersFound},
                          Case{VoiceImportSource::mail, true, AppStrings::Voice::noSendersFound}}) {
        Window w(VoiceState::corpusNotReady(std::nullopt));
        w.voice->queriesThrow = c.throws;
        VoiceImportControls* controls = w.controls();
        controls->chooseSegment(c.source);
        controls->chooseButton()->click();
        w.panelCompletion(QStringLiteral("/bad"));
        EXPECT_TRUE(controls->guidanceTexts().contains(c.warning));
        EXPECT_FALSE(controls->userPicker());
        EXPECT_FALSE(controls->senderPicker());
        // Choosing another file clears the warning first.
        w.voice->queriesThrow = false;
        w.voice->users = {{"U1", "Ana"}};
        w.voice->senders = {{"me@example.org", 2}};
        // Clicking choose again stays on the same source. The warning is cleared, and a picker
        // built from the new answers shows.
        controls->chooseButton()->click();
        w.panelCompletion(QStringLiteral("/good"));
        EXPECT_FALSE(controls->guidanceTexts().contains(c.warning));
        EXPECT_TRUE(controls->userPicker() || controls->senderPicker());
    }
}

// A text or JSONL file needs no picker, so its import starts as soon as the file is chosen, with
// "-" in the person's place.
TEST(VoiceImportColumn, FilesOfTextAndJsonLinesImportAtOnce) {
    Window w(VoiceState::corpusNotReady(std::nullopt));
    VoiceImportControls* controls = w.controls();
    controls->chooseSegment(VoiceImportSource::textFile);
    EXPECT_EQ(controls->chooseButton()->text(), AppStrings::Voice::chooseFile);
    controls->chooseButton()->click();
    w.panelCompletion(QStringLiteral("/notes/mine.txt"));
    EXPECT_EQ(w.voice->calls.last(), QStringLiteral("importMessages text /notes/mine.txt -"));

    controls->chooseSegment(VoiceImportSource::jsonl);
    // Only the choose button: no steps, no note (the closing note needs a corpus).
    EXPECT_TRUE(controls->guidanceTexts().isEmpty());
    controls->chooseButton()->click();
    w.panelCompletion(QStringLiteral("/notes/mine.jsonl"));
    EXPECT_EQ(w.voice->calls.last(), QStringLiteral("importMessages jsonl /notes/mine.jsonl -"));
    // Both file panels were asked for with their own source, in the order they were chosen.
    EXPECT_EQ(w.panels, (std::vector<VoiceImportSource>{VoiceImportSource::textFile, VoiceImportSource::jsonl}));
}

// Whitespace and newlines alone keep the paste import off, and clicking it then records nothing.
// Once real text is present, the text is sent exactly as typed.
TEST(VoiceImportColumn, PastedTextImportsAsTypedAndBlanksCannot) {
    Window w(VoiceState::corpusNotReady(std::nullopt));
    VoiceImportControls* controls = w.controls();
    controls->chooseSegment(VoiceImportSource::paste);
    ParvelleButton* import = controls->pasteImportButton();
    EXPECT_FALSE(import->isEnabled());
    QTest::keyClicks(controls->pasteBox()->editor(), QStringLiteral(" \t"));
    QTest::keyClick(controls->pasteBox()->editor(), Qt::Key_Return);
    EXPECT_FALSE(import->isEnabled());
    import->click();
    EXPECT_TRUE(w.voice->calls.isEmpty());
    QTest::keyClicks(controls->pasteBox()->editor(), QStringLiteral("x "));
    ASSERT_TRUE(import->isEnabled());
    import->click();
    // Return added a newline, so the call holds space, tab, newline and then "x ". Afterwards the
    // box empties, the button turns off and the note shows the same 60 messages and 2000 words as
    // the counter.
    EXPECT_EQ(w.voice->calls, QStringList{QStringLiteral("importPasted  \t\nx ")});
    EXPECT_EQ(controls->pasteBox()->text(), "");
    EXPECT_FALSE(import->isEnabled());
    EXPECT_TRUE(controls->guidanceTexts().contains(AppStrings::Voice::pasteNote(60, 2000)));
}

TEST(VoiceImportColumn, CounterAndClosingNoteFollowTheSummary) {
    // With no summary, the counter shows the empty text and the closing note stays hidden.
    Window w(VoiceState::corpusNotReady(std::nullopt));
    VoiceImportControls* controls = w.controls();
    EXPECT_EQ(controls->counter()->text(), AppStrings::Voice::corpusEmpty);
    EXPECT_FALSE(controls->closingNote()->isVisibleTo(controls));
    // A new summary in the same state keeps the page and its choice.
    controls->chooseSegment(VoiceImportSource::textFile);
    // A new summary in the same case keeps the controls object and the view's remembered source.
    // It turns on the closing note and rewrites the counter; note that "1 messages" keeps the
    // plural.
    w.voice->setState(VoiceState::corpusNotReady(meta(1, 12345)));
    EXPECT_EQ(w.controls(), controls);
    EXPECT_EQ(w.view->importChoice().source, VoiceImportSource::textFile);
    EXPECT_EQ(controls->counter()->text(), QStringLiteral("1 messages, 12345 words; ready at 60 messages or 2000 words"));
    EXPECT_TRUE(controls->closingNote()->isVisibleTo(controls));
    // The picker shows the remembered source when the page is made again.
    w.voice->setState(VoiceState::importing(0));
    w.voice->setState(VoiceState::corpusNotReady(meta(1, 12345)));
    EXPECT_EQ(w.controls()->sourcePicker()->currentIndex(), static_cast<int>(VoiceImportSource::textFile));
}

// Sets out the source picker's titles in order and the guidance for each source. The export source
// has four numbered steps and an admin note, the mailbox three steps and a sender note, and the
// text file one note. Paste has no choose button and a paste box 176 high.
TEST(VoiceImportColumn, GuidanceOfEachSource) {
    Window w(VoiceState::corpusNotReady(std::nullopt));
    VoiceImportControls* controls = w.controls();
    EXPECT_EQ(controls->sourcePicker()->titles(),
              (QStringList{QStringLiteral("Slack export"), QStringLiteral("Sent mail"), QStringLiteral("Text file"),
                           QStringLiteral("Paste"), QStringLiteral("JSONL")}));
    EXPECT_EQ(controls->sourcePicker()->width(), 520);
    EXPECT_EQ(controls->guidanceTexts(),
              (QStringList{QStringLiteral("1."), AppStrings::Voice::slackStepOpen, QStringLiteral("2."),
                           AppStrings::Voice::slackStepRange, QStringLiteral("3."), AppStrings::Voice::slackStepWait,
                           QStringLiteral("4."), AppStrings::Voice::slackStepChoose, AppStrings::Voice::slackAdminNote}));
    EXPECT_EQ(controls->chooseButton()->text(), AppStrings::Voice::chooseSlack);
    controls->chooseSegment(VoiceImportSource::mail);
    EXPECT_EQ(controls->guidanceTexts(),
              (QStringList{QStringLiteral("1."), AppStrings::Voice::mailStepSelect, QStringLiteral("2."),
                           AppStrings::Voice::mailStepExport, QStringLiteral("3."), AppStrings::Voice::mailStepChoose,
                           AppStrings::Voice::pickSenderNote}));
    EXPECT_EQ(controls->chooseButton()->text(), AppStrings::Voice::chooseMailbox);
    controls->chooseSegment(VoiceImportSource::textFile);
    EXPECT_EQ(controls->guidanceTexts(), QStringList{AppStrings::Voice::textFileNote});
    controls->chooseSegment(VoiceImportSource::paste);
    EXPECT_FALSE(controls->chooseButton());
    EXPECT_EQ(controls->pasteBox()->height(), 176);
}

// A draft of 80 repeated sentences on a window 460 high must bring up the vertical scroll bar. The
// column keeps the same width and margin while the bar shows.
TEST(VoiceView, TallPagesScrollAndTheColumnKeepsItsWidth) {
    Window w(VoiceState::result(sampleResult(false)));
    w.voice->rewritten = QStringLiteral("A long draft. ").repeated(80);
    w.voice->setState(VoiceState::result(sampleResult(true)));
    w.view->resize(VoiceView::windowWidth, 460);
    w.view->show();
    // Layout and the scroll range settle through the event loop, so the test waits until the range
    // is above zero before checking.
    ParvelleTest::waitUntil([&] { return w.view->scrollArea()->verticalScrollBar()->maximum() > 0; });
    EXPECT_TRUE(w.view->scrollArea()->verticalScrollBar()->isVisible());
    EXPECT_GT(w.view->scrollArea()->verticalScrollBar()->maximum(), 0);
    expectSizeRules(*w.view, "scrolling");
}

// Renders every listed state, and every import source, in both schemes. For each state page it
// checks that a pixel 4 points in from the bottom-left corner matches the scheme's paper colour,
// so the background fills the grown window.
TEST(VoiceView, RendersOfEveryPageInLightAndDark) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& palette = Palette::of(scheme);
        for (const Named& named : everyState()) {
            Window w;
            w.voice->rewritten = QStringLiteral("Hi Anna, the review is now on Friday at 3 pm. Please bring the $40 receipt.");
            // Four blocks and these texts give the rewriting, result and draft pages real content
            // to draw.
            w.voice->blocks = 4;
            w.voice->draftText = QStringLiteral("Hi Anna, the review is now on Friday at 3 pm.");
            // The state comes after the texts, so that its page reads them.
            w.voice->setState(named.state);
            QImage image = render(*w.view, named.name, scheme);
            EXPECT_TRUE(ParvelleTest::near(image.pixelColor(4, image.height() - 4), palette.paper)) << named.name.toStdString();
        }
        // The import column for each source, and its pickers and warnings.
        for (VoiceImportSource source : allVoiceImportSources) {
            Window w(VoiceState::corpusNotReady(meta(24, 910)));
            w.voice->users = {{"U1", "Ana Ortiz"}, {"U2", "Ben Ng"}};
            w.voice->senders = {{"me@example.org", 212}, {"list@example.org", 3}};
            w.controls()->chooseSegment(source);
            if (source == VoiceImportSource::paste) {
                PasteTextEditor* editor = w.controls()->pasteBox()->editor();
                QTest::keyClicks(editor, QStringLiteral("First message."));
                QTest::keyClick(editor, Qt::Key_Return);
                QTest::keyClick(editor, Qt::Key_Return);
                QTest::keyClicks(editor, QStringLiteral("Second one."));
            }
            render(*w.view, QStringLiteral("import-") + VoiceImportSources::title(source).toLower().replace(' ', '-'),
                   scheme);
            // Only for sources where foldersSelectable holds, two more renders are made: one after
            // a choice that returns people (the picker), and one after a choice that returns
            // nobody (the warning).
            if (VoiceImportSources::foldersSelectable(source)) {
                w.controls()->chooseButton()->click();
                w.panelCompletion(QStringLiteral("/exports/x"));
                render(*w.view, QStringLiteral("import-picker-") + VoiceImportSources::title(source).toLower().replace(' ', '-'),
                       scheme);
                w.voice->users.clear();
                w.voice->senders.clear();
                w.controls()->chooseButton()->click();
                w.panelCompletion(QStringLiteral("/exports/y"));
                render(*w.view, QStringLiteral("import-warning-") + VoiceImportSources::title(source).toLower().replace(' ', '-'),
                       scheme);
            }
        }
    }
}
