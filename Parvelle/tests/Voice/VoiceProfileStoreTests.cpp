// The profile store: the stamp's exact layout, the stale rule, reading
// failures and forgetting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "Parvelle/Voice/VoiceProfileStore.h"
#include "Voice/ReadOnlyFolder.h"

using namespace Parvelle;

namespace {

// Exercises the voice profile store in a fresh temporary folder for each test: writing the profile
// text and its JSON stamp, reading both back, the rule that marks a stored profile stale, stamps
// that fail to decode, the corpus fingerprint, forgetting, and file permissions. Tests write
// through the store and inspect the files directly with the fixture's put and read helpers, or
// plant files and read them through the store. The store's folder sits three levels below the
// temporary folder and exists only once a write or put creates it. sha, 64 copies of one hex
// digit, is the corpus digest most stamps record.
const std::string sha(64, 'a');

class VoiceProfileStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members initialise in declaration order: dir first, then folder inside it, then the store on
    // folder; reordering them would read folder before it is set.
    QString folder = dir.filePath(QStringLiteral("deep/er/voice"));
    VoiceProfileStore store{folder};

    void put(const QString& name, const QByteArray& bytes) {
        // mkpath creates any missing parents, so put works before the store has written anything.
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile file(QDir(folder).filePath(name));
        // A missing file reads as an empty array rather than failing the test here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Parses ISO text with optional milliseconds; a trailing Z makes the time UTC.
    static QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }
};

}  // namespace

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    // lstat reads the entry itself, not a symlink's target; on failure, 01000000 lies outside the
    // 07777 mask, so it never equals an expected mode.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 01000000;
    return info.st_mode & 07777;
}

}  // namespace

// Under the usual mask the profile files are the user's alone in a folder of
// the user's alone; a folder written with wider modes is tightened, its
// corpus files with it.
TEST_F(VoiceProfileStoreTest, TheFilesAreTheUsersAlone) {
    // Under umask 022 new folders would come out 0755 and files 0644, so 0700 and 0600 can only
    // come from the store; the old mask is kept so it can be restored.
    const mode_t saved = ::umask(022);
    store.write("Writes plainly.\n", sha, "he", at("2026-03-14T09:26:53Z"));
    EXPECT_EQ(modeOf(folder), 0700u);
    // The parent folders keep the mode the mask gave them; only the store's own folder is
    // tightened.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("deep/er"))), 0755u);
    EXPECT_EQ(modeOf(store.profileURL()), 0600u);
    EXPECT_EQ(modeOf(store.stampURL()), 0600u);

    put(QStringLiteral("corpus.jsonl"), "{}\n");
    // The folder and both profile files are widened to 0755 and the corpus file to 0644 before a
    // second write.
    for (const QString& path : {folder, store.profileURL(), store.stampURL()}) ::chmod(QFile::encodeName(path), 0755);
    ::chmod(QFile::encodeName(QDir(folder).filePath(QStringLiteral("corpus.jsonl"))), 0644);
    store.write("Writes loosely.\n", sha, "she", at("2026-03-15T09:26:53Z"));
    ::umask(saved);
    // The second write brings the folder back to 0700 and every file in it, the corpus file too,
    // to 0600.
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const QString& name : {VoiceProfileStore::profileName, VoiceProfileStore::stampName, QStringLiteral("corpus.jsonl")})
        EXPECT_EQ(modeOf(QDir(folder).filePath(name)), 0600u) << name.toStdString();
}

TEST_F(VoiceProfileStoreTest, WriteCreatesTheFolderAndTheExactStampLayout) {
    const QDateTime builtAt = at("2026-03-14T09:26:53.250Z");
    const auto stamp = store.write("Writes plainly.\n", sha, "he", builtAt);
    // write answers with the time it was given, milliseconds included.
    EXPECT_EQ(stamp.builtAt, builtAt);  // full precision in what write answers
    EXPECT_EQ(read(VoiceProfileStore::profileName), QByteArray("Writes plainly.\n"));
    // The stamp is pretty-printed JSON with sorted keys, a two-space indent, space-colon-space
    // separators, the time cut to whole UTC seconds, and no final newline.
    EXPECT_EQ(read(VoiceProfileStore::stampName),
              QByteArray("{\n  \"builtAt\" : \"2026-03-14T09:26:53Z\",\n  \"corpusSHA256\" : \"" +
                         QByteArray::fromStdString(sha) + "\",\n  \"pronoun\" : \"he\"\n}"));
    // Read back it carries whole seconds, so it differs from what write answered.
    const auto readBack = store.stamp();
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->builtAt, at("2026-03-14T09:26:53Z"));
    // The read-back time has lost its 250 milliseconds, so the two stamps compare unequal.
    EXPECT_FALSE(*readBack == stamp);
    EXPECT_EQ(store.load(), std::string("Writes plainly.\n"));

    // A second write replaces both files; a local time is written in UTC.
    const QDateTime local(QDate(2026, 3, 15), QTime(10, 0, 1), QTimeZone(3600));
    store.write("Writes loosely.\n", std::string(64, 'b'), "they", local);
    EXPECT_EQ(store.load(), std::string("Writes loosely.\n"));
    EXPECT_TRUE(read(VoiceProfileStore::stampName).contains("\"2026-03-15T09:00:01Z\""));
    EXPECT_EQ(store.stamp()->pronoun, "they");
}

TEST_F(VoiceProfileStoreTest, StaleRule) {
    EXPECT_TRUE(store.isStale(sha, "they"));  // nothing stored
    store.write("Profile.\n", sha, "they", at("2026-01-01T00:00:00Z"));
    EXPECT_FALSE(store.isStale(sha, "they"));
    EXPECT_TRUE(store.isStale(sha, "she"));                 // pronoun changed
    EXPECT_TRUE(store.isStale(std::string(64, 'c'), "they"));  // corpus changed
    QFile::remove(store.profileURL());
    EXPECT_TRUE(store.isStale(sha, "they"));  // stamp without its text
    // Bytes that are not valid UTF-8 make load fail, and a profile that cannot load counts as
    // stale even beside a matching stamp.
    put(VoiceProfileStore::profileName, QByteArray("\xFF\xFE not UTF-8"));
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_TRUE(store.isStale(sha, "they"));
}

TEST_F(VoiceProfileStoreTest, StampsThatDoNotDecode) {
    // Each row replaces the stamp file, and the store must refuse every one, including a time with
    // fractional seconds, a time with no zone and a day that does not exist.
    const std::vector<std::pair<const char*, QByteArray>> rows = {
        {"not JSON", "{ this is not json"},
        {"an array", "[]"},
        {"fractional seconds", R"({"builtAt":"2026-03-14T09:26:53.5Z","corpusSHA256":"x","pronoun":"he"})"},
        {"no pronoun", R"({"builtAt":"2026-03-14T09:26:53Z","corpusSHA256":"x"})"},
        {"pronoun not text", R"({"builtAt":"2026-03-14T09:26:53Z","corpusSHA256":"x","pronoun":3})"},
        {"date without zone", R"({"builtAt":"2026-03-14T09:26:53","corpusSHA256":"x","pronoun":"he"})"},
        {"impossible date", R"({"builtAt":"2026-02-30T09:26:53Z","corpusSHA256":"x","pronoun":"he"})"},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : rows) {
        put(VoiceProfileStore::stampName, bytes);
        EXPECT_EQ(store.stamp(), std::nullopt) << what;
    }
    // Other keys are ignored and an offset is read as the instant it names.
    put(VoiceProfileStore::stampName,
        R"({"extra":1,"builtAt":"2026-03-14T10:26:53+01:00","corpusSHA256":"x","pronoun":"she"})");
    const auto stamp = store.stamp();
    ASSERT_TRUE(stamp);
    // +01:00 names the same instant as one hour earlier in UTC.
    EXPECT_EQ(stamp->builtAt, at("2026-03-14T09:26:53Z"));
    EXPECT_EQ(stamp->pronoun, "she");
}

TEST_F(VoiceProfileStoreTest, FingerprintAndForget) {
    put(QStringLiteral("corpus.jsonl"), QByteArray("abc"));
    // The fingerprint of the three bytes is compared with a fixed 64-character lowercase hex
    // digest.
    EXPECT_EQ(VoiceProfileStore::fingerprint(QDir(folder).filePath(QStringLiteral("corpus.jsonl"))),
              std::string("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A path that does not exist gives no fingerprint rather than an error.
    EXPECT_EQ(VoiceProfileStore::fingerprint(QDir(folder).filePath(QStringLiteral("absent"))), std::nullopt);
    EXPECT_EQ(VoiceProfileStore::fingerprint(folder), std::nullopt);  // a folder is no file

    // forget tolerates missing files: having nothing to remove is not an error.
    EXPECT_NO_THROW(store.forget());  // neither file present
    put(VoiceProfileStore::stampName, "{}");
    // With only the stamp present, forget removes it without needing the profile.
    store.forget();  // only the stamp present
    EXPECT_FALSE(QFile::exists(store.stampURL()));
    store.write("P\n", sha, "he", at("2026-01-01T00:00:00Z"));
    store.forget();
    EXPECT_FALSE(QFile::exists(store.profileURL()));
    EXPECT_FALSE(QFile::exists(store.stampURL()));
}

TEST_F(VoiceProfileStoreTest, ReadOnlyFolderThrowsAndKeepsWhatWasStored) {
    store.write("Kept.\n", sha, "he", at("2026-01-01T00:00:00Z"));
    {
        ParvelleTest::ReadOnlyFolder readOnly(folder);
        // When the folder cannot be made read-only here, the test is skipped rather than failed.
        if (!readOnly.holds()) GTEST_SKIP() << "this file system cannot make a folder read-only";
        // Both write and forget throw VoiceProfileStoreError rather than returning quietly.
        EXPECT_THROW(store.write("New.\n", sha, "she", at("2026-02-01T00:00:00Z")), VoiceProfileStoreError);
        EXPECT_THROW(store.forget(), VoiceProfileStoreError);
    }
    // Once the read-only guard is gone, the profile and stamp from the first write are still
    // there, so the failed calls left both untouched.
    EXPECT_EQ(store.load(), std::string("Kept.\n"));
    EXPECT_EQ(store.stamp()->pronoun, "he");
}
