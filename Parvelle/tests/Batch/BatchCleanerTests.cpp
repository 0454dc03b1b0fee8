// The clean-files queue on a real temporary folder with the engine cleaner and
// the file-system store: admission, the run of requests in list order with its
// progress, the size gate, the names of cleaned copies, cancelling, and every
// kind of bad input ending as a refusal on its row.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include "BatchTestSupport.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/DocumentModel.h"
#include "Parvelle/Batch/DocumentWorkers.h"
#include "QtTestSupport.h"

using namespace Parvelle;
using namespace BatchTest;

namespace {

struct Queue {
    QTemporaryDir dir;
    std::shared_ptr<HookedStore> store = std::make_shared<HookedStore>();
    CleanOptions options;
    BatchCleaner queue{std::make_shared<EngineDocumentCleaner>(), store, [this] { return options; }};

    QString file(const QString& name, const std::string& text) {
        const QString path = dir.filePath(name);
        writeFile(path, text);
        return path;
    }
    QString file(const QString& name, const std::vector<std::uint8_t>& data) {
        const QString path = dir.filePath(name);
        writeFile(path, data);
        return path;
    }
    int add(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        return queue.add(urls);
    }
    const DocumentJob& at(int i) const { return queue.jobs().at(static_cast<std::size_t>(i)); }
    DocumentRefusal refusalOf(int i) const { return at(i).refusal.value_or(DocumentRefusal{}); }
};

DocumentRefusal unreadable(const std::string& reason) { return {DocumentRefusal::Unreadable{reason}}; }

}  // namespace

TEST(BatchCleaner, ReadableReasons) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Permission denied", "Permission denied"},
        {"  No such file.\n", "No such file"},
        {"Wait...", "Wait.."},
        {"Ends. \t", "Ends"},
        {"", ""},
        {".", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(BatchWork::readableReason(in), out) << in;
}

TEST(BatchCleaner, AdmissionSkipsDuplicatesAndRefusesFoldersAndUnknownKinds) {
    Queue q;
    const QString a = q.file("a.md", "x");
    QDir(q.dir.path()).mkdir("folder");
    const QString folder = q.dir.filePath("folder");
    QDir(q.dir.path()).mkdir("named.md");
    QList<QUrl> urls{QUrl::fromLocalFile(a), QUrl::fromLocalFile(q.dir.path() + "/./a.md"),
                     QUrl::fromLocalFile(folder + "/"), QUrl::fromLocalFile(q.dir.filePath("named.md")),
                     QUrl::fromLocalFile(q.dir.filePath("scan.pdf")), QUrl::fromLocalFile(q.dir.filePath("page.odt")),
                     QUrl::fromLocalFile(q.dir.filePath("README")), QUrl("https://example.invalid/x.md")};
    EXPECT_EQ(q.queue.add(urls), 6);
    ASSERT_EQ(q.queue.jobs().size(), 6u);
    EXPECT_EQ(q.at(0).state, DocumentFileState::reading);  // started at once
    EXPECT_EQ(q.at(0).kind, DocumentKind::markdown);
    EXPECT_EQ(q.at(0).name(), "a.md");
    EXPECT_EQ(q.at(0).folder(), QFileInfo(q.dir.path()).fileName());

    const std::vector<DocumentRefusal> refusals = {
        {DocumentRefusal::IsFolder{}}, {DocumentRefusal::IsFolder{}}, {DocumentRefusal::UnsupportedFormat{".pdf"}},
        {DocumentRefusal::NotPortedYet{".odt"}}, {DocumentRefusal::UnsupportedFormat{""}}};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(q.at(i).state, DocumentFileState::refused);
        EXPECT_FALSE(q.at(i).kind.has_value());
        EXPECT_FALSE(q.at(i).request.has_value());
        EXPECT_EQ(q.refusalOf(i), refusals[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(q.at(1).path, folder);  // standardized: no closing separator

    // Refused on admission: never cleaned.
    q.queue.waitUntilIdle();
    q.queue.cleanAll();
    q.queue.clean(q.at(1).id);
    EXPECT_EQ(q.at(1).state, DocumentFileState::refused);
    EXPECT_FALSE(q.at(1).request.has_value());
    q.queue.waitUntilIdle();

    // Adding the same file again adds nothing and starts nothing.
    q.queue.cancelAll();
    EXPECT_EQ(q.add({a, q.dir.path() + "/folder/../a.md"}), 0);
    EXPECT_FALSE(q.queue.progress().has_value());
}

TEST(BatchCleaner, ThreeFilesAreReadInOrderWithTheirProgressThenCleanedBesideTheirOriginals) {
    Queue q;
    const auto docxBytes = docx({{"word/document.xml", "He\u200Bllo"}, {"word/header1.xml", "Ti\u200Btle"}});
    const QString a = q.file("Report.docx", docxBytes);
    const QString b = q.file("notes.md", "one\u200Btwo\n");
    const QString c = q.file("plain.txt", "nothing hidden\n");

    std::vector<std::optional<BatchProgress>> seen;
    QObject::connect(&q.queue, &BatchCleaner::runningChanged, [&] {
        if (seen.empty() || seen.back() != q.queue.progress()) seen.push_back(q.queue.progress());
    });
    EXPECT_EQ(q.add({a, b, c}), 3);
    q.queue.waitUntilIdle();
    const std::vector<std::optional<BatchProgress>> reading = {
        BatchProgress{0, 3, false}, BatchProgress{1, 3, false}, BatchProgress{2, 3, false}, std::nullopt};
    EXPECT_EQ(seen, reading);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q.at(i).state, DocumentFileState::reportReady) << i;
    EXPECT_EQ(q.at(0).report->kind, DocumentKind::docx);
    EXPECT_EQ(partsWithFindings(*q.at(0).report).size(), 2u);
    EXPECT_EQ(q.queue.aggregate().removed, 3);
    EXPECT_EQ(q.queue.reportedCount(), 3);
    EXPECT_TRUE(q.queue.hasUnwrittenWork());

    // The next run counts from zero again, writing this time.
    seen.clear();
    q.queue.cleanAll();
    EXPECT_TRUE(q.queue.isWorking());
    q.queue.waitUntilIdle();
    const std::vector<std::optional<BatchProgress>> writing = {
        BatchProgress{0, 3, true}, BatchProgress{1, 3, true}, BatchProgress{2, 3, true}, std::nullopt};
    EXPECT_EQ(seen, writing);
    EXPECT_EQ(q.queue.cleanedCount(), 3);
    EXPECT_FALSE(q.queue.hasUnwrittenWork());
    EXPECT_EQ(q.at(0).output, q.dir.filePath("Report (cleaned).docx"));
    EXPECT_EQ(q.at(1).output, q.dir.filePath("notes (cleaned).md"));
    EXPECT_EQ(readFile(q.dir.filePath("notes (cleaned).md")), QByteArray("onetwo\n"));
    EXPECT_EQ(readFile(q.dir.filePath("plain (cleaned).txt")), QByteArray("nothing hidden\n"));
    EXPECT_FALSE(readFile(q.dir.filePath("Report (cleaned).docx")).contains("\xE2\x80\x8B"));
    // The originals keep their bytes.
    EXPECT_EQ(readFile(a), QByteArray(reinterpret_cast<const char*>(docxBytes.data()), static_cast<qsizetype>(docxBytes.size())));
    EXPECT_EQ(readFile(b), QByteArray("one\u200Btwo\n"));
    EXPECT_EQ(q.at(0).report->changedNodes, 2);
}

TEST(BatchCleaner, RequestsRunInListOrderNotInTheOrderAsked) {
    Queue q;
    QSemaphore hold;
    q.store->beforeRead = [&](const QString& path) {
        if (path.endsWith("first.md")) hold.acquire();
    };
    const QString first = q.file("first.md", "a");
    const QString second = q.file("second.md", "b");
    const QString third = q.file("third.md", "c");
    q.add({first, second, third});
    q.queue.clean(q.at(2).id);  // a later job asks first
    EXPECT_EQ(q.at(2).request, DocumentRequest::clean);
    std::vector<QString> order;
    QObject::connect(&q.queue, &BatchCleaner::jobsChanged, [&] {
        for (const auto& job : q.queue.jobs())
            if (isBusy(job.state) && (order.empty() || order.back() != job.name())) order.push_back(job.name());
    });
    hold.release();
    q.queue.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<QString>{"second.md", "third.md"}));
    EXPECT_EQ(q.at(2).state, DocumentFileState::cleaned);

    // cleanAll replaces a waiting analysis: straight from queued to cleaning, with a report.
    Queue r;
    QSemaphore holdR;
    r.store->beforeRead = [&](const QString& path) {
        if (path.endsWith("one.md")) holdR.acquire();
    };
    r.add({r.file("one.md", "1"), r.file("two.md", "2\u200B")});
    r.queue.cleanAll();  // "one.md" is busy and is passed by
    EXPECT_EQ(r.at(0).request, std::nullopt);
    EXPECT_EQ(r.at(1).request, DocumentRequest::clean);
    holdR.release();
    r.queue.waitUntilIdle();
    EXPECT_EQ(r.at(0).state, DocumentFileState::reportReady);
    EXPECT_EQ(r.at(1).state, DocumentFileState::cleaned);
    ASSERT_TRUE(r.at(1).hasReport());
    EXPECT_EQ(r.at(1).report->result.summary.removed, 1);
}

TEST(BatchCleaner, SizeGateAtTheLimitAndOneByteOver) {
    Queue q;
    const QString exact = q.dir.filePath("exact.txt");
    const QString over = q.dir.filePath("over.txt");
    writeFile(exact, std::string(static_cast<std::size_t>(maxDocumentFileBytes), 'a'));
    {
        QFile f(over);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(maxDocumentFileBytes + 1));
    }
    q.add({exact, over});
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).state, DocumentFileState::reportReady);
    EXPECT_EQ(q.at(0).report->byteCount, maxDocumentFileBytes);
    EXPECT_EQ(q.at(1).state, DocumentFileState::refused);
    EXPECT_EQ(q.refusalOf(1), (DocumentRefusal{DocumentRefusal::TooLarge{maxDocumentFileBytes + 1, maxDocumentFileBytes}}));
    EXPECT_EQ(q.store->reads.load(), 1);  // the large one was never read
    // A refused file that has a kind can be tried again.
    EXPECT_TRUE(q.at(1).isCleanable());
}

// A file whose size was not known, or that grew past the limit after it was
// taken, is read only one byte past the limit and refused as too large.
TEST(BatchCleaner, AFileLargerThanItsSizeSaidIsReadOnlyPastTheLimit) {
    Queue q;
    const QString grown = q.dir.filePath("grown.txt");
    {
        QFile f(grown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3 * maxDocumentFileBytes));
    }
    int asked = 0;
    q.store->sizeOf = [&](const QString&) -> std::optional<std::int64_t> { return asked++ == 0 ? std::optional<std::int64_t>(5) : std::nullopt; };
    q.add({grown});
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.refusalOf(0), (DocumentRefusal{DocumentRefusal::TooLarge{maxDocumentFileBytes + 1, maxDocumentFileBytes}}));
    q.store->sizeOf = {};
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.refusalOf(0), (DocumentRefusal{DocumentRefusal::TooLarge{3 * maxDocumentFileBytes, maxDocumentFileBytes}}));
}

// Files that are not regular files are refused at once, with the reason, and the
// files after them run: a named pipe without a writer (reading it would wait
// for one), a link to /dev/zero (which never ends), a socket (which cannot be
// opened at all), and a ZIP archive renamed to .docx (no Word document, so
// nothing is written for it).
TEST(BatchCleaner, SpecialFilesAreRefusedAtOnceAndTheNextFileRuns) {
    Queue q;
    const QString pipe = q.dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = q.dir.filePath("zero.txt");
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const QString socket = q.dir.filePath("socket.md");
    const ListeningSocket listening(socket);
    ASSERT_TRUE(listening.bound());
    const QString zip = q.file("notes.docx", ParvelleDocuments::writeZip({ParvelleDocuments::ZipEntry{
                                                 "notes.txt", bytes("just notes"), ParvelleDocuments::ZipCompression::deflate,
                                                 0, 0x21, 0x01800000}}));
    const QString next = q.file("next.md", "a\u200Bb");
    q.add({pipe, zero, socket, zip, next});
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.refusalOf(0), unreadable("it is a named pipe, not a regular file"));
    EXPECT_EQ(q.refusalOf(1), unreadable("it is a device, not a regular file"));
    EXPECT_EQ(q.refusalOf(2), unreadable("it is a socket, not a regular file"));
    EXPECT_EQ(q.refusalOf(3), (DocumentRefusal{DocumentRefusal::DamagedPackage{
                                  "This package is not a Word document: it has no word/document.xml."}}));
    EXPECT_EQ(q.at(4).state, DocumentFileState::reportReady);
    EXPECT_EQ(q.store->reads.load(), 5);
    // Asked again, they are refused again; only the Markdown file gets a copy.
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.at(i).state, DocumentFileState::refused) << i;
    EXPECT_EQ(q.at(4).state, DocumentFileState::cleaned);
    EXPECT_EQ(QDir(q.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 6);
    EXPECT_FALSE(QFile::exists(q.dir.filePath("notes (cleaned).docx")));
}

TEST(BatchCleaner, NumberedNamesUpToNinetyNineThenRefusal) {
    Queue q;
    const QString source = q.file("r.md", "x\u200By");
    for (int n = 1; n <= 98; ++n) writeFile(DocumentOutputName::path(source, n), "taken " + std::to_string(n));
    q.add({source});
    q.queue.waitUntilIdle();
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).state, DocumentFileState::cleaned);
    EXPECT_EQ(q.at(0).output, q.dir.filePath("r (cleaned 99).md"));
    EXPECT_EQ(readFile(q.dir.filePath("r (cleaned 99).md")), QByteArray("xy"));

    // Cleaning again replaces the copy it wrote, even with a lower name free now.
    QFile::remove(q.dir.filePath("r (cleaned).md"));
    writeFile(source, "x\u200Bz");
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).output, q.dir.filePath("r (cleaned 99).md"));
    EXPECT_EQ(readFile(q.dir.filePath("r (cleaned 99).md")), QByteArray("xz"));
    EXPECT_FALSE(QFile::exists(q.dir.filePath("r (cleaned).md")));

    // All 99 names taken by files the batch did not write: refused, nothing replaced.
    const QString other = q.file("s.md", "a\u200Bb");
    for (int n = 1; n <= 99; ++n) writeFile(DocumentOutputName::path(other, n), "mine " + std::to_string(n));
    q.add({other});
    q.queue.waitUntilIdle();
    q.queue.clean(q.at(1).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(1).state, DocumentFileState::refused);
    EXPECT_EQ(q.refusalOf(1), DocumentRefusal{DocumentRefusal::NoFreeName{}});
    EXPECT_TRUE(q.at(1).hasReport());  // the clean's report stays
    EXPECT_FALSE(q.at(1).output.has_value());
    EXPECT_TRUE(q.queue.hasUnwrittenWork());
    for (int n = 1; n <= 99; ++n)
        EXPECT_EQ(readFile(DocumentOutputName::path(other, n)), QByteArray::fromStdString("mine " + std::to_string(n)));
}

// A cleaned copy is replaced by the next clean of its job only while it is
// still the file the job wrote: once the user has edited it, it is kept and the
// new copy takes the next free name. "Clean all" leaves cleaned jobs alone.
TEST(BatchCleaner, AnEditedCopyIsNeverReplaced) {
    Queue q;
    const QString memo = q.file("memo.txt", "Mee\u200Bting at ten");
    const QString first = q.dir.filePath("memo (cleaned).txt");
    const QString second = q.dir.filePath("memo (cleaned 2).txt");
    q.add({memo});
    q.queue.waitUntilIdle();
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    ASSERT_EQ(q.at(0).output, first);
    EXPECT_EQ(readFile(first), QByteArray("Meeting at ten"));

    // Unedited: "Clean again" replaces it in place.
    writeFile(memo, "Mee\u200Bting at eleven");
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).output, first);
    EXPECT_EQ(readFile(first), QByteArray("Meeting at eleven"));
    EXPECT_FALSE(QFile::exists(second));

    // Edited: "Clean again" keeps the edits and writes the next name.
    writeFile(first, "Meeting at eleven, in room 4");
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).state, DocumentFileState::cleaned);
    EXPECT_EQ(q.at(0).output, second);
    EXPECT_EQ(readFile(first), QByteArray("Meeting at eleven, in room 4"));
    EXPECT_EQ(readFile(second), QByteArray("Meeting at eleven"));

    // "Clean all" cleans the file added since and leaves the cleaned one alone.
    writeFile(second, "my notes");
    const QString other = q.file("other.md", "x\u200By");
    q.add({other});
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.queue.awaitingCleanCount(), 1);
    const int reads = q.store->reads.load();
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.store->reads.load(), reads + 1);
    EXPECT_EQ(q.at(1).state, DocumentFileState::cleaned);
    EXPECT_EQ(q.queue.awaitingCleanCount(), 0);
    q.queue.cleanAll();  // nothing left to clean: nothing runs
    EXPECT_FALSE(q.queue.isWorking());
    EXPECT_EQ(readFile(second), QByteArray("my notes"));

    // A job refused after its copy was written is cleaned again by "Clean all";
    // its edited copy is kept then too.
    QFile::rename(memo, memo + ".away");
    q.queue.clean(q.at(0).id);
    q.queue.waitUntilIdle();
    ASSERT_EQ(q.at(0).state, DocumentFileState::refused);
    EXPECT_EQ(q.at(0).output, second);
    QFile::rename(memo + ".away", memo);
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).output, q.dir.filePath("memo (cleaned 3).txt"));
    EXPECT_EQ(readFile(second), QByteArray("my notes"));
    EXPECT_EQ(readFile(first), QByteArray("Meeting at eleven, in room 4"));
}

// A cleaned copy that the user replaced by a symbolic link is a changed copy
// too, whatever the link leads to: "Clean again" writes the next free name and
// leaves the link, and what it leads to, as they are.
TEST(BatchCleaner, ACopyReplacedByALinkIsKeptAndTheNextNameWritten) {
    struct Case {
        const char* what;
        QString target;  // what the link leads to, in the queue's folder
        const char* held;  // what the target holds (nothing: it is missing)
    };
    const Case cases[] = {
        {"the copy, moved", QStringLiteral("moved.txt"), "Meeting at ten"},
        {"another file", QStringLiteral("mine.txt"), "my own notes"},
        {"nothing", QStringLiteral("nowhere.txt"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Queue q;
        const QString memo = q.file("memo.txt", "Mee\u200Bting at ten");
        const QString first = q.dir.filePath("memo (cleaned).txt");
        q.add({memo});
        q.queue.waitUntilIdle();
        q.queue.clean(q.at(0).id);
        q.queue.waitUntilIdle();
        ASSERT_EQ(q.at(0).output, first);

        const QString target = q.dir.filePath(c.target);
        if (c.target == QStringLiteral("moved.txt")) ASSERT_TRUE(QFile::rename(first, target));
        else if (c.held) writeFile(target, c.held);
        QFile::remove(first);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(first).constData()), 0);

        q.queue.clean(q.at(0).id);
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(0).state, DocumentFileState::cleaned) << ::testing::PrintToString(q.refusalOf(0));
        EXPECT_EQ(q.at(0).output, q.dir.filePath("memo (cleaned 2).txt"));
        EXPECT_EQ(readFile(q.dir.filePath("memo (cleaned 2).txt")), QByteArray("Meeting at ten"));
        EXPECT_TRUE(QFileInfo(first).isSymLink());
        EXPECT_EQ(QFile::symLinkTarget(first), target);
        if (c.held) {
            EXPECT_EQ(readFile(target), QByteArray(c.held));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

TEST(BatchCleaner, ANameTakenBetweenTheChoiceAndTheWriteIsNeverReplaced) {
    Queue q;
    const QString source = q.file("t.md", "a\u200Bb");
    q.store->beforeCreate = [&](const QString& path) {
        // Another program takes the first name just before the copy is made.
        if (path.endsWith("t (cleaned).md") && !QFile::exists(path)) writeFile(path, "someone else's");
    };
    q.add({source});
    q.queue.waitUntilIdle();
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(0).state, DocumentFileState::cleaned);
    EXPECT_EQ(readFile(q.dir.filePath("t (cleaned).md")), QByteArray("someone else's"));
    EXPECT_EQ(q.at(0).output, q.dir.filePath("t (cleaned 2).md"));
    EXPECT_EQ(readFile(q.dir.filePath("t (cleaned 2).md")), QByteArray("ab"));
}

// The cancel table: during the analysis, during the clean (with and without a
// report), during the write, a waiting job, and removing the running job.
TEST(BatchCleaner, CancelTable) {
    {  // during the analysis: queued, no request, nothing else touched
        Queue q;
        q.add({q.file("a.md", "a\u200B")});
        EXPECT_EQ(q.at(0).state, DocumentFileState::reading);
        q.queue.cancel(q.at(0).id);
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(0).state, DocumentFileState::queued);
        EXPECT_FALSE(q.at(0).request.has_value());
        EXPECT_FALSE(q.at(0).hasReport());
    }
    {  // during the clean: queued without a report, reportReady with one; nothing written
        Queue q;
        q.add({q.file("a.md", "a\u200B")});
        q.queue.cancelAll();
        q.queue.waitUntilIdle();
        q.queue.clean(q.at(0).id);
        EXPECT_EQ(q.at(0).state, DocumentFileState::cleaning);
        q.queue.cancel(q.at(0).id);
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(0).state, DocumentFileState::queued);
        q.queue.clean(q.at(0).id);  // no report yet: run it through, then read it, then cancel a clean
        q.queue.waitUntilIdle();
        q.add({q.file("b.md", "b\u200B")});
        q.queue.waitUntilIdle();
        q.queue.clean(q.at(1).id);
        q.queue.cancelAll();
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(1).state, DocumentFileState::reportReady);
        EXPECT_FALSE(QFile::exists(q.dir.filePath("b (cleaned).md")));
    }
    {  // during the write: the write completes and is applied
        Queue q;
        QSemaphore entered, proceed;
        q.store->beforeCreate = [&](const QString&) {
            entered.release();
            proceed.acquire();
        };
        q.add({q.file("w.md", "w\u200B")});
        q.queue.cleanAll();  // the analysis is running, so this passes it by
        q.queue.waitUntilIdle();
        q.queue.clean(q.at(0).id);
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return entered.tryAcquire(); }, 10000));
        q.queue.cancel(q.at(0).id);
        proceed.release();
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(0).state, DocumentFileState::cleaned);
        EXPECT_EQ(readFile(q.dir.filePath("w (cleaned).md")), QByteArray("w"));
    }
    {  // a waiting job: its request goes, the running one goes on
        Queue q;
        q.add({q.file("a.md", "a"), q.file("b.md", "b")});
        q.queue.cancel(q.at(1).id);
        EXPECT_FALSE(q.at(1).request.has_value());
        q.queue.waitUntilIdle();
        EXPECT_EQ(q.at(0).state, DocumentFileState::reportReady);
        EXPECT_EQ(q.at(1).state, DocumentFileState::queued);
    }
    {  // removing the running job drops its result; the next one runs; clearAll ends idle
        Queue q;
        QSemaphore holdB;
        q.store->beforeRead = [&](const QString& path) {
            if (path.endsWith("b.md")) holdB.acquire();
        };
        q.add({q.file("a.md", "a"), q.file("b.md", "b"), q.file("c.md", "c")});
        const QUuid first = q.at(0).id;
        q.queue.remove(first);
        EXPECT_EQ(q.queue.job(first), nullptr);
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return q.at(0).state == DocumentFileState::reading; }, 10000));
        EXPECT_EQ(q.queue.progress(), (BatchProgress{1, 3, false}));
        q.queue.clearAll();
        holdB.release();
        EXPECT_TRUE(q.queue.isEmpty());
        q.queue.waitUntilIdle();
        EXPECT_FALSE(q.queue.progress().has_value());
        EXPECT_TRUE(q.queue.isEmpty());
    }
}

// Each bad input gets its row state and its refusal; nothing is lost or changed.
TEST(BatchCleaner, BadInputEndsAsARefusalOnItsRow) {
    Queue q;
    const QString latin1 = q.file("latin1.txt", std::string("caf\xE9\n"));
    const QString damaged = q.file("broken.docx", "PK\x03\x04 but not really a package");
    const QString partBad = q.file("part.docx", docx({{"word/document.xml", "ok"}, {"word/footer1.xml", "x\xFFy"}}));
    const QString vanishing = q.file("gone.md", "soon gone");
    q.add({latin1, damaged, partBad, vanishing});
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.refusalOf(0), (DocumentRefusal{DocumentRefusal::NotUTF8{std::nullopt}}));
    EXPECT_EQ(kind(q.refusalOf(1)), "damaged_package");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(q.at(i).state, DocumentFileState::refused) << i;
    // A part that is not UTF-8 reads (as replacement characters) but is not rewritten.
    EXPECT_EQ(q.at(2).state, DocumentFileState::reportReady);
    q.queue.clean(q.at(2).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(2).state, DocumentFileState::refused);
    EXPECT_EQ(q.refusalOf(2), (DocumentRefusal{DocumentRefusal::NotUTF8{std::string("word/footer1.xml")}}));
    EXPECT_EQ(q.at(3).state, DocumentFileState::reportReady);

    // Deleted between add and clean: refused, the earlier report kept.
    QFile::remove(vanishing);
    q.queue.clean(q.at(3).id);
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.at(3).state, DocumentFileState::refused);
    EXPECT_EQ(q.refusalOf(3), unreadable("No such file or directory"));
    EXPECT_TRUE(q.at(3).hasReport());
    EXPECT_EQ(q.queue.refusedCount(), 4);

    // Nothing was written for any of them, and the sources are as they were.
    EXPECT_EQ(QDir(q.dir.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(readFile(latin1), QByteArray("caf\xE9\n"));
}

TEST(BatchCleaner, UnreadableSourcesAndUnwritableFolders) {
    Queue q;
    const bool root = ::geteuid() == 0;  // permissions do not stop root: fail the step instead
    QDir(q.dir.path()).mkdir("locked");
    const QString secret = q.file("secret.md", "s");
    const QString inLocked = q.file("locked/l.md", "l\u200B");
    if (root) {
        q.store->beforeRead = [&](const QString& path) {
            if (path == secret) throw DocumentFileError("Permission denied");
        };
        q.store->beforeCreate = [&](const QString& path) {
            if (path.contains("/locked/")) throw DocumentFileError("Permission denied");
        };
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(q.dir.filePath("locked")).constData(), 0555), 0);
    }
    q.add({secret, inLocked});
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    q.queue.cleanAll();
    q.queue.waitUntilIdle();
    EXPECT_EQ(q.refusalOf(0), unreadable("Permission denied"));
    EXPECT_EQ(q.at(1).state, DocumentFileState::refused);
    EXPECT_EQ(q.refusalOf(1), (DocumentRefusal{DocumentRefusal::CouldNotWrite{"Permission denied"}}));
    EXPECT_TRUE(q.at(1).hasReport());
    EXPECT_EQ(QDir(q.dir.filePath("locked")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ::chmod(QFile::encodeName(q.dir.filePath("locked")).constData(), 0755);
}

TEST(BatchCleaner, FiveHundredFilesAreWorkedThroughInOrder) {
    Queue q;
    QStringList paths;
    for (int i = 0; i < 500; ++i) paths << q.file(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x\u200By");
    std::vector<QUuid> started;
    QObject::connect(&q.queue, &BatchCleaner::runningChanged, [&] {
        for (const auto& job : q.queue.jobs())
            if (isBusy(job.state) && (started.empty() || started.back() != job.id)) started.push_back(job.id);
    });
    EXPECT_EQ(q.add(paths), 500);
    EXPECT_EQ(q.add(paths), 0);
    q.queue.waitUntilIdle();
    ASSERT_EQ(started.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(started[static_cast<std::size_t>(i)], q.at(i).id);
    EXPECT_EQ(q.queue.reportedCount(), 500);
    EXPECT_EQ(q.queue.aggregate().removed, 500);
}

// Quitting never waits for a document step: a read that never returns (a file
// on a mount that stopped answering) runs on the document workers, not on Qt's
// global pool that the application waits for as it ends, and the end of the
// process leaves it behind. Run in a process of its own, which must end with
// the status it was given.
TEST(BatchCleaner, TheProcessEndsWithoutWaitingForAStuckRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(30);  // a process that waits is ended by the alarm, and the test fails
            Queue q;
            q.store->beforeRead = [](const QString&) {
                for (;;) ::pause();
            };
            q.add({q.file("stuck.md", "never read")});
            QCoreApplication::processEvents();
            if (q.at(0).state != DocumentFileState::reading || !DocumentWorkers::busy()) std::_Exit(2);
            if (QThreadPool::globalInstance()->activeThreadCount() != 0) std::_Exit(3);
            q.queue.cancelAll();
            std::_Exit(DocumentWorkers::endProcess(4) == 4 ? 5 : 6);
        },
        ::testing::ExitedWithCode(4), "");
}

TEST(BatchCleaner, RenderJobsAreShownAsGivenAndNothingStarts) {
    DocumentJob job;
    job.id = QUuid::createUuid();
    job.path = "/nowhere/Notes.docx";
    job.kind = DocumentKind::docx;
    job.state = DocumentFileState::cleaning;
    job.request = DocumentRequest::analyze;
    BatchCleaner queue(std::vector<DocumentJob>{job});
    ASSERT_EQ(queue.jobs().size(), 1u);
    EXPECT_EQ(queue.jobs()[0], job);
    EXPECT_TRUE(queue.isWorking());
    EXPECT_EQ(queue.progress(), (BatchProgress{0, 2, true}));
}
