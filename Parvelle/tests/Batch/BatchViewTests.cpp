// The "Clean files" window drawn offscreen in light and dark (empty, eight
// rows in every state, the report page of a .docx with findings in several
// parts), with the width rule checked on every render: nothing is wider than
// the window, text inside the pages stays within 580 points and no wrapped
// text is cut off. Renders are saved under $PARVELLE_RENDER_DIR (default: a
// folder in the temp directory) for a look by eye.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "BatchTestSupport.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchRow.h"
#include "Parvelle/Batch/BatchRowList.h"
#include "Parvelle/Batch/BatchView.h"
#include "Parvelle/Batch/BatchWindowController.h"
#include "Parvelle/Batch/DocumentReportView.h"
#include "Parvelle/Batch/DocumentRouting.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Disclosure.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Platform/fake/FakeFileRevealer.h"
#include "QtTestSupport.h"

using namespace Parvelle;
namespace D = AppStrings::Documents;

namespace {

// Reads the folder from PARVELLE_RENDER_DIR and falls back to a fixed folder under the temp path
// when the variable is unset or empty. mkpath makes any missing parent folders and does nothing if
// the folder exists, so every call can run it before a save.
QString renderDir() {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/parvelle-batch-renders");
    QDir().mkpath(dir);
    return dir;
}

// Any scheme other than dark is named "light"; the name only goes into the saved file names, so a
// light and a dark render of one page never overwrite each other.
const char* schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

// The width rule: nothing drawn past the window's width, text in the pages
// within 580, and every wrapping text as tall as it needs.
void expectWidthRule(QWidget& root) {
    // Every check below measures against the window's token width rather than the widget's own
    // width. That way a view that grew past the token fails the first expectation and still gets
    // the per-child checks.
    const int width = static_cast<int>(Tokens::batchWidth);
    EXPECT_EQ(root.width(), width);
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // isVisibleTo is taken relative to the root, so it works on a view that was never shown.
        // Hidden children are skipped because their geometry can be left over from an earlier
        // layout and would fail the rule for nothing.
        if (!w->isVisibleTo(&root)) continue;
        // Each child's rectangle is put into the root's coordinates. QRect::right() is left +
        // width - 1, so a child that ends exactly at the window's edge has right() equal to width
        // - 1, and that is the upper bound used.
        const QRect r(w->mapTo(&root, QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), 0) << w->objectName().toStdString();
        EXPECT_LE(r.right(), width - 1) << w->objectName().toStdString() << " " << r.right();
        // qobject_cast yields null for any widget that is not a TextLabel. Only these labels get
        // the text-width cap and the wrap check; buttons, cards and dividers are held to the
        // window's edge only.
        if (auto* label = qobject_cast<TextLabel*>(w)) {
            // The label's whole width is capped, not just its right edge, so a label that starts
            // far left but spans past the text token still fails. The label's text is printed to
            // show which one broke the rule.
            EXPECT_LE(r.width(), static_cast<int>(Tokens::batchText)) << label->text().toStdString();
            if (label->wraps()) {
                // heightForWidth at the label's current width is the height its wrapped lines
                // need. A label laid out shorter than that draws its last lines cut off, which is
                // the case this rule catches.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            }
        }
    }
}

// ensurePolished applies the style and scheme before the grab, so colours are final even for a
// widget that was never shown. The RGB32 conversion drops alpha so pixel colours compare directly
// with palette colours. The result of save is not checked, so a render folder that cannot be
// written does not fail a test.
QImage render(QWidget& widget, const QString& name) {
    widget.ensurePolished();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Builds one finding on a single line: line is always 1 and the column is index + 1, so index 4
// becomes column 5. The flag is always the default, and the replacement stays empty unless an
// action such as replaced passes one.
Finding finding(std::int64_t index, std::uint32_t cp, const char* name, Kind kind, CleanAction action,
                std::optional<std::string> replacement = std::nullopt) {
    Finding f;
    f.index = index;
    f.line = 1;
    f.col = index + 1;
    f.cp = cp;
    f.name = name;
    f.kind = kind;
    f.flag = Flag::default_;
    f.action = action;
    f.replacement = std::move(replacement);
    return f;
}

// A Word report whose numbers several tests read back. Three of the five findings are removed, one
// is replaced and one is kept. Rows and headlines show this as "4 to remove · 1 to keep" and "4
// hidden characters", and the findings disclosure counts all 5.
std::shared_ptr<const DocumentReport> docxReport() {
    auto report = std::make_shared<DocumentReport>();
    report->kind = DocumentKind::docx;
    // 48213 bytes is shown on the report page as "48 KB", which is 48.2 thousand rounded to whole
    // kilobytes.
    report->byteCount = 48213;
    std::vector<Finding> findings = {
        finding(4, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, CleanAction::removed),
        finding(19, 0x00AD, "SOFT HYPHEN", Kind::invisible, CleanAction::removed),
        finding(40, 0x00A0, "NO-BREAK SPACE", Kind::space, CleanAction::replaced, " "),
        finding(77, 0x200D, "ZERO WIDTH JOINER", Kind::glue, CleanAction::keptLoadBearing),
        finding(90, 0x2060, "WORD JOINER", Kind::invisible, CleanAction::removed),
    };
    // The findings come from the list above. The two strings are the text before and after
    // cleaning that the result carries alongside them.
    report->result = CleanResult::fromOriginal("original", "cleaned", findings);
    // Only the body and the header have nonzero counts. The footer and comments parts are present
    // with empty counts, so the report page shows two part rows and no "Footer" label.
    report->parts = {{"word/document.xml", DocumentPartKind::body, {2, 1, 1, 0}},
                     {"word/header1.xml", DocumentPartKind::header, {1, 0, 0, 0}},
                     {"word/footer1.xml", DocumentPartKind::footer, {}},
                     {"word/comments.xml", DocumentPartKind::comments, {}}};
    // Word, sentence and paragraph counts for the habits section. The tests that use this report
    // do not check these numbers against any text.
    report->habits.words = 412;
    report->habits.sentences = 23;
    report->habits.paragraphs = 9;
    return report;
}

// Each call makes a fresh UUID, so two jobs with the same name are still distinct rows. The path
// is the name under a fixed documents folder, and only the file name part appears in rows. Pass
// std::nullopt as kind for an entry with no document kind, such as a folder.
DocumentJob job(const QString& name, DocumentFileState state, std::optional<DocumentKind> kind = DocumentKind::docx) {
    DocumentJob j;
    j.id = QUuid::createUuid();
    j.path = QStringLiteral("/home/sam/Documents/") + name;
    j.kind = kind;
    j.state = state;
    return j;
}

// Markdown files with nothing hidden, "note 0.md" and on, in the folder.
QList<QUrl> plainNotes(const QTemporaryDir& dir, int count) {
    // The names contain a space ("note 0.md", "note 1.md", ...) so paths with spaces go through
    // the queue. The content "plain" has no hidden characters, so every one of these rows ends
    // with the nothing-hidden detail.
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("note %1.md").arg(i));
        BatchTest::writeFile(path, "plain");
        urls << QUrl::fromLocalFile(path);
    }
    return urls;
}

// Eight rows, one or more in every state.
std::vector<DocumentJob> everyState() {
    // The order here is the contract for the indexed lists of chips, details and commands in the
    // eight-row test. Index 2 is the long-named report row, 5 is the cleaned row and 7 is the
    // folder. Reordering these pushes breaks those expectations.
    std::vector<DocumentJob> jobs;
    jobs.push_back(job("Quarterly plan.docx", DocumentFileState::queued));
    jobs.push_back(job("meeting-notes.md", DocumentFileState::reading, DocumentKind::markdown));
    // The name is far longer than a row, so the row has to shorten it in the middle and keep it on
    // one line instead of wrapping it.
    auto ready = job("Proposal with a very long name that needs shortening in the middle of it, final draft v7.docx",
                     DocumentFileState::reportReady);
    ready.report = docxReport();
    jobs.push_back(ready);
    auto quiet = job("readme.txt", DocumentFileState::reportReady, DocumentKind::text);
    // A report with no findings, so this row shows the nothing-hidden detail while its chip still
    // reads "Report ready".
    auto quietReport = std::make_shared<DocumentReport>();
    quietReport->kind = DocumentKind::text;
    quiet.report = quietReport;
    jobs.push_back(quiet);
    // The cleaning state shows the "Writing" chip and a "Stop" command. It carries the full report
    // so its chevron stays enabled.
    auto writing = job("Letter.docx", DocumentFileState::cleaning);
    writing.report = docxReport();
    jobs.push_back(writing);
    auto cleaned = job("Notes.md", DocumentFileState::cleaned, DocumentKind::markdown);
    cleaned.report = docxReport();
    // Only the file name of the output appears in the row, as "Wrote Notes (cleaned 2).md".
    cleaned.output = QStringLiteral("/home/sam/Documents/Notes (cleaned 2).md");
    jobs.push_back(cleaned);
    auto big = job("Scan.docx", DocumentFileState::refused);
    // 31457280 bytes is shown in decimal megabytes as "31.5 MB". The limit constant is shown as
    // 26.2 MB in the expected sentence.
    big.refusal = DocumentRefusal{DocumentRefusal::TooLarge{31457280, maxDocumentFileBytes}};
    jobs.push_back(big);
    // A folder has no document kind. Its row has no command and its menu offers only "Remove".
    auto folder = job("Photos", DocumentFileState::refused, std::nullopt);
    folder.refusal = DocumentRefusal{DocumentRefusal::IsFolder{}};
    jobs.push_back(folder);
    return jobs;
}

// queue is declared before view, so it is built first and destroyed last. The view is constructed
// from the queue and can rely on it for its whole life.
struct View {
    BatchCleaner queue;
    BatchView view;
    View(std::vector<DocumentJob> jobs, ColorScheme scheme, BatchViewOptions options = {})
        : queue(std::move(jobs)), view(queue, options) {
        // The scheme is set before the polish below, so the first polish already picks up the
        // chosen scheme's colours.
        Theme::setScheme(&view, scheme);
        // A design render keeps the size the view picks for itself, so every row shows in full.
        // Otherwise the view is fixed at the token width and 640 high, like a window.
        if (!options.designRender) view.resize(static_cast<int>(Tokens::batchWidth), 640);
        view.ensurePolished();
    }
};

}  // namespace

// Each pass builds a fresh view, so the light and dark runs share no state.
TEST(BatchView, EmptyWindowInLightAndDark) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        View v({}, scheme);
        const QImage image = render(v.view, QStringLiteral("batch-empty-") + schemeName(scheme));
        expectWidthRule(v.view);
        EXPECT_TRUE(v.view.header()->isHidden());
        EXPECT_TRUE(v.view.emptyState()->isVisibleTo(&v.view));
        EXPECT_FALSE(v.view.cleanAllButton()->isEnabled());
        EXPECT_TRUE(v.view.stopButton()->isHidden());
        EXPECT_TRUE(v.view.clearButton()->isHidden());
        EXPECT_TRUE(v.view.chooseButton()->isVisibleTo(&v.view));
        // The pixel at (4, 4) sits in the window's margin, so it must be the scheme's paper colour
        // and nothing painted over it.
        EXPECT_EQ(image.pixelColor(4, 4), Palette::of(scheme).paper);
        // Both "Choose files" in the empty state and the add button send the same request, so two
        // clicks give a count of two.
        QSignalSpy choose(&v.view, &BatchView::chooseFilesRequested);
        v.view.chooseButton()->click();
        v.view.addButton()->click();
        EXPECT_EQ(choose.count(), 2);
    }
}

// The design render lets the view grow to fit all eight rows. That is why the image must be taller
// than 8 × 50 pixels, about 50 per row at the least.
TEST(BatchView, EightRowsInEveryStateInLightAndDark) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        BatchViewOptions options;
        options.designRender = true;
        View v(everyState(), scheme, options);
        const QImage image = render(v.view, QStringLiteral("batch-rows-") + schemeName(scheme));
        expectWidthRule(v.view);
        const auto& rows = v.view.rows();
        ASSERT_EQ(rows.size(), 8u);
        const QStringList chips = {"Queued", "Reading", "Report ready", "Report ready",
                                   "Writing", "Cleaned", "Refused", "Refused"};
        const QStringList details = {
            D::rowQueued, D::rowReading, "4 to remove · 1 to keep · 0 found, not targeted", D::rowNothingHidden,
            D::rowWriting, "Wrote Notes (cleaned 2).md", "This file is 31.5 MB, and Parvelle reads up to 26.2 MB.",
            "This is a folder. Drop the documents inside it instead."};
        // The folder row has no command at all, which is written as the empty string. The cleaned
        // row offers "Clean again" instead of "Clean".
        const QStringList commands = {"Clean", "Stop", "Clean", "Clean", "Stop", "Clean again", "Clean", ""};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int n = static_cast<int>(i);
            EXPECT_EQ(rows[i]->chip()->text(), chips[n]);
            EXPECT_EQ(rows[i]->detailLabel()->text(), details[n]);
            // command() may be null, and a null command is compared as an empty QString. The
            // trailing n names the failing row.
            EXPECT_EQ(rows[i]->command() ? rows[i]->command()->text() : QString(), commands[n]) << n;
            // The chevron is enabled exactly when the job has a report, so queued, reading and
            // refused rows without a report cannot open a page.
            EXPECT_EQ(rows[i]->chevron()->isEnabled(), rows[i]->job().hasReport()) << n;
            const bool refused = rows[i]->job().state == DocumentFileState::refused;
            // Refused rows put their detail sentence in clay, and every other state uses the
            // secondary ink colour.
            EXPECT_EQ(rows[i]->detailLabel()->resolvedColor(),
                      refused ? Palette::of(scheme).clay : Palette::of(scheme).ink2);
        }
        // Index 5 is the cleaned row, whose chip label uses primaryInk unlike the other chips.
        EXPECT_EQ(rows[5]->chip()->findChild<TextLabel*>()->resolvedColor(), Palette::of(scheme).primaryInk);
        // The long name stays on one line, shortened in the middle.
        EXPECT_FALSE(rows[2]->nameLabel()->wraps());
        EXPECT_EQ(rows[2]->accessibleName(), rows[2]->job().name() + ", Report ready");
        // The folder: "Remove" only; a row with a report: "Report" too.
        EXPECT_EQ(rows[7]->menuItems(), QStringList{D::remove});
        EXPECT_EQ(rows[2]->menuItems(), (QStringList{D::openReport, D::remove}));
        // The header: tiles previewing, the progress line while a request runs.
        EXPECT_TRUE(v.view.header()->isVisibleTo(&v.view));
        // Exactly one job in everyState is in the reading state, so the header counts it as 1 of
        // 1.
        EXPECT_EQ(v.view.headerLine()->text(), "Reading 1 of 1...");
        EXPECT_TRUE(v.view.stopButton()->isVisibleTo(&v.view));
        EXPECT_TRUE(v.view.clearButton()->isHidden());
        EXPECT_TRUE(v.view.cleanAllButton()->isEnabled());
        EXPECT_GT(image.height(), 8 * 50);
    }
}

// The list shows the app's scroll handle only when its rows outgrow the
// window, over the rows' trailing margin: the rows keep the list's width.
TEST(BatchView, TheListShowsTheHandleOnlyWhenItsRowsScroll) {
    // Two lengths in each scheme: two rows fit inside the minimum height, while all eight need
    // more and must scroll.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool many : {false, true}) {
            std::vector<DocumentJob> jobs = everyState();
            if (!many) jobs.resize(2);
            View v(std::move(jobs), scheme);
            // The minimum window height leaves the least room, so the eight-row case is sure to
            // overflow it.
            v.view.resize(static_cast<int>(Tokens::batchWidth), static_cast<int>(Tokens::batchMinHeight));
            v.view.show();
            // Showing the view queues its layout; one pass of the event loop settles geometry and
            // the scroll bar's visibility before they are read.
            QCoreApplication::processEvents();
            auto* scroll = v.view.findChild<QScrollArea*>(QStringLiteral("rowsScroll"));
            ASSERT_NE(scroll, nullptr);
            auto* bar = qobject_cast<ScrollBar*>(scroll->verticalScrollBar());
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->isVisible(), many) << schemeName(scheme);
            // The handle is drawn over the rows' trailing margin and takes no width, so the
            // content widget stays as wide as the scroll area in both cases.
            EXPECT_EQ(scroll->widget()->width(), scroll->width());
            render(v.view, QStringLiteral("batch-list-") + (many ? QStringLiteral("scrolling-") : QStringLiteral("short-")) +
                               schemeName(scheme));
            v.view.hide();
        }
    }
}

// a.md holds one zero-width space between "a" and "b", and b.md holds none. The first row gets a
// one-character report and the second gets the nothing-hidden detail.
TEST(BatchView, RowsFollowTheQueueAndTheirCommandsReachIt) {
    QTemporaryDir dir;
    BatchTest::writeFile(dir.filePath("a.md"), "a\u200Bb");
    BatchTest::writeFile(dir.filePath("b.md"), "plain");
    BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
    BatchView view(queue);
    view.resize(620, 640);
    queue.add({QUrl::fromLocalFile(dir.filePath("a.md")), QUrl::fromLocalFile(dir.filePath("b.md"))});
    ASSERT_EQ(view.rows().size(), 2u);
    // Rows exist as soon as add returns, while the worker is still on the first of two files.
    EXPECT_EQ(view.headerLine()->text(), "Reading 1 of 2...");
    queue.waitUntilIdle();
    EXPECT_EQ(view.headerLine()->text(), "2 files read · 0 cleaned copies written");
    EXPECT_TRUE(view.clearButton()->isVisibleTo(&view));
    EXPECT_EQ(view.rows()[1]->detailLabel()->text(), D::rowNothingHidden);

    // A tap on a row with a report opens its report; back returns to the list.
    QTest::mouseClick(view.rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_NE(view.reportPage(), nullptr);
    EXPECT_TRUE(view.listPage()->isHidden());
    // The one zero-width space in a.md gives the singular headline.
    EXPECT_EQ(DocumentReportView::headline(*queue.jobs()[0].report, false), "1 hidden character is in this document.");
    // "Clean" on the page keeps the page up through the clean.
    auto* clean = view.reportPage()->findChild<ParvelleButton*>(QStringLiteral("cleanButton"));
    ASSERT_NE(clean, nullptr);
    // A real clean: the copy is written next to a.md, and the page stays up and switches to the
    // written wording.
    clean->click();
    queue.waitUntilIdle();
    ASSERT_NE(view.reportPage(), nullptr);
    EXPECT_TRUE(view.reportPage()->shownTexts().contains("We removed 1 hidden character."));
    EXPECT_TRUE(view.reportPage()->shownTexts().contains(D::wroteCopy("a (cleaned).md")));
    auto* back = view.reportPage()->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    // Back removes the report page entirely, which is why reportPage() becomes null, not merely
    // hidden.
    back->click();
    EXPECT_EQ(view.reportPage(), nullptr);
    EXPECT_FALSE(view.listPage()->isHidden());

    // Row commands: remove through the row; "Clear the list" empties it.
    emit view.rows()[1]->removeRequested();
    EXPECT_EQ(queue.jobs().size(), 1u);
    EXPECT_EQ(view.rows().size(), 1u);
    view.clearButton()->click();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(view.emptyState()->isVisibleTo(&view));
    EXPECT_TRUE(view.header()->isHidden());
}

// Hundreds of files at once: the rows come a batch per turn of the event loop,
// and in the end there is one for every job, in the queue's order.
TEST(BatchView, ManyFilesGetTheirRowsOverAFewTurnsInQueueOrder) {
    // 60 files are enough that the view cannot build every row in the call that adds them.
    QTemporaryDir dir;
    const QList<QUrl> urls = plainNotes(dir, 60);
    BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
    BatchView view(queue);
    view.resize(620, 640);
    view.show();
    queue.add(urls);
    // Right after add some rows exist but not all 60; the rest arrive on later turns of the event
    // loop.
    EXPECT_GT(view.rows().size(), 0u);
    EXPECT_LT(view.rows().size(), 60u);
    queue.waitUntilIdle();
    // Up to 100 turns of up to 50 ms each gives the remaining rows about five seconds to arrive,
    // and the loop stops as soon as rows and jobs match in number.
    for (int turn = 0; turn < 100 && view.rows().size() < queue.jobs().size(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(view.rows().size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(view.rows()[i]->job().id, queue.jobs()[i].id);
        EXPECT_EQ(view.rows()[i]->detailLabel()->text(), D::rowNothingHidden);
        if (i > 0) {
            // Each row sits strictly below the one before it, so rows are laid out in queue order
            // with no overlap.
            EXPECT_GT(view.rows()[i]->y(), view.rows()[i - 1]->y());
        }
    }
}

// A row that changes is measured again; only the rows below it move, and only
// when its height changed.
TEST(BatchRowList, AChangedRowMovesOnlyTheRowsBelowIt) {
    // Three queued rows of equal height, so any later movement comes from the one row that
    // changed.
    std::vector<DocumentJob> jobs = {job("a.docx", DocumentFileState::queued), job("b.docx", DocumentFileState::queued),
                                     job("c.docx", DocumentFileState::queued)};
    BatchRowList list;
    list.resize(600, 400);
    std::vector<BatchRow*> rows;
    // The rows are made with new and given to the list. Later the test deletes the one that
    // setRows hands back.
    for (const DocumentJob& j : jobs) rows.push_back(new BatchRow(j));
    list.setRows(rows);
    list.show();
    QCoreApplication::processEvents();
    const auto tops = [&] {
        std::vector<int> out;
        for (BatchRow* row : rows) out.push_back(row->y());
        return out;
    };
    const std::vector<int> before = tops();
    EXPECT_EQ(before[0], 0);
    // QRect::bottom() is y + height - 1, so the list's preferred height is exactly the last row's
    // bottom edge plus one.
    EXPECT_EQ(list.heightForWidth(600), rows[2]->geometry().bottom() + 1);

    // Same height: nothing moves.
    DocumentJob reading = jobs[1];
    // Queued and reading rows are one line each, so this change leaves every row's height
    // unchanged.
    reading.state = DocumentFileState::reading;
    rows[1]->setJob(reading);
    QCoreApplication::processEvents();
    EXPECT_EQ(tops(), before);

    // A refusal long enough for two lines makes the first row taller.
    DocumentJob refused = jobs[0];
    refused.state = DocumentFileState::refused;
    // 400 characters with no spaces, followed by words, are too long for one line, so the refusal
    // detail wraps and the row grows.
    refused.refusal = DocumentRefusal{DocumentRefusal::Unreadable{std::string(400, 'x') + " and more words to wrap"}};
    const int oldHeight = rows[0]->height();
    rows[0]->setJob(refused);
    QCoreApplication::processEvents();
    const int grown = rows[0]->height() - oldHeight;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(rows[0]->y(), 0);
    // Both rows below move down by exactly the growth of the first row, while the first stays at
    // the top.
    EXPECT_EQ(rows[1]->y(), before[1] + grown);
    EXPECT_EQ(rows[2]->y(), before[2] + grown);
    EXPECT_EQ(list.heightForWidth(600), rows[2]->geometry().bottom() + 1);

    // Rows it no longer shows are handed back, hidden.
    const std::vector<BatchRow*> gone = list.setRows({rows[2], rows[0]});
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], rows[1]);
    EXPECT_TRUE(rows[1]->isHidden());
    EXPECT_EQ(rows[2]->y(), 0);
    EXPECT_EQ(list.dividers().size(), 1u);
    // The list hands back rows it drops, so the test deletes that one itself.
    delete rows[1];
}

TEST(BatchView, DropsGoToTheQueueAndBringTheWindowForward) {
    QTemporaryDir dir;
    BatchTest::writeFile(dir.filePath("a.md"), "a");
    QDir(dir.path()).mkdir("folder");
    BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
    BatchView view(queue);
    view.resize(620, 640);
    view.show();
    QSignalSpy present(&view, &BatchView::presentRequested);

    // One file and one folder: both become jobs, and the folder is refused with IsFolder.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.filePath("a.md")), QUrl::fromLocalFile(dir.filePath("folder"))});
    // The enter event alone must accept the drag and turn on the drop highlight before anything is
    // dropped.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.isDropTargeted());
    EXPECT_TRUE(view.dropHighlight()->isVisible());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(view.isDropTargeted());
    EXPECT_EQ(queue.jobs().size(), 2u);
    EXPECT_EQ(queue.jobs()[1].refusal, DocumentRefusal{DocumentRefusal::IsFolder{}});
    // A successful drop asks for the window to come forward exactly once.
    EXPECT_EQ(present.count(), 1);

    // Plain text is not taken; a drop on a report page leaves it up.
    QMimeData text;
    text.setText("hello");
    // Text alone carries no URLs, so the drag is not accepted.
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    queue.waitUntilIdle();
    view.setOpenReport(queue.jobs()[0].id);
    ASSERT_NE(view.reportPage(), nullptr);
    BatchTest::writeFile(dir.filePath("b.md"), "b");
    // Two URLs are dropped but the job count rises from 2 to 3. a.md is already in the queue, so
    // only b.md becomes a new job, and the open report page stays up.
    EXPECT_TRUE(view.dropUrls({QUrl::fromLocalFile(dir.filePath("b.md")), QUrl::fromLocalFile(dir.filePath("a.md"))}));
    EXPECT_EQ(queue.jobs().size(), 3u);
    EXPECT_NE(view.reportPage(), nullptr);
    // A URL that is not a local file is not taken, and dropUrls returns false.
    EXPECT_FALSE(view.dropUrls({QUrl("https://example.invalid/x.md")}));
    // A report page for a job that is gone shows the list.
    view.setOpenReport(QUuid::createUuid());
    EXPECT_EQ(view.reportPage(), nullptr);
    EXPECT_FALSE(view.listPage()->isHidden());
    // Waiting for idle lets the worker finish with the dropped files before the temporary folder
    // is removed.
    queue.waitUntilIdle();
}

TEST(BatchView, OnlyRefusedFilesAndNothingCleanable) {
    auto a = job("a", DocumentFileState::refused, std::nullopt);
    // The empty extension is for a file name with no extension, and the second refusal carries
    // ".pdf".
    a.refusal = DocumentRefusal{DocumentRefusal::UnsupportedFormat{""}};
    auto b = job("b.pdf", DocumentFileState::refused, std::nullopt);
    b.refusal = DocumentRefusal{DocumentRefusal::UnsupportedFormat{".pdf"}};
    View v({a, b}, ColorScheme::light);
    // Refused files are counted separately and are not counted as files read.
    EXPECT_EQ(v.view.headerLine()->text(), "0 files read · 0 cleaned copies written · 2 refused");
    EXPECT_FALSE(v.view.cleanAllButton()->isEnabled());
    EXPECT_TRUE(v.view.clearButton()->isVisibleTo(&v.view));
    // Every copy written: "Clean all" would write none again, so it is off.
    View cleaned({job("c.md", DocumentFileState::cleaned, DocumentKind::markdown)}, ColorScheme::light);
    EXPECT_FALSE(cleaned.view.cleanAllButton()->isEnabled());
    // A tap on a row without a report does nothing.
    QTest::mouseClick(v.view.rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(v.view.reportPage(), nullptr);
}

TEST(DocumentReportView, DocxWithFindingsInSeveralPartsInLightAndDark) {
    // Each report is drawn as still only read and as written, in both schemes, which gives four
    // renders.
    for (bool written : {false, true}) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto j = job("Quarterly report.docx", written ? DocumentFileState::cleaned : DocumentFileState::reportReady);
            j.report = docxReport();
            if (written) j.output = QStringLiteral("/home/sam/Documents/Quarterly report (cleaned).docx");
            BatchViewOptions options;
            options.designRender = true;
            // The openReport option opens the page as the view is built, so reportPage() is
            // already set right after construction.
            options.openReport = j.id;
            View v({j}, scheme, options);
            DocumentReportView* page = v.view.reportPage();
            ASSERT_NE(page, nullptr);
            page->findingsDisclosure()->setExpanded(true);
            // Opening the same job again keeps the same page, with its findings group still
            // expanded, as the checks on the earlier page pointer show.
            v.view.setOpenReport(j.id);
            const QImage image = render(v.view, QStringLiteral("batch-report-%1-%2")
                                                    .arg(written ? "written" : "read", schemeName(scheme)));
            expectWidthRule(v.view);
            const QStringList texts = page->shownTexts();
            EXPECT_TRUE(texts.contains("Word document · 48 KB"));
            EXPECT_TRUE(texts.contains(written ? "We removed 4 hidden characters." : "4 hidden characters are in this document."));
            // The section title is accepted in either case, as written or in capitals.
            EXPECT_TRUE(texts.contains("Where they are") || texts.contains("WHERE THEY ARE"));
            EXPECT_TRUE(texts.contains("Body text"));
            EXPECT_TRUE(texts.contains("Header"));
            EXPECT_FALSE(texts.contains("Footer"));  // no findings there
            EXPECT_TRUE(texts.contains("4 characters"));
            // The count in the title is all five findings, the kept joiner included, while the
            // headline counts only the four that are cleaned.
            EXPECT_EQ(page->findingsDisclosure()->title(), "See every character we found (5)");
            EXPECT_TRUE(page->findingsDisclosure()->isExpanded());
            EXPECT_FALSE(page->habitsDisclosure()->isExpanded());
            EXPECT_EQ(texts.contains(D::nothingWritten), !written);
            EXPECT_EQ(texts.contains("Show in Files"), written);
            EXPECT_EQ(texts.contains("Clean"), !written);
            // Only parts with findings get a row, so the empty footer and comments parts add none.
            EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("partRow")).size(), 2);
            EXPECT_EQ(image.width(), 620);
        }
    }
}

TEST(DocumentReportView, HeadlinesAndSectionsFollowTheReport) {
    // Builds a report around the text "t" with the given summary, changed flag and findings. Kind
    // and parts are left at their defaults.
    auto report = [](CleanSummary s, bool changed, std::vector<Finding> findings = {}) {
        auto r = std::make_shared<DocumentReport>();
        r->result = CleanResult("t", std::move(findings), s, changed);
        return r;
    };
    struct Case {
        CleanSummary summary;
        bool changed;
        const char* unwritten;
        const char* written;
    };
    // The first two summary counts make up the hidden total, giving "1" and "2". With a zero total
    // the changed flag alone decides between the "Advanced switches" headline and the
    // nothing-hiding headline. Nonzero third and fourth counts, as in {0, 0, 2, 1}, still read as
    // nothing hiding.
    const std::vector<Case> cases = {
        {{1, 0, 0, 0}, true, "1 hidden character is in this document.", "We removed 1 hidden character."},
        {{1, 1, 0, 0}, true, "2 hidden characters are in this document.", "We removed 2 hidden characters."},
        {{0, 0, 0, 0}, true, "Your Advanced switches would change this document.", "Your Advanced switches changed this text."},
        {{0, 0, 0, 0}, false, "Nothing is hiding in this document.", "Nothing was hiding in this text."},
        {{0, 0, 2, 1}, false, "Nothing is hiding in this document.", "Nothing was hiding in this text."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentReportView::headline(*report(c.summary, c.changed), false), c.unwritten);
        EXPECT_EQ(DocumentReportView::headline(*report(c.summary, c.changed), true), c.written);
    }

    // Formatting changed only: the findings group with its empty, adjusted state.
    auto j = job("a.md", DocumentFileState::cleaned, DocumentKind::markdown);
    // Changed with an empty summary means only formatting changed. The findings group still
    // appears with a count of 0, and the copy is not called identical.
    j.report = report({}, true);
    j.output = QStringLiteral("/x/a (cleaned).md");
    DocumentReportView adjusted(j);
    ASSERT_NE(adjusted.findingsDisclosure(), nullptr);
    EXPECT_EQ(adjusted.findingsDisclosure()->title(), "See every character we found (0)");
    EXPECT_FALSE(adjusted.shownTexts().contains(D::wroteIdenticalCopy));
    // Nothing changed: no findings group, and the copy is identical.
    j.report = report({}, false);
    DocumentReportView identical(j);
    EXPECT_EQ(identical.findingsDisclosure(), nullptr);
    EXPECT_TRUE(identical.shownTexts().contains(D::wroteIdenticalCopy));
    QSignalSpy reveal(&identical, &DocumentReportView::revealRequested);
    identical.findChild<ParvelleButton*>(QStringLiteral("showInFiles"))->click();
    ASSERT_EQ(reveal.count(), 1);
    // The reveal signal carries the full output path, not the folder.
    EXPECT_EQ(reveal.at(0).at(0).toString(), "/x/a (cleaned).md");

    // Refused after its report: the report, the refusal in clay, and "Clean" again.
    auto refused = job("b.docx", DocumentFileState::refused);
    // The report survives the refusal, so the page shows the report, the refusal sentence and
    // "Clean" for another try.
    refused.report = report({1, 0, 0, 0}, true, {finding(0, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, CleanAction::removed)});
    refused.refusal = DocumentRefusal{DocumentRefusal::CouldNotWrite{"Permission denied"}};
    DocumentReportView page(refused);
    const QStringList texts = page.shownTexts();
    // The refusal's message is wrapped into a full sentence ending in a period.
    EXPECT_TRUE(texts.contains("The cleaned copy could not be written: Permission denied."));
    EXPECT_TRUE(texts.contains(D::nothingWritten));
    EXPECT_TRUE(texts.contains("Clean"));
    // A report without a kind: no facts line, no "Clean".
    refused.kind.reset();
    DocumentReportView noKind(refused);
    EXPECT_EQ(noKind.findChild<TextLabel*>(QStringLiteral("reportFacts")), nullptr);
    EXPECT_FALSE(noKind.shownTexts().contains("Clean"));
    // No report: one sentence and nothing else.
    auto waiting = job("c.docx", DocumentFileState::reading);
    // A job still reading has no report, and its page shows only the queued sentence with no
    // habits section.
    DocumentReportView read(waiting);
    EXPECT_TRUE(read.shownTexts().contains(D::rowQueued));
    EXPECT_EQ(read.habitsDisclosure(), nullptr);
}

// The report page as the window shows it (in a scroll view): it keeps its
// place when its job changes, its habit tables are as wide as the cards above
// them, and its back control has a 4-point gap.
TEST(DocumentReportView, KeepsItsPlaceAndItsWidthInTheWindow) {
    auto j = job("Quarterly report.docx", DocumentFileState::reportReady);
    // A copy of the shared report, so swapping in 40 findings does not touch the report other
    // tests build.
    auto report = std::make_shared<DocumentReport>(*docxReport());
    std::vector<Finding> many;
    // Forty findings with the findings group expanded make the page tall enough to scroll more
    // than 300 points.
    for (int i = 0; i < 40; ++i) many.push_back(finding(i, 0x200B, "ZERO WIDTH SPACE", Kind::invisible, CleanAction::removed));
    report->result = CleanResult::fromOriginal("original", "cleaned", many);
    const ProseHabit rate{"dashes", "Dashes", {}, ProseHabit::PerThousandWords{12.3}};
    report->habits.reach = ProseHabitsReport::Reach::measured;
    // Two rate entries are enough to lay out habit rows whose right edge can be compared with the
    // verdict card.
    report->habits.rates = {rate, rate};
    j.report = report;
    DocumentReportView::Options options;
    options.showFindings = true;
    options.showHabits = true;
    DocumentReportView page(j, options);
    Theme::setScheme(&page, ColorScheme::light);
    page.resize(static_cast<int>(Tokens::batchWidth), 420);
    page.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = page.scrollArea()->verticalScrollBar();
    // The maximum has to pass 300 for the position set below to be reachable and not clamped.
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);

    // The habit tables end where the verdict card ends.
    const QWidget* card = page.findChild<QWidget*>(QStringLiteral("reportVerdict"));
    const QWidget* habitRow = page.findChild<QWidget*>(QStringLiteral("habitRow"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(habitRow, nullptr);
    // The right edges are compared in page coordinates, mapping the point at each widget's full
    // width.
    EXPECT_EQ(habitRow->mapTo(&page, QPoint(habitRow->width(), 0)).x(), card->mapTo(&page, QPoint(card->width(), 0)).x());
    EXPECT_EQ(page.findChild<PlainButton*>(QStringLiteral("backButton"))->spacing(), 4);

    // The job moves on (cleaning, then cleaned): the page stays where it was.
    j.state = DocumentFileState::cleaning;
    // Each job change rebuilds the page's content, and the scroll position must come through both
    // changes at 300.
    page.setJob(j);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.scrollArea()->verticalScrollBar()->value(), 300);
    j.state = DocumentFileState::cleaned;
    j.output = QStringLiteral("/home/sam/Documents/Quarterly report (cleaned).docx");
    page.setJob(j);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.scrollArea()->verticalScrollBar()->value(), 300);

    // "Show in Files" found nothing to show the copy: the page says where it is.
    EXPECT_FALSE(page.shownTexts().contains(D::revealFailed("/home/sam/Documents")));
    // The sentence names the output's folder, not the file.
    page.showRevealFailure(*j.output);
    EXPECT_TRUE(page.shownTexts().contains("No file manager opened to show the copy. It is in /home/sam/Documents."));
    QCoreApplication::processEvents();
    EXPECT_EQ(page.scrollArea()->verticalScrollBar()->value(), 300);

    // As the window shows it, in light and dark.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Habits are shown and findings left closed, as the window opens a report.
        DocumentReportView::Options shown;
        shown.showHabits = true;
        DocumentReportView window(j, shown);
        Theme::setScheme(&window, scheme);
        window.resize(static_cast<int>(Tokens::batchWidth), 900);
        window.show();
        window.showRevealFailure(*j.output);
        QCoreApplication::processEvents();
        render(window, QStringLiteral("batch-report-window-") + schemeName(scheme));
        expectWidthRule(window);
    }
}

// Files added while the list is scrolled away show their newest row; the rows
// listed when the window opened do not move it.
TEST(BatchView, TheNewestRowAddedIsScrolledIntoView) {
    QTemporaryDir dir;
    const QList<QUrl> urls = plainNotes(dir, 12);
    BatchCleaner queue(std::make_shared<EngineDocumentCleaner>(), std::make_shared<FileSystemDocumentStore>());
    // Waiting for the queue to go idle before the view exists means the first twelve rows are
    // there when the window opens, and they must leave the list at the top.
    queue.add(urls);
    queue.waitUntilIdle();
    BatchView view(queue);
    view.resize(620, 420);
    view.show();
    QCoreApplication::processEvents();
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("rowsScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    BatchTest::writeFile(dir.filePath("added.md"), "plain");
    // One more file dropped while the window is open becomes the last row and should be scrolled
    // into view.
    EXPECT_TRUE(view.dropUrls({QUrl::fromLocalFile(dir.filePath("added.md"))}));
    BatchRow* newest = view.rows().back();
    EXPECT_EQ(newest->job().name(), "added.md");
    const auto shown = [&] { return QRect(newest->mapTo(scroll->viewport(), QPoint(0, 0)), newest->size()); };
    // qWaitFor keeps the event loop running until the whole row fits inside the viewport, for up
    // to five seconds. On a failure the message prints where the row ended up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->viewport()->rect().contains(shown()); }, 5000))
        << shown().y() << " in " << scroll->viewport()->height();
    queue.waitUntilIdle();
}

// Assistive technologies read a row's state once (from the row's name, not
// again from its chip) and hear the header line as a status that changes often.
TEST(BatchView, TheChipIsLeftToTheRowsNameAndTheHeaderLineIsAStatus) {
    // Row 2 is the long-named report row, so its name is followed by "Report ready".
    View v(everyState(), ColorScheme::light);
    v.view.show();
    QCoreApplication::processEvents();
    DocumentStateChip* chip = v.view.rows()[2]->chip();
    QAccessibleInterface* chipInterface = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(chipInterface, nullptr);
    // The chip is hidden from assistive technologies with no children and no name, so its state is
    // spoken only once, through the row's name.
    EXPECT_TRUE(chipInterface->state().invisible);
    EXPECT_EQ(chipInterface->childCount(), 0);
    EXPECT_EQ(chipInterface->text(QAccessible::Name), QString());
    // Every widget inside the chip must be hidden as well, or its text would be read a second
    // time.
    for (QWidget* inside : chip->findChildren<QWidget*>())
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(inside)->state().invisible);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(v.view.rows()[2])->text(QAccessible::Name),
              v.view.rows()[2]->job().name() + ", Report ready");
    // The detail label stays readable, so the row's details are still spoken.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(v.view.rows()[2]->detailLabel())->state().invisible);
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(v.view.headerLine());
    // The header line's role is StatusBar and its accessible name is its current text.
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    EXPECT_EQ(line->text(QAccessible::Name), v.view.headerLine()->text());
}

TEST(BatchWindowController, OneWindowBuiltOnFirstUseAndAgainAfterClosing) {
    BatchCleaner queue(std::vector<DocumentJob>{});
    FakeFileRevealer revealer;
    int chosen = 0;
    // The callback counts requests to choose files. A click on the add button must reach it
    // exactly once.
    BatchWindowController controller(queue, revealer, [&] { ++chosen; });
    // No window is built until the first present.
    EXPECT_EQ(controller.window(), nullptr);  // nothing until first shown
    controller.present();
    BatchView* first = controller.window();
    ASSERT_NE(first, nullptr);
    // A second present brings back the same window and does not build a new one.
    controller.present();
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(first->windowTitle(), "Clean files");
    EXPECT_EQ(first->width(), 620);
    EXPECT_EQ(first->minimumHeight(), 420);
    EXPECT_EQ(first->maximumWidth(), 620);
    first->addButton()->click();
    EXPECT_EQ(chosen, 1);
    first->close();
    // Closing the window leaves the controller without one. The next present builds a fresh window
    // with no report open.
    EXPECT_EQ(controller.window(), nullptr);
    controller.present();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->openReport(), std::nullopt);
    // A reveal request from the window reaches the revealer with the exact path.
    emit controller.window()->revealRequested("/x/y (cleaned).md");
    EXPECT_EQ(revealer.revealed, QStringList{"/x/y (cleaned).md"});
}

// At quit the owner goes with its window still open: the window goes too, and
// the owner hears nothing from the view while it is being taken apart (under
// the sanitizers, a look at the half-deleted view is a report).
TEST(BatchWindowController, DestroyedWithItsWindowOpenTakesTheWindowAlong) {
    BatchCleaner queue(std::vector<DocumentJob>{});
    FakeFileRevealer revealer;
    // A null choose callback is passed, since this test never asks to choose files.
    auto controller = std::make_unique<BatchWindowController>(queue, revealer, nullptr);
    controller->present();
    // QPointer becomes null when the window is destroyed, so it can be checked after the
    // controller is gone.
    QPointer<BatchView> window = controller->window();
    ASSERT_TRUE(window);
    controller.reset();
    EXPECT_TRUE(window.isNull());
}

// Nothing could show the copy: its report page says where the copy is.
TEST(BatchWindowController, AFailedRevealIsSaidOnTheReportPage) {
    auto j = job("y.md", DocumentFileState::cleaned, DocumentKind::markdown);
    j.report = std::make_shared<DocumentReport>(*docxReport());
    j.output = QStringLiteral("/x/y (cleaned).md");
    BatchCleaner queue(std::vector<DocumentJob>{j});
    FakeFileRevealer revealer;
    // The fake revealer is set to fail, so the click below counts as a reveal that showed nothing.
    revealer.fail = true;
    BatchWindowController controller(queue, revealer, [] {});
    controller.present();
    controller.window()->setOpenReport(j.id);
    DocumentReportView* page = controller.window()->reportPage();
    ASSERT_NE(page, nullptr);
    page->findChild<ParvelleButton*>(QStringLiteral("showInFiles"))->click();
    // The revealer is still handed the path before the failure is reported.
    EXPECT_EQ(revealer.revealed, QStringList{"/x/y (cleaned).md"});
    // The failure sentence names the copy's folder, "/x".
    EXPECT_TRUE(page->shownTexts().contains(D::revealFailed("/x")));
    // Closing the window here ends the test with no window left open.
    controller.window()->close();
}

// The open dialog of "Add files..." starts in the home folder, then in the
// folder files were last chosen from, and takes the desktop's colour scheme.
TEST(DocumentRouting, TheOpenDialogStartsAtHomeThenWhereFilesWereChosenInTheDesktopsScheme) {
    // Finds the choose-documents dialog among the top-level widgets by its object name and
    // visibility. It returns null if none is showing.
    const auto openDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("chooseDocumentsDialog") && w->isVisible()) return qobject_cast<QFileDialog*>(w);
        return static_cast<QFileDialog*>(nullptr);
    };
    // The desktop scheme is set to dark before the dialog opens, and the dialog must follow it in
    // both its scheme and its window colour.
    SystemAppearance::instance().setColorScheme(ColorScheme::dark);
    QList<QUrl> chosen;
    // chooseFiles returns while its dialog is still showing. The dialog is driven below, and the
    // chosen URLs arrive through the callback.
    DocumentRouting::chooseFiles([&](const QList<QUrl>& urls) { chosen = urls; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()), QFileInfo(QDir::homePath()));
    EXPECT_EQ(Theme::scheme(dialog), ColorScheme::dark);
    EXPECT_EQ(dialog->palette().color(QPalette::Window), Palette::dark().paper);

    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.md"));
    BatchTest::writeFile(notes, "x");
    // Going to the temporary folder and selecting the file there makes accepting the dialog choose
    // that one file.
    dialog->setDirectory(dir.path());
    dialog->selectFile(notes);
    // accept is called through the meta-object so the dialog finishes as it would for a user.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(chosen, QList<QUrl>{QUrl::fromLocalFile(notes)});
    // The folder the file was chosen from is remembered as the next start folder.
    EXPECT_EQ(DocumentRouting::startFolder(), dir.path());
    // Switching to light before the second open checks that each dialog takes the scheme current
    // when it opens.
    SystemAppearance::instance().setColorScheme(ColorScheme::light);
    DocumentRouting::chooseFiles([](const QList<QUrl>&) {});
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()), QFileInfo(dir.path()));
    EXPECT_EQ(Theme::scheme(dialog), ColorScheme::light);
    // Rejecting the second dialog closes it with no choice made.
    dialog->reject();
}
