#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BatchTestSupport.h"
#include "Parvelle/Batch/DocumentCleaning.h"

using namespace Parvelle;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "(unreadable)";
    return f.readAll().toStdString();
}

}  // namespace

TEST(DocumentOutputName, Names) {
    using namespace DocumentOutputName;
    EXPECT_EQ(fileName("report.docx", 1), "report (cleaned).docx");
    EXPECT_EQ(fileName("report.docx", 0), "report (cleaned).docx");
    EXPECT_EQ(fileName("report.docx", 2), "report (cleaned 2).docx");
    EXPECT_EQ(fileName("memo.final.md", 3), "memo.final (cleaned 3).md");
    EXPECT_EQ(fileName("notes", 1), "notes (cleaned)");
    EXPECT_EQ(fileName(".profile", 1), ".profile (cleaned)");
    // A full stop that carries a combining mark is no full stop.
    EXPECT_EQ(fileName(QStringLiteral("b.c.\u0301d"), 1), QStringLiteral("b (cleaned).c.\u0301d"));
    EXPECT_EQ(fileName(QStringLiteral("b.\u0301d"), 1), QStringLiteral("b.\u0301d (cleaned)"));
    EXPECT_EQ(path("/tmp/x/report.docx", 99), "/tmp/x/report (cleaned 99).docx");
    EXPECT_EQ(marker, "cleaned");
    EXPECT_EQ(maxAttempts, 99);
}

TEST(DocumentOutputName, Destination) {
    using namespace DocumentOutputName;
    const QString source = "/docs/report.docx";
    std::set<QString> taken;
    auto exists = [&](const QString& p) { return taken.count(p) > 0; };
    EXPECT_EQ(destination(source, std::nullopt, exists), "/docs/report (cleaned).docx");
    taken.insert("/docs/report (cleaned).docx");
    EXPECT_EQ(destination(source, std::nullopt, exists), "/docs/report (cleaned 2).docx");
    for (int n = 2; n <= 98; ++n) taken.insert(path(source, n));
    EXPECT_EQ(destination(source, std::nullopt, exists), "/docs/report (cleaned 99).docx");
    taken.insert(path(source, 99));
    EXPECT_EQ(destination(source, std::nullopt, exists), std::nullopt);
    // The earlier copy is chosen again, even when a lower name is free.
    taken.clear();
    EXPECT_EQ(destination(source, QString("/docs/./report (cleaned 2).docx"), exists), "/docs/./report (cleaned 2).docx");
    // A previous path that is no candidate is ignored.
    EXPECT_EQ(destination(source, QString("/elsewhere/report (cleaned).docx"), exists), "/docs/report (cleaned).docx");
}

TEST(FileSystemDocumentStore, ReadWriteExistsSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileSystemDocumentStore store;
    const QString file = dir.filePath("a.txt");
    EXPECT_FALSE(store.exists(file));
    EXPECT_EQ(store.size(file), std::nullopt);
    EXPECT_THROW(store.read(file), DocumentFileError);
    const FileStamp first = store.create(bytes("first"), file);
    store.write(bytes("second"), file, first);  // replaces
    EXPECT_EQ(store.read(file), bytes("second"));
    EXPECT_EQ(store.size(file), 6);
    EXPECT_TRUE(store.exists(dir.path()));  // folders exist too
    EXPECT_EQ(store.size(dir.path()), std::nullopt);
    store.create({}, dir.filePath("empty"));
    EXPECT_EQ(store.read(dir.filePath("empty")), std::vector<std::uint8_t>{});
    // Files of several sizes around the reads' own come back whole, in a buffer their size.
    for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, (std::size_t{3} << 20) + 7}) {
        std::vector<std::uint8_t> data(size);
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        const QString large = dir.filePath(QString("large-%1").arg(size));
        store.create(data, large);
        const auto read = store.read(large);
        EXPECT_EQ(read, data) << size;
        EXPECT_LE(read.capacity(), size + size / 8 + 65536) << size;
    }
}

// A new copy is created exclusively: a file that appeared at the chosen name
// meanwhile is never replaced, not even by a dangling link's target.
TEST(FileSystemDocumentStore, CreateNeverReplaces) {
    QTemporaryDir dir;
    FileSystemDocumentStore store;
    const QString target = dir.filePath("report (cleaned).docx");
    store.create(bytes("copy"), target);
    EXPECT_EQ(contents(target), "copy");
    try {
        store.create(bytes("other"), target);
        FAIL();
    } catch (const DocumentFileError& e) {
        EXPECT_EQ(e.reason(), DocumentFileError::Reason::alreadyExists);
    }
    EXPECT_EQ(contents(target), "copy");
    const QString link = dir.filePath("link (cleaned).docx");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("nowhere")).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(store.exists(link));
    EXPECT_THROW(store.create(bytes("x"), link), DocumentFileError);
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    // The copy gets the usual permissions for a new file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
}

TEST(FileSystemDocumentStore, CreateInAMissingFolderFails) {
    FileSystemDocumentStore store;
    EXPECT_THROW(store.create(bytes("x"), "/nonexistent-parvelle-folder/x.txt"), DocumentFileError);
}

// Replacing an earlier copy never writes through a symbolic link at its name,
// whether the link leads to the very file written or nowhere: the link is a
// changed copy. A plain copy keeps its mode.
TEST(FileSystemDocumentStore, WriteRefusesALinkAndKeepsTheMode) {
    QTemporaryDir dir;
    FileSystemDocumentStore store;
    const QString real = dir.filePath("notes.txt");
    const FileStamp kept = store.create(bytes("keep"), real);
    for (const QString& to : {real, dir.filePath("nowhere")}) {
        const QString link = dir.filePath("copy (cleaned).txt");
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()), 0);
        try {
            store.write(bytes("new"), link, kept);
            ADD_FAILURE() << to.toStdString();
        } catch (const DocumentFileError& e) {
            EXPECT_EQ(e.reason(), DocumentFileError::Reason::changed);
        }
        EXPECT_EQ(contents(real), "keep");
        EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    store.write(bytes("replaced"), real, kept);
    EXPECT_EQ(contents(real), "replaced");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A copy is replaced only while it is still the very file written: the stamp
// that create() and write() answer describes it, and any edit since (other
// bytes, the same bytes saved again, other bytes of the same size under the
// old time, another kind of file in its place) keeps it as it is.
TEST(FileSystemDocumentStore, ReplacesACopyOnlyWhileItIsTheFileWritten) {
    QTemporaryDir dir;
    FileSystemDocumentStore store;
    const QString copy = dir.filePath("memo (cleaned).txt");
    FileStamp stamp = store.create(bytes("cleaned"), copy);
    EXPECT_EQ(stamp.size, 7);
    EXPECT_EQ(stamp.digest.toHex().toStdString(), "c80f02a38f0a5550ec2280935ff852a15154d5f6b546b2565cda9c1fed997228");  // SHA-256
    EXPECT_TRUE(FileSystemDocumentStore::matches(copy, stamp));
    stamp = store.write(bytes("cleaned again"), copy, stamp);
    EXPECT_TRUE(FileSystemDocumentStore::matches(copy, stamp));
    EXPECT_EQ(contents(copy), "cleaned again");

    const auto setTime = [](const QString& path, std::int64_t ns) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"other bytes", [&] { QFile f(copy); f.open(QIODevice::WriteOnly | QIODevice::Truncate); f.write("edited by hand"); }},
        {"the same bytes saved later", [&] {
             QFile f(copy);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("cleaned again");
             f.close();
             setTime(copy, stamp.modifiedNs + 1000000000);
         }},
        {"other bytes of the same size under the old time", [&] {
             QFile f(copy);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("CLEANED AGAIN");
             f.close();
             setTime(copy, stamp.modifiedNs);
         }},
        {"a named pipe", [&] { QFile::remove(copy); ::mkfifo(QFile::encodeName(copy).constData(), 0600); }},
        {"a link to the copy", [&] {
             const QString moved = dir.filePath("moved.txt");
             QFile::rename(copy, moved);
             ::symlink(QFile::encodeName(moved).constData(), QFile::encodeName(copy).constData());
         }},
    };
    for (const auto& [what, edit] : edits) {
        QFile::remove(copy);
        QFile::remove(dir.filePath("moved.txt"));
        stamp = store.create(bytes("cleaned again"), copy);
        edit();
        SCOPED_TRACE(what);
        EXPECT_FALSE(FileSystemDocumentStore::matches(copy, stamp));
        // (A named pipe is never opened here: that would wait for a writer.)
        const bool regular = QFileInfo(copy).isFile();
        const std::string before = regular ? contents(copy) : std::string();
        try {
            store.write(bytes("new"), copy, stamp);
            ADD_FAILURE();
        } catch (const DocumentFileError& e) {
            EXPECT_NE(e.reason(), DocumentFileError::Reason::alreadyExists);
        }
        if (regular) {
            EXPECT_EQ(contents(copy), before);
        }
    }
    EXPECT_FALSE(FileSystemDocumentStore::matches(dir.filePath("missing.txt"), stamp));
}

// Only regular files are read, and each is opened without waiting: a named pipe
// without a writer, a device behind a link and a socket (which cannot be
// opened at all), directly or behind a link, are refused at once with their
// kind; a link that leads nowhere with the system's reason. A file past the
// document limit is read one byte past it and no further.
TEST(FileSystemDocumentStore, ReadsRegularFilesOnlyAndNoFurtherThanPastTheLimit) {
    QTemporaryDir dir;
    FileSystemDocumentStore store;
    const QString pipe = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.txt");
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const QString socket = dir.filePath("socket.txt");
    const BatchTest::ListeningSocket listening(socket);
    ASSERT_TRUE(listening.bound());
    const QString socketLink = dir.filePath("socket-link.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(socket).constData(), QFile::encodeName(socketLink).constData()), 0);
    const QString dangling = dir.filePath("dangling.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("nowhere")).constData(), QFile::encodeName(dangling).constData()), 0);
    const std::vector<std::pair<QString, std::string>> refused = {
        {pipe, "it is a named pipe, not a regular file"},
        {zero, "it is a device, not a regular file"},
        {socket, "it is a socket, not a regular file"},
        {socketLink, "it is a socket, not a regular file"},
        {dangling, "No such file or directory"},
        {dir.path(), "Is a directory"},
    };
    for (const auto& [path, reason] : refused) {
        try {
            store.read(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const DocumentFileError& e) {
            EXPECT_EQ(std::string(e.what()), reason);
        }
    }
    const QString large = dir.filePath("large.txt");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(2 * maxDocumentFileBytes));
    }
    EXPECT_EQ(store.read(large).size(), static_cast<std::size_t>(maxDocumentFileBytes) + 1);
    // A link to a regular file is read as the file.
    const QString link = dir.filePath("link.txt");
    store.create(bytes("linked"), dir.filePath("real.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("real.txt")).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(store.read(link), bytes("linked"));
}

// A file that another program shortens and lengthens while it is read gives the
// bytes that were there, never a fault: the store reads, it does not map.
TEST(FileSystemDocumentStore, ReadsAFileShortenedMeanwhile) {
    QTemporaryDir dir;
    FileSystemDocumentStore store;
    const QString path = dir.filePath("shrinking.txt");
    constexpr off_t full = 4 << 20;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, full), 0);
    std::atomic<bool> stop{false};
    std::thread shortener([&] {
        for (bool shortNow = true; !stop; shortNow = !shortNow)
            if (::ftruncate(fd, shortNow ? full / 3 : full) != 0) break;
    });
    for (int i = 0; i < 100; ++i) {
        const auto read = store.read(path);
        EXPECT_LE(read.size(), static_cast<std::size_t>(full));
        EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](std::uint8_t b) { return b == 0; }));
    }
    stop = true;
    shortener.join();
    ::close(fd);
    EXPECT_THROW(store.read(dir.path()), DocumentFileError);
}
