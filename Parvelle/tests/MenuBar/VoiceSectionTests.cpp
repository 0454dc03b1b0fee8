// The popover's voice rows on a real coordinator (fake model server,
// temporary voice folder): which pieces show in each state, the progress and
// summary lines, the buttons' actions, and renders of each state in light and
// dark under $PARVELLE_RENDER_DIR (default: a folder in the temp directory).
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/MenuBar/VoiceSection.h"
#include "Voice/VoiceFixture.h"

using namespace Parvelle;
using namespace ParvelleTest;
using FakeOllama::Answer;
namespace V = AppStrings::Voice;

namespace {

// The default draft. withResult replies with this same text, so the best text equals the draft,
// and the copy test can compare the pasteboard with it directly.
const std::string kDraft = "We will meet Anna on Friday to go over the budget for the spring launch.";

// Uses $PARVELLE_RENDER_DIR when it is set and not empty, otherwise a fixed folder under the temp
// directory. mkpath runs on every call and creates any missing parents, so image.save in render
// always has a folder to write into.
QString renderDir() {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/parvelle-voice-renders");
    QDir().mkpath(dir);
    return dir;
}

// Each test builds its own coordinator in voice. Tasks that a test starts but does not await stay
// alive in running. A worker hook can park a job on barrier until TearDown opens it.
class VoiceSectionTest : public VoiceFixture {
protected:
    // Every VoiceSection a test builds holds a reference to this coordinator, so it must outlive
    // those sections; TearDown drops it only after the test body has ended.
    std::unique_ptr<VoiceCoordinator> voice;
    Barrier barrier;
    // A test that needs a task's outcome moves the last entry into runTask and pops it; any other
    // entry stays here until the fixture goes away.
    std::vector<QCoro::Task<>> running;

    // The barrier opens before the coordinator is dropped. A job held in arrive (BusyStatesRender
    // parks the import there) is released while its coordinator still exists.
    void TearDown() override {
        barrier.open();
        voice.reset();
    }

    // Serves the model and stores a corpus of 60 messages before building the coordinator, so the
    // first refresh must land in ready.
    void ready() {
        serveModel();
        storeCorpus(60);
        voice = makeCoordinator();
        runTask(voice->refresh());
        ASSERT_EQ(voice->state(), VoiceState::ready());
    }
    // Sets a standing streamed reply of reply for every chat request, then awaits a whole rewrite
    // of kDraft until it reaches the result state. The reply decides the check: kDraft itself
    // passes, while the unrelated sentence in AFailedCheckIsSummedUpInAmber fails.
    void withResult(const std::string& reply) {
        ready();
        server.setStanding("POST", "/api/chat", streamedReply(reply));
        voice->setDraft(QString::fromStdString(kDraft));
        runTask(voice->rewrite());
        ASSERT_TRUE(voice->state().is(VoiceState::Case::result));
    }
    // A rewrite held while its reply streams.
    void rewritingNow(const std::string& draft = kDraft) {
        ready();
        // The first piece comes at once, so the partial text fills. The second is held back long
        // enough that the rewrite is still streaming while the test looks.
        Answer slow = Answer::lines({chatLine("We will meet ")});
        slow.pieces.push_back({600000, chatLine("never")});
        server.setStanding("POST", "/api/chat", slow);
        voice->setDraft(QString::fromStdString(draft));
        // The task goes into running rather than being awaited, because awaiting it would wait for
        // the held piece.
        running.push_back(voice->rewrite());
        // Waiting for a non-empty partial, and not just for the rewriting state, makes sure the
        // first piece has been read.
        ASSERT_TRUE(waitUntil([&] {
            const auto* r = voice->state().asRewriting();
            return r && !r->partial.empty();
        }, 5000));
    }

    // The section inside a popover, drawn in a scheme.
    QImage render(VoiceSection* section, const QString& name, ColorScheme scheme) {
        // The popover lives on the stack, while the section is handed in from renderBoth.
        PopoverView popover;
        popover.setVoiceSection(section);
        // Design render mode and the scheme are set before ensurePolished, so the grabbed image is
        // drawn with the chosen scheme's palette.
        popover.setDesignRender(true);
        Theme::setScheme(&popover, scheme);
        popover.ensurePolished();
        // Sizes the popover to its content before the grab. The width must still come out as
        // PopoverView::fixedWidth, as renderBoth checks.
        popover.fitToContent();
        QImage image = popover.grab().toImage();
        image.save(renderDir() + QStringLiteral("/voice-") + name +
                   (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        // Detaches the section before the stack popover is destroyed at the end of the function.
        popover.setVoiceSection(nullptr);
        return image;
    }
    // Builds a fresh section for each scheme, so a prepare step such as a click runs once for each
    // image: "copied" renders a section that was just clicked.
    void renderBoth(const QString& name, const std::function<void(VoiceSection&)>& prepare = {}) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto* section = new VoiceSection(*voice);
            if (prepare) prepare(*section);
            const QImage image = render(section, name, scheme);
            EXPECT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), PopoverView::fixedWidth);
        }
    }
};

// The pieces shown when nothing is in progress and nothing is reported: the two rows alone.
const QStringList kIdle = {QStringLiteral("voiceRow"), QStringLiteral("clipboardRow")};

}  // namespace

TEST_F(VoiceSectionTest, ReadyShowsTheTwoRowsAndTheyAct) {
    ready();
    VoiceSection section(*voice);
    EXPECT_EQ(section.visiblePieces(), kIdle);
    EXPECT_EQ(section.voiceRow()->accessibleName(), V::menuRowAccessibility);
    EXPECT_EQ(section.clipboardRow()->accessibleName(), V::clipboardRowAccessibility);
    QSignalSpy open(&section, &VoiceSection::openVoiceRequested);
    QSignalSpy clipboard(&section, &VoiceSection::rewriteClipboardRequested);
    // Gives the section a width of 376 and its hinted height, then shows it, so the rows are laid
    // out before the clicks below land on them.
    section.resize(376, section.sizeHint().height());
    section.show();
    // A click anywhere on the row, also between title and chevron.
    QTest::mouseClick(section.voiceRow(), Qt::LeftButton, {}, QPoint(section.voiceRow()->width() - 40, 10));
    // The spies count one signal per row, which shows each click reaches only its own row's
    // signal.
    QTest::mouseClick(section.clipboardRow(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(clipboard.count(), 1);
    renderBoth(QStringLiteral("ready"));
}

TEST_F(VoiceSectionTest, SetupStatesShowOnlyTheRows) {
    // With the model not served, the coordinator is still checking before the first refresh. That
    // is the state the "checking" renders capture.
    serveModel(false);
    voice = makeCoordinator();
    renderBoth(QStringLiteral("checking"));
    VoiceSection section(*voice);
    EXPECT_EQ(section.visiblePieces(), kIdle);
    // Refresh then finds no model, and the section still shows only the two rows.
    runTask(voice->refresh());
    EXPECT_EQ(voice->state(), VoiceState::modelMissing());
    EXPECT_EQ(section.visiblePieces(), kIdle);
    // Another error than the rewrite's shows no card.
    runTask(voice->importMessages(root.filePath(QStringLiteral("missing.txt")), VoiceEngine::VoiceImportFormat::text));
    ASSERT_TRUE(voice->state().is(VoiceState::Case::failed));
    EXPECT_FALSE(voice->state().isFailed(VoiceError::rewrite));
    EXPECT_EQ(section.visiblePieces(), kIdle);
    renderBoth(QStringLiteral("failed-import"));
}

TEST_F(VoiceSectionTest, RewritingShowsTheProgressCardInPlaceOfTheClipboardRow) {
    withResult(kDraft);  // a last rewrite exists
    VoiceSection section(*voice);
    // The section reads time from this clock. Moving now by settleTime lets the test cross the
    // settle window without sleeping.
    auto now = std::chrono::steady_clock::now();
    section.setClock([&] { return now; });
    // withResult left a last rewrite, so its card shows under the two rows.
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "lastRewrite"}));

    // The same held reply as in rewritingNow, set here because the coordinator is already past
    // ready.
    Answer slow = Answer::lines({chatLine("We will meet ")});
    slow.pieces.push_back({600000, chatLine("never")});
    server.setStanding("POST", "/api/chat", slow);
    running.push_back(voice->rewrite());
    ASSERT_TRUE(waitUntil([&] { return voice->isRewriting(); }, 5000));
    // While it is rewriting, the progress card replaces both the clipboard row and the last
    // rewrite's card.
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "rewriteProgress"}));
    EXPECT_EQ(section.progressLine()->text(), QStringLiteral("Writing attempt 1 of 3, seed 20260901"));
    renderBoth(QStringLiteral("rewriting"));

    // Cancel took the clipboard row's place under the pointer: a press in the
    // first half second was meant for the row and cancels nothing.
    section.resize(376, section.sizeHint().height());
    section.show();
    // Clicked at the same clock time as the card appeared, so the press is ignored. processEvents
    // lets anything it queued run before the check.
    QTest::mouseClick(section.cancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(voice->isRewriting());
    // Exactly settleTime after the card appeared, so the next press counts.
    now += VoiceSection::settleTime;
    // Cancel ends in ready, and the earlier rewrite's card is back.
    QTest::mouseClick(section.cancelButton(), Qt::LeftButton);
    // Awaiting the cancelled task lets the cancel finish, so the state is back in ready before the
    // pieces are compared.
    runTask(std::move(running.back()));
    running.pop_back();
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "lastRewrite"}));

    // The clipboard row now stands where Cancel stood: a late click on Cancel
    // starts no new rewrite; one after the half second does.
    QSignalSpy clipboard(&section, &VoiceSection::rewriteClipboardRequested);
    // The clipboard row reappeared at the current now. One millisecond short of settleTime the
    // click is dropped, and at exactly settleTime it is accepted, so the boundary itself counts.
    now += VoiceSection::settleTime - std::chrono::milliseconds(1);
    QTest::mouseClick(section.clipboardRow(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clipboard.count(), 0);
    now += std::chrono::milliseconds(1);
    QTest::mouseClick(section.clipboardRow(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clipboard.count(), 1);
}

// On screen, the popover takes the section's height as the pieces come and
// go: a rewrite's progress card is shorter than the clipboard row and the last
// rewrite's card it replaces, and no gap is left under it.
TEST_F(VoiceSectionTest, ThePopoverFitsTheSectionAsItsPiecesChange) {
    withResult(kDraft);
    PopoverView popover;
    auto* section = new VoiceSection(*voice);
    popover.setVoiceSection(section);
    popover.show();
    // Events are processed first so that pending layout changes land, then the height is compared
    // with the popover's height for its fixed width.
    const auto fits = [&] {
        QCoreApplication::processEvents();
        return popover.height() == popover.heightForWidth(PopoverView::fixedWidth);
    };
    ASSERT_TRUE(waitUntil(fits, 5000));
    // The baseline height, with the clipboard row and the last rewrite's card on show.
    const int withCard = popover.height();

    Answer slow = Answer::lines({chatLine("We will meet ")});
    slow.pieces.push_back({600000, chatLine("never")});
    server.setStanding("POST", "/api/chat", slow);
    running.push_back(voice->rewrite());
    ASSERT_TRUE(waitUntil([&] { return voice->isRewriting(); }, 5000));
    // The popover and the section in it shrink to the pieces on show.
    EXPECT_TRUE(waitUntil([&] {
        // The section must also not be taller than its own hint; a taller section would leave an
        // empty band under the progress card.
        return fits() && popover.height() < withCard && section->height() <= section->sizeHint().height();
    }, 5000)) << popover.height() << " of " << popover.heightForWidth(PopoverView::fixedWidth) << ", before "
              << withCard << "; section " << section->height() << " of " << section->sizeHint().height();

    // Cancels on the coordinator directly, so the section's settle window plays no part here.
    voice->cancelRewrite();
    runTask(std::move(running.back()));
    running.pop_back();
    // After the cancel the same pieces are back, so the popover must return to exactly its earlier
    // height.
    EXPECT_TRUE(waitUntil([&] { return fits() && popover.height() == withCard; }, 5000));
    popover.setVoiceSection(nullptr);
}

TEST_F(VoiceSectionTest, TheBlockPassLineCountsTheDraftsBlocks) {
    // A heading, a paragraph and two list items, which blocksInRun counts as 4 blocks.
    const std::string structured =
        "# Launch plan\n\nThe team ships the new build on Monday after the final review with Anna.\n\n"
        "- Update the release notes for every customer\n- Tell support about the change in pricing";
    ready();
    VoiceSection section(*voice);
    // Whole rewrites that lose the structure, then a block pass held on its first block.
    const std::string flat = "The team ships on Monday after a review with Anna and updates the notes and support.";
    // Three flat replies are queued, one for each whole attempt (the progress line counts three).
    // They lose the heading and the list, so the coordinator moves on to the block pass.
    for (int i = 0; i < 3; ++i) server.enqueue("POST", "/api/chat", streamedReply(flat));
    Answer slow = Answer::lines({chatLine("The team ")});
    slow.pieces.push_back({600000, chatLine("never")});
    // The standing slow reply serves every chat request after the queued ones and holds the block
    // pass on its first block.
    server.setStanding("POST", "/api/chat", slow);
    voice->setDraft(QString::fromStdString(structured));
    running.push_back(voice->rewrite());
    ASSERT_TRUE(waitUntil([&] {
        const auto* r = voice->state().asRewriting();
        return r && r->pass == RewritePass::blocks;
    }, 10000));
    EXPECT_EQ(voice->blocksInRun(), 4);
    const auto* r = voice->state().asRewriting();
    // The block line takes its numbers from the running state's seedsRun and the 4 blocks.
    EXPECT_EQ(section.progressLine()->text(), V::rewritingBlockLine(r->seedsRun, 4));
    EXPECT_GE(section.progressRing()->fraction(), 0.75);
    renderBoth(QStringLiteral("rewriting-blocks"));
}

TEST_F(VoiceSectionTest, AFailedRewriteShowsItsCardAndTryAgainRunsAgain) {
    ready();
    // A single queued 500 answers the first chat request, so the rewrite fails with the rewrite
    // error.
    server.enqueue("POST", "/api/chat", Answer::json(500, R"({"error":"boom"})"));
    voice->setDraft(QString::fromStdString(kDraft));
    runTask(voice->rewrite());
    ASSERT_EQ(voice->state(), VoiceState::failed(VoiceError::rewrite));
    VoiceSection section(*voice);
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "rewriteFailure"}));
    renderBoth(QStringLiteral("failed-rewrite"));
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    // The host runs it (and opens the window on a failure the card does not tell).
    QObject::connect(&section, &VoiceSection::tryAgainRequested, [&] { running.push_back(voice->tryAgain()); });
    QTest::mouseClick(section.tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voice->state().is(VoiceState::Case::result); }, 5000));
    // Trying again starts over at the first attempt, and the request it sends carries the seed
    // checked on the next line.
    EXPECT_EQ(voice->attempt(), 1);
    EXPECT_EQ(seedOf(server.requestsTo("/api/chat").back()), 20260904);
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "lastRewrite"}));
}

TEST_F(VoiceSectionTest, ClipboardEmptyNote) {
    withResult(kDraft);
    // The fake pasteboard holds no text here, so a clipboard rewrite ends in clipboardEmpty. The
    // earlier result's card still shows under the note.
    runTask(voice->rewriteClipboard());
    ASSERT_EQ(voice->state(), VoiceState::clipboardEmpty());
    VoiceSection section(*voice);
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "clipboardEmptyNote", "lastRewrite"}));
    renderBoth(QStringLiteral("clipboard-empty"));
}

TEST_F(VoiceSectionTest, CopyShowsCopiedUntilTheBestTextChanges) {
    withResult(kDraft);
    VoiceSection section(*voice);
    // A passing check is summed up with the length and structure flags both true, in the ink3
    // colour of the light palette.
    EXPECT_EQ(section.summaryLine()->text(), V::lastRewriteSummary(voice->lastRewrite()->best.check.factsKept,
                                                                   voice->lastRewrite()->best.check.factsTotal,
                                                                   true, true));
    EXPECT_EQ(section.summaryLine()->resolvedColor(), Palette::light().ink3);
    EXPECT_EQ(section.copyButton()->text(), V::copyLastRewrite);
    QTest::mouseClick(section.copyButton(), Qt::LeftButton);
    EXPECT_TRUE(section.didCopyRewrite());
    EXPECT_EQ(section.copyButton()->text(), V::copied);
    // The best text equals kDraft, because withResult replied with the draft itself.
    EXPECT_EQ(pasteboard.string(), QString::fromStdString(kDraft));
    renderBoth(QStringLiteral("copied"), [](VoiceSection& s) { s.copyButton()->click(); });

    // The same best text again keeps "Copied"; another text resets it.
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    // The same reply gives the same best text again, so the button keeps saying "Copied".
    runTask(voice->rewrite());
    EXPECT_EQ(section.copyButton()->text(), V::copied);
    const std::string other = "We will meet Anna on Friday about the spring launch budget, all of it.";
    server.setStanding("POST", "/api/chat", streamedReply(other));
    runTask(voice->rewrite());
    EXPECT_NE(voice->lastRewrite()->best.text, kDraft);
    EXPECT_FALSE(section.didCopyRewrite());
    EXPECT_EQ(section.copyButton()->text(), V::copyLastRewrite);
    // A refused copy keeps "Copy last rewrite" and says that nothing was copied.
    EXPECT_FALSE(section.copyFailedLine()->isVisibleTo(&section));
    // The fake pasteboard now refuses writes, so the click copies nothing and shows the failure
    // line.
    pasteboard.refuseWrites = true;
    QTest::mouseClick(section.copyButton(), Qt::LeftButton);
    EXPECT_EQ(section.copyButton()->text(), V::copyLastRewrite);
    EXPECT_TRUE(section.copyFailedLine()->isVisibleTo(&section));
    EXPECT_EQ(section.copyFailedLine()->text(), V::copyFailed);
    renderBoth(QStringLiteral("copy-failed"), [](VoiceSection& s) { s.copyButton()->click(); });
    pasteboard.refuseWrites = false;
    // Once writes are accepted again, a copy succeeds, shows "Copied" and hides the failure line.
    QTest::mouseClick(section.copyButton(), Qt::LeftButton);
    EXPECT_EQ(section.copyButton()->text(), V::copied);
    EXPECT_FALSE(section.copyFailedLine()->isVisibleTo(&section));
    // Open asks for the window.
    QSignalSpy open(&section, &VoiceSection::openVoiceRequested);
    QTest::mouseClick(section.openButton(), Qt::LeftButton);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(section.openButton()->accessibleName(), V::openRewriteAccessibility);
}

TEST_F(VoiceSectionTest, AFailedCheckIsSummedUpInAmber) {
    // A reply that shares nothing with the draft fails the check, which the ASSERT on the next
    // lines confirms before the colour is compared.
    withResult("Something else entirely, said in a new way today.");
    VoiceSection section(*voice);
    const auto& check = voice->lastRewrite()->best.check;
    ASSERT_FALSE(check.ok);
    EXPECT_EQ(section.summaryLine()->text(),
              V::lastRewriteSummary(check.factsKept, check.factsTotal, check.lengthOK, check.structureOK));
    EXPECT_EQ(section.summaryLine()->resolvedColor(), Palette::light().amberInk);
    renderBoth(QStringLiteral("result-missing"));
}

TEST_F(VoiceSectionTest, TheDownloadShowsItsBytes) {
    serveModel(false);
    voice = makeCoordinator();
    // The first piece reports 1200000000 of 8000000000 bytes. The success piece is held back, so
    // the state stays pulling.
    FakeOllama::Answer pull = Answer::lines({R"({"status":"pulling abc","completed":1200000000,"total":8000000000})"});
    pull.pieces.push_back({600000, R"({"status":"success"})"});
    server.enqueue("POST", "/api/pull", pull);
    VoiceSection section(*voice);
    running.push_back(voice->downloadModel());
    ASSERT_TRUE(waitUntil([&] { return voice->state() == VoiceState::pullingModel(1200000000, 8000000000); }, 5000));
    EXPECT_EQ(section.visiblePieces(), (QStringList{"voiceRow", "clipboardRow", "downloadProgress"}));
    // 1200000000 / 8000000000 = 0.15, the fraction the ring shows.
    EXPECT_DOUBLE_EQ(section.downloadRing()->fraction(), 0.15);
    EXPECT_TRUE(section.downloadLine()->text().endsWith(V::pullProgress(1200000000, 8000000000)));
    renderBoth(QStringLiteral("downloading"));
}

TEST_F(VoiceSectionTest, BusyStatesRender) {
    ready();
    // Every job the coordinator hands to its worker arrives at the barrier and waits there until
    // TearDown opens it, so the import stays in progress.
    workerHook = [this](VoiceCoordinator::Job) { barrier.arrive(); };
    running.push_back(voice->importMessages(textFileOf(70), VoiceEngine::VoiceImportFormat::text));
    ASSERT_TRUE(barrier.waitForArrival());
    VoiceSection section(*voice);
    // An import in progress adds no piece to the section.
    EXPECT_EQ(section.visiblePieces(), kIdle);
    renderBoth(QStringLiteral("importing"));
}
