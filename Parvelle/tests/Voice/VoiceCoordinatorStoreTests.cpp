// The coordinator's imports (mbox, chat-export zip, text, paste), forgetting,
// and the model download, against a temporary voice folder and the fake server.
#include "Voice/VoiceFixture.h"
#include "Voice/ReadOnlyFolder.h"
#include "Voice/VoiceStaging.h"
#include "documents/Zip.h"

#include <sys/stat.h>

using namespace Parvelle;
using namespace ParvelleTest;
using Case = VoiceState::Case;
using FakeOllama::Answer;
using VoiceEngine::VoiceImportFormat;

namespace {

class VoiceStoreTest : public VoiceFixture {
protected:
    // A sent mailbox with messages of the user and of somebody else.
    QString mailbox(int mine, int theirs) { return writeFile(QStringLiteral("Sent.mbox"), sentMailbox(mine, theirs)); }

    // A chat export as its zip: users, one channel, the user's messages and another's.
    QString chatExport(int mine) {
        nlohmann::json messages = nlohmann::json::array();
        for (int i = 0; i < mine; ++i)
            messages.push_back({{"type", "message"}, {"user", "U1"}, {"text", userMessage(i)},
                                {"ts", std::to_string(1767600000 + i) + ".000100"}});
        messages.push_back({{"type", "message"}, {"user", "U2"}, {"text", "Somebody else wrote this one for sure."},
                            {"ts", "1767700000.000100"}});
        const auto entry = [](std::string name, const std::string& data) {
            ParvelleDocuments::ZipEntry e;
            e.name = std::move(name);
            e.data.assign(data.begin(), data.end());
            return e;
        };
        const auto bytes = ParvelleDocuments::writeZip({
            entry("users.json", R"([{"id":"U1","name":"ann","real_name":"Ann Example"},{"id":"U2","name":"bob"}])"),
            entry("channels.json", R"([{"id":"C1","name":"general"}])"),
            entry("general/2026-01-05.json", messages.dump()),
        });
        return writeFile(QStringLiteral("Export.zip"), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<qsizetype>(bytes.size())));
    }

    QStringList pasteFolders() const {
        return QDir(tempDir).entryList({QStringLiteral("voice-paste-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

}  // namespace

TEST_F(VoiceStoreTest, AMailboxThroughTheCoordinator) {
    serveModel();
    auto voice = makeCoordinator();
    const QString box = mailbox(60, 5);
    std::vector<double> shares;
    const auto senders = runTask(voice->mboxSenders(box, [&](double share) { shares.push_back(share); }));
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0].address, "me@example.com");
    EXPECT_EQ(senders[0].messages, 60);
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
    runTask(voice->importMessages(box, VoiceImportFormat::mbox, std::string("me@example.com")));
    EXPECT_EQ(voice->state(), VoiceState::ready()) << voice->state().describe();
    EXPECT_EQ(voice->meta()->messages, 60);
    const auto rows = corpusStore().load();
    ASSERT_EQ(rows.size(), 60u);
    for (const auto& row : rows) EXPECT_EQ(row.text.find("numbers for the quarter"), std::string::npos);
    // Somebody who sent nothing; a file that is no mailbox.
    runTask(voice->importMessages(box, VoiceImportFormat::mbox, std::string("nobody@example.com")));
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importNoMessages));
    EXPECT_EQ(voice->meta()->messages, 60);  // kept from before
    runTask(voice->importMessages(root.filePath(QStringLiteral("missing.mbox")), VoiceImportFormat::mbox,
                                  std::string("me@example.com")));
    EXPECT_TRUE(voice->state().is(Case::failed));
    EXPECT_EQ(corpusStore().load().size(), 60u);
    EXPECT_TRUE(strayEntries().isEmpty());
}

TEST_F(VoiceStoreTest, AChatExportZipThroughTheCoordinator) {
    serveModel();
    auto voice = makeCoordinator();
    const QString archive = chatExport(12);
    const auto users = runTask(voice->slackUsers(archive));
    ASSERT_EQ(users.size(), 2u);
    runTask(voice->importMessages(archive, VoiceImportFormat::slackExport, std::string("U1")));
    ASSERT_TRUE(voice->state().asCorpusNotReady()) << voice->state().describe();
    EXPECT_EQ(voice->state().asCorpusNotReady()->meta->messages, 12);  // below the threshold
    EXPECT_EQ(voice->state().asCorpusNotReady()->meta, voice->meta());
    // An unknown user gives the same error as a user without messages.
    runTask(voice->importMessages(archive, VoiceImportFormat::slackExport, std::string("nobody")));
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importNoMessages));
    // A file that is not a zip or folder.
    runTask(voice->importMessages(writeFile(QStringLiteral("notes.txt"), "hello"), VoiceImportFormat::slackExport,
                                  std::string("U1")));
    EXPECT_TRUE(voice->state().is(Case::failed));
    EXPECT_EQ(voice->meta()->messages, 12);
}

namespace {

// The importing states of one import, in order.
std::vector<VoiceState::Importing> importingStates(const StateLog& log) {
    std::vector<VoiceState::Importing> out;
    for (const auto& state : log.states)
        if (const auto* importing = state.asImporting()) out.push_back(*importing);
    return out;
}

}  // namespace

// A mailbox or a chat export shows the messages read while it is read,
// counting everybody's, and the bar moves forward; the last count stays to the end.
TEST_F(VoiceStoreTest, AnImportShowsTheMessagesReadAsItGoes) {
    serveModel();
    struct Source {
        const char* name;
        std::function<QString()> file;
        VoiceImportFormat format;
        std::string user;
        std::int64_t messages;  // in the file, the user's and the others'
    };
    const std::vector<Source> sources = {
        {"mailbox", [this] { return mailbox(60, 5); }, VoiceImportFormat::mbox, "me@example.com", 65},
        {"chat export", [this] { return chatExport(12); }, VoiceImportFormat::slackExport, "U1", 13},
        {"text file", [this] { return textFileOf(20); }, VoiceImportFormat::text, "", 0},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        QDir(voiceDir).removeRecursively();
        auto voice = makeCoordinator();
        StateLog log(*voice);
        runTask(voice->importMessages(source.file(), source.format,
                                      source.user.empty() ? std::nullopt : std::optional(source.user)));
        const auto states = importingStates(log);
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(states.front().fraction, 0.0);
        EXPECT_EQ(states.front().messagesRead, 0);
        EXPECT_EQ(states.back().fraction, 1.0);
        EXPECT_EQ(states.back().messagesRead, source.messages);
        for (std::size_t i = 1; i < states.size(); ++i) {
            EXPECT_GE(states[i].messagesRead, states[i - 1].messagesRead);
            EXPECT_GE(states[i].fraction, states[i - 1].fraction);
        }
        // Without a throttle every message of a mailbox is one report.
        if (source.format == VoiceImportFormat::mbox) {
            EXPECT_EQ(states.size(), 67u);
        }
        EXPECT_FALSE(voice->state().is(Case::importing));
    }
}

// With a long interval the worker passes on the first report and the last one
// it held back (the whole mailbox read), so the final count is never lost to
// the throttle.
TEST_F(VoiceStoreTest, TheThrottleKeepsTheLastCountOfAnImport) {
    serveModel();
    Options options;
    options.progressInterval = 3600;
    auto voice = makeCoordinator(options);
    StateLog log(*voice);
    runTask(voice->importMessages(mailbox(60, 5), VoiceImportFormat::mbox, std::string("me@example.com")));
    const auto states = importingStates(log);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1].messagesRead, 1);
    EXPECT_LT(states[1].fraction, 0.1);
    EXPECT_EQ(states[2].messagesRead, 65);
    EXPECT_EQ(states[2].fraction, 1.0);
    EXPECT_EQ(voice->state(), VoiceState::ready());
}

// A text file written on Windows imports its messages; one in Latin-1 is
// refused as not UTF-8, apart from a file that cannot be read at all.
TEST_F(VoiceStoreTest, TextFilesOfEveryLineEndAndTheirCharset) {
    serveModel();
    auto voice = makeCoordinator();
    QByteArray windows;
    for (int i = 0; i < 12; ++i) windows += QByteArray::fromStdString(userMessage(i)) + "\r\n\r\n";
    runTask(voice->importMessages(writeFile(QStringLiteral("windows.txt"), windows), VoiceImportFormat::text));
    ASSERT_TRUE(voice->meta());
    EXPECT_EQ(voice->meta()->messages, 12);

    runTask(voice->importMessages(writeFile(QStringLiteral("latin1.txt"), "Caf\xE9 au lait tomorrow morning?\n"),
                                  VoiceImportFormat::text));
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importNotUTF8));
    runTask(voice->importMessages(root.filePath(QStringLiteral("gone.txt")), VoiceImportFormat::text));
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importUnreadable));
    EXPECT_EQ(voice->meta()->messages, 12);
}

TEST_F(VoiceStoreTest, SecondImportsAppendEvenWithoutAReadableSummary) {
    serveModel();
    auto voice = makeCoordinator();
    runTask(voice->importMessages(textFileOf(20), VoiceImportFormat::text));
    EXPECT_EQ(voice->meta()->messages, 20);
    // The same messages again are counted and skipped.
    runTask(voice->importMessages(textFileOf(20), VoiceImportFormat::text));
    EXPECT_EQ(voice->meta()->messages, 20);

    // A summary that is gone or broken never makes the next import drop the rows.
    for (const QByteArray& summary : {QByteArray(), QByteArray("{ not json")}) {
        QFile::remove(voiceFile("corpus.meta.json"));
        if (!summary.isEmpty()) writeFile(QStringLiteral("share/Parvelle/voice/corpus.meta.json"), summary);
        auto fresh = makeCoordinator();
        runTask(fresh->refresh());
        EXPECT_EQ(fresh->meta(), std::nullopt);
        QByteArray more;
        for (int i = 100; i < 105; ++i) more += QByteArray::fromStdString(userMessage(i)) + "\n\n";
        runTask(fresh->importMessages(writeFile(QStringLiteral("more.txt"), more), VoiceImportFormat::text));
        ASSERT_TRUE(fresh->meta());
        EXPECT_GE(fresh->meta()->messages, 25);
    }
    EXPECT_GE(corpusStore().load().size(), 25u);
}

TEST_F(VoiceStoreTest, PastedTextLeavesNoTemporaryFolder) {
    serveModel();
    auto voice = makeCoordinator();
    // Blank pastes change nothing, not even the state.
    StateLog log(*voice);
    runTask(voice->importPasted(QStringLiteral(" \n\n\t ")));
    EXPECT_TRUE(log.states.empty());
    EXPECT_FALSE(QFileInfo::exists(tempDir));

    QString pasted = QStringLiteral("\n\n");
    for (int i = 0; i < 5; ++i) pasted += QString::fromStdString(userMessage(i)) + QStringLiteral("\n\n");
    // While the import runs, the pasted text waits in a folder of the user's only, as pasted.
    QFile::Permissions mode;
    QByteArray written;
    workerHook = [&](VoiceCoordinator::Job) {
        const QStringList folders = pasteFolders();
        if (folders.size() != 1) return;
        const QString folder = QDir(tempDir).filePath(folders[0]);
        mode = QFileInfo(folder).permissions();
        QFile file(QDir(folder).filePath(QStringLiteral("pasted.txt")));
        if (file.open(QIODevice::ReadOnly)) written = file.readAll();
    };
    runTask(voice->importPasted(pasted));
    workerHook = nullptr;
    EXPECT_EQ(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(written, pasted.toUtf8());
    EXPECT_TRUE(voice->state().is(Case::corpusNotReady));
    EXPECT_EQ(voice->meta()->messages, 5);
    const auto rows = corpusStore().load();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].conversation, std::optional<std::string>("pasted"));
    EXPECT_EQ(rows[0].register_, VoiceEngine::VoiceRegister::chat);
    EXPECT_TRUE(pasteFolders().isEmpty());

    // A failed import (the folder read-only) leaves none either, and loses nothing.
    ReadOnlyFolder readOnly(voiceDir);
    if (!readOnly.holds()) GTEST_SKIP() << "cannot make a folder read-only here";
    runTask(voice->importPasted(QStringLiteral("One more message of mine that says a little more than eight words.")));
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importFailed));
    EXPECT_TRUE(pasteFolders().isEmpty());
    EXPECT_EQ(corpusStore().load().size(), 5u);
}

TEST_F(VoiceStoreTest, AReadOnlyVoiceFolderLosesNothing) {
    serveModel();
    storeCorpus(60);
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    ASSERT_EQ(voice->state(), VoiceState::ready());
    const QByteArray corpus = readVoiceFile("corpus.jsonl");
    const QByteArray profile = readVoiceFile("profile.txt");
    const QByteArray stamp = readVoiceFile("profile.meta.json");
    {
        ReadOnlyFolder readOnly(voiceDir);
        if (!readOnly.holds()) GTEST_SKIP() << "cannot make a folder read-only here";
        runTask(voice->importMessages(textFileOf(70, QStringLiteral("more.txt")), VoiceImportFormat::text));
        EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::importFailed));
        runTask(voice->rebuildProfile());
        EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::profile));
        EXPECT_FALSE(voice->forget());  // the deletion is reported as failed
        EXPECT_TRUE(voice->state().asCorpusNotReady());
        EXPECT_TRUE(voice->meta());  // what is left is shown
        EXPECT_TRUE(voice->profileStamp());
    }
    EXPECT_EQ(readVoiceFile("corpus.jsonl"), corpus);
    EXPECT_EQ(readVoiceFile("profile.txt"), profile);
    EXPECT_EQ(readVoiceFile("profile.meta.json"), stamp);
    EXPECT_TRUE(strayEntries().isEmpty());
}

TEST_F(VoiceStoreTest, ForgetStaysForgottenWhileWorkIsRunning) {
    serveModel();
    for (const auto job : {VoiceCoordinator::Job::profile, VoiceCoordinator::Job::import}) {
        auto voice = makeCoordinator();
        Barrier barrier;
        workerHook = [&](VoiceCoordinator::Job j) {
            if (j == job) barrier.arrive();
        };
        // An import that makes the corpus ready, then builds the profile.
        auto importing = voice->importMessages(textFileOf(60), VoiceImportFormat::text);
        ASSERT_TRUE(barrier.waitForArrival());
        EXPECT_EQ(voice->state(), job == VoiceCoordinator::Job::profile ? VoiceState::buildingProfile()
                                                                        : VoiceState::importing(0));
        voice->setDraft(QStringLiteral("a draft"));
        EXPECT_TRUE(voice->forget());
        barrier.open();
        runTask(std::move(importing));
        workerHook = nullptr;
        // Nothing came back: no files, no summary, no stamp, and the state says so.
        EXPECT_EQ(voice->state(), VoiceState::corpusNotReady(std::nullopt));
        EXPECT_EQ(voice->meta(), std::nullopt);
        EXPECT_EQ(voice->profileStamp(), std::nullopt);
        EXPECT_TRUE(voice->draft().isEmpty());
        for (const char* name : {"corpus.jsonl", "corpus.meta.json", "profile.txt", "profile.meta.json"})
            EXPECT_FALSE(QFile::exists(voiceFile(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(strayEntries().isEmpty()) << strayEntries().join(", ").toStdString();
    }
}

// One import or profile build at a time: a second import asked for while one
// runs is refused, and so are the import page and a profile rebuild; the
// first ends with every row of its own and of what was stored.
TEST_F(VoiceStoreTest, TwoImportsAskedTogetherLoseNothing) {
    serveModel();
    storeCorpus(10);
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    ASSERT_TRUE(voice->state().asCorpusNotReady());
    Barrier barrier;
    workerHook = [&](VoiceCoordinator::Job job) {
        if (job == VoiceCoordinator::Job::import) barrier.arrive();
    };
    QByteArray more;
    for (int i = 100; i < 170; ++i) more += QByteArray::fromStdString(userMessage(i)) + "\n\n";
    auto first = voice->importMessages(writeFile(QStringLiteral("big.txt"), more), VoiceImportFormat::text);
    ASSERT_TRUE(barrier.waitForArrival());
    EXPECT_TRUE(voice->isBusy());
    StateLog log(*voice);
    runTask(voice->importMessages(textFileOf(7, QStringLiteral("small.txt")), VoiceImportFormat::text));
    runTask(voice->importPasted(QString::fromStdString(userMessage(200))));
    voice->showImportPanel(true);  // "Import more messages" in the settings
    runTask(voice->rebuildProfile());
    EXPECT_TRUE(log.states.empty());  // every one refused: the import's page stays
    EXPECT_EQ(voice->state(), VoiceState::importing(0));
    QStringList pasteFolders = QDir(tempDir).entryList({QStringLiteral("voice-paste-*")}, QDir::Dirs);
    EXPECT_TRUE(pasteFolders.isEmpty());
    barrier.open();
    runTask(std::move(first));
    workerHook = nullptr;
    EXPECT_FALSE(voice->isBusy());
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_EQ(voice->meta()->messages, 80);
    EXPECT_EQ(corpusStore().load().size(), 80u);
    // Once it has ended, the next import runs.
    runTask(voice->importMessages(textFileOf(7, QStringLiteral("small.txt")), VoiceImportFormat::text));
    EXPECT_EQ(corpusStore().load().size(), 80u);  // the first seven are stored already
    EXPECT_TRUE(strayEntries().isEmpty());
}

// An import never replaces stored files that changed after it copied them:
// its commit is refused, its staging folder goes, the stored corpus stays.
TEST_F(VoiceStoreTest, ACommitNeverReplacesFilesChangedSinceItsCopy) {
    storeCorpus(10);
    const auto staged = [&] {
        return VoiceStaging::importMessages(voiceDir, textFileOf(20).toStdString(), VoiceImportFormat::text,
                                            std::nullopt, true, std::nullopt);
    };
    VoiceStaging::ImportOutcome outcome = staged();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.added, 10);  // the first ten are stored already
    storeCorpus(12);  // another writer, after the copy
    const QByteArray changed = readVoiceFile("corpus.jsonl");
    EXPECT_FALSE(VoiceStaging::commitImport(outcome, voiceDir));
    EXPECT_EQ(readVoiceFile("corpus.jsonl"), changed);
    EXPECT_TRUE(strayEntries().isEmpty());

    // Untouched, the same import commits.
    outcome = staged();
    EXPECT_TRUE(VoiceStaging::commitImport(outcome, voiceDir));
    EXPECT_EQ(outcome.added, 8);
    EXPECT_EQ(corpusStore().load().size(), 20u);
    EXPECT_TRUE(strayEntries().isEmpty());
}

// A staging folder never outlives the coordinator: one left behind is gone
// when the next coordinator starts, and a worker that ends after its
// coordinator removes its own, the pasted text's folder too.
TEST_F(VoiceStoreTest, NoStagingFolderOutlivesItsCoordinator) {
    serveModel();
    QDir().mkpath(voiceFile(QStringLiteral(".staging-left-behind/inner")));
    writeFile(QStringLiteral("share/Parvelle/voice/.staging-left-behind/corpus.jsonl"), "{}\n");
    makeCoordinator();
    EXPECT_TRUE(strayEntries().isEmpty()) << strayEntries().join(", ").toStdString();

    for (const auto job : {VoiceCoordinator::Job::import, VoiceCoordinator::Job::profile}) {
        storeCorpus(10);
        auto voice = makeCoordinator();
        Barrier barrier;
        workerHook = [&](VoiceCoordinator::Job j) {
            if (j == job) barrier.arrive();
        };
        QString pasted;
        for (int i = 0; i < 60; ++i) pasted += QString::fromStdString(userMessage(i)) + QStringLiteral("\n\n");
        auto importing = voice->importPasted(pasted);
        ASSERT_TRUE(barrier.waitForArrival());
        voice.reset();  // the app quits while the worker runs
        barrier.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        workerHook = nullptr;
        EXPECT_TRUE(strayEntries().isEmpty()) << strayEntries().join(", ").toStdString();
        EXPECT_TRUE(QDir(tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 01000000;
    return info.st_mode & 07777;
}

// The process's file-creation mask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

const QStringList voiceFiles = {QStringLiteral("corpus.jsonl"), QStringLiteral("corpus.meta.json"),
                                QStringLiteral("profile.txt"), QStringLiteral("profile.meta.json")};

}  // namespace

// The voice folder holds the user's own mail and chats: under the usual mask
// the folder, the staging folders and every file in them are the user's
// alone, and a folder an earlier version left open to everyone is taken from
// them as soon as a coordinator opens it.
TEST_F(VoiceStoreTest, TheVoiceFolderIsTheUsersAlone) {
    serveModel();
    const Umask usual(022);
    const QString box = mailbox(60, 5);
    {
        auto voice = makeCoordinator();
        runTask(voice->importMessages(box, VoiceImportFormat::mbox, std::string("me@example.com")));
        ASSERT_EQ(voice->state(), VoiceState::ready()) << voice->state().describe();
    }
    EXPECT_EQ(modeOf(voiceDir), 0700u);
    for (const QString& name : voiceFiles) EXPECT_EQ(modeOf(voiceFile(name)), 0600u) << name.toStdString();

    // The staging folders of an appending import and of a profile build, and
    // what they hold (the copies of the stored corpus among it).
    const auto imported = VoiceStaging::importMessages(voiceDir, std::filesystem::path(box.toStdString()),
                                                       VoiceImportFormat::mbox, std::string("me@example.com"), true,
                                                       std::nullopt);
    const auto built = VoiceStaging::buildProfile(voiceDir, std::string(64, 'a'), VoicePronoun::they,
                                                  [] { return QDateTime::currentDateTimeUtc(); });
    ASSERT_FALSE(imported.error);
    ASSERT_TRUE(built.stamp);
    for (const QString& folder : {imported.folder, built.folder}) {
        EXPECT_EQ(modeOf(folder), 0700u);
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(names.size(), 2);
        for (const QString& name : names) EXPECT_EQ(modeOf(QDir(folder).filePath(name)), 0600u) << name.toStdString();
    }
    VoiceStaging::discard(imported.folder);
    VoiceStaging::discard(built.folder);

    // Opened to everyone, as an earlier version wrote it, with a link to a
    // file elsewhere.
    QFile::setPermissions(voiceDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const QString& name : voiceFiles)
        QFile::setPermissions(voiceFile(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString elsewhere = writeFile(QStringLiteral("elsewhere.txt"), "mine");
    ASSERT_TRUE(QFile::link(elsewhere, voiceFile(QStringLiteral("link"))));
    ASSERT_EQ(modeOf(voiceDir), 0755u);
    ASSERT_EQ(modeOf(voiceFile(QStringLiteral("profile.txt"))), 0644u);
    auto voice = makeCoordinator();
    EXPECT_EQ(modeOf(voiceDir), 0700u);
    for (const QString& name : voiceFiles) EXPECT_EQ(modeOf(voiceFile(name)), 0600u) << name.toStdString();
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    runTask(voice->refresh());
    EXPECT_EQ(voice->state(), VoiceState::ready()) << voice->state().describe();
}

// What an import added is said on the page that follows it, and no longer
// once another page shows.
TEST_F(VoiceStoreTest, AnImportSaysHowManyMessagesItAdded) {
    serveModel();
    auto voice = makeCoordinator();
    runTask(voice->importMessages(textFileOf(20), VoiceImportFormat::text));
    EXPECT_TRUE(voice->state().asCorpusNotReady());
    EXPECT_EQ(voice->importAdded(), 20);
    runTask(voice->importMessages(textFileOf(20), VoiceImportFormat::text));
    EXPECT_EQ(voice->importAdded(), 0);  // all of them were there already
    runTask(voice->importMessages(textFileOf(70), VoiceImportFormat::text));
    EXPECT_EQ(voice->state(), VoiceState::ready());  // through the profile build
    EXPECT_EQ(voice->importAdded(), 50);
    runTask(voice->rewriteClipboard());  // an empty clipboard: another page
    EXPECT_EQ(voice->importAdded(), std::nullopt);
    runTask(voice->importMessages(root.filePath(QStringLiteral("gone.txt")), VoiceImportFormat::text));
    EXPECT_EQ(voice->importAdded(), std::nullopt);
}

// The model download stops when the coordinator goes: nothing of it is left
// running or connected.
TEST_F(VoiceStoreTest, TheDownloadStopsWithItsCoordinator) {
    serveModel(false);
    Answer pull = Answer::lines({R"({"status":"pulling abc","digest":"abc","completed":1,"total":8})"});
    pull.pieces.push_back({600000, R"({"status":"success"})"});
    server.enqueue("POST", "/api/pull", pull);
    auto voice = makeCoordinator();
    bool ended = false;
    auto watch = [](QCoro::Task<> download, bool& done) -> QCoro::Task<> {
        co_await download;
        done = true;
    };
    auto watching = watch(voice->downloadModel(), ended);
    ASSERT_TRUE(waitUntil([&] { return voice->state() == VoiceState::pullingModel(1, 8); }, 5000));
    voice.reset();
    EXPECT_TRUE(waitUntil([&] { return ended; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 5000));
}

TEST_F(VoiceStoreTest, ForgetClearsEverything) {
    serveModel();
    storeCorpus(60);
    const std::string draft = "We will meet Anna on Friday to go over the budget for the spring launch.";
    server.enqueue("POST", "/api/chat", streamedReply(draft));
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    voice->setDraft(QString::fromStdString(draft));
    runTask(voice->rewrite());
    runTask(voice->tryAgain());
    ASSERT_TRUE(voice->lastRewrite());
    int attemptSignals = 0;
    QObject::connect(voice.get(), &VoiceCoordinator::attemptChanged, [&] { ++attemptSignals; });
    EXPECT_TRUE(voice->forget());
    EXPECT_EQ(voice->state(), VoiceState::corpusNotReady(std::nullopt));
    EXPECT_EQ(voice->lastRewrite(), std::nullopt);
    EXPECT_TRUE(voice->rewrittenDraft().isEmpty());
    EXPECT_TRUE(voice->draft().isEmpty());
    EXPECT_EQ(voice->attempt(), 0);
    EXPECT_EQ(attemptSignals, 1);
    EXPECT_TRUE(QDir(voiceDir).isEmpty());
    EXPECT_TRUE(voice->forget());  // nothing left to delete is no failure
    EXPECT_EQ(attemptSignals, 1);
}

TEST_F(VoiceStoreTest, DownloadWithProgressThenReady) {
    serveModel(false);
    storeCorpus(60);
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    ASSERT_EQ(voice->state(), VoiceState::modelMissing());
    server.enqueue("POST", "/api/pull",
                   Answer::lines({R"({"status":"pulling manifest"})",
                                  R"({"status":"pulling abc","digest":"abc","completed":1000,"total":8000})",
                                  R"({"status":"pulling abc","digest":"abc","completed":8000,"total":8000})",
                                  R"({"status":"success"})"},
                                 20));
    StateLog log(*voice);
    // The server holds the model once the pull has been asked for.
    QObject::connect(&server, &FakeOllama::Server::requestReceived, [&] {
        if (!server.requestsTo("/api/pull").isEmpty()) serveModel(true);
    });
    runTask(voice->downloadModel());
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_EQ(log.states.front(), VoiceState::pullingModel(0, 0));
    std::vector<std::pair<std::int64_t, std::int64_t>> bytes;
    for (const auto& s : log.states)
        if (const auto* p = s.asPullingModel()) bytes.push_back({p->completed, p->total});
    EXPECT_NE(std::find(bytes.begin(), bytes.end(), std::make_pair<std::int64_t, std::int64_t>(1000, 8000)),
              bytes.end());
    EXPECT_EQ(nlohmann::json::parse(server.requestsTo("/api/pull")[0].body.toStdString())["name"], "gemma4:12b");
}

TEST_F(VoiceStoreTest, DownloadFailures) {
    serveModel(false);
    {
        // Too little memory: not even asked.
        auto voice = makeCoordinator({.physicalMemory = 8ull << 30});
        runTask(voice->downloadModel());
        EXPECT_EQ(voice->state(), VoiceState::insufficientMemory());
        EXPECT_TRUE(server.requestsTo("/api/pull").isEmpty());
    }
    struct Row {
        const char* what;
        Answer answer;
    };
    std::vector<Row> rows = {
        {"an error line", Answer::lines({R"({"status":"pulling","completed":5,"total":10})",
                                         R"({"error":"manifest unknown"})"})},
        {"an error status", Answer::json(500, R"({"error":"no space"})")},
    };
    {
        Answer dropped = Answer::lines({R"({"status":"pulling","completed":5,"total":10})"});
        dropped.dropAtEnd = true;
        rows.push_back({"a stream that breaks off", dropped});
    }
    for (auto& row : rows) {
        auto voice = makeCoordinator();
        server.enqueue("POST", "/api/pull", row.answer);
        runTask(voice->downloadModel());
        // Reports still queued when the pull failed do not overwrite the failure.
        QCoreApplication::processEvents();
        EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::download)) << row.what;
    }
}
