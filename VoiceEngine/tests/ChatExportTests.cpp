/*
 * Tests the chat-export reader on a small folder export and on zip archives. The checks cover its
 * audit counts, the unescaping of mentions, links and entities, the conversion of timestamps, the
 * resolving of a user by id or display name, and its errors. The zip archives are built by a
 * Python script, and the tests check that an archive is refused when an entry escapes the
 * extraction folder or is a symbolic link, or when its listed or actual unpacked size passes a
 * limit. The zip tests point TMPDIR at a private folder and compare the extraction folders before
 * and after, so a leftover folder after success or failure is caught. Tests that need python3 and
 * unzip skip without them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "ImportTestSupport.h"
#include "VoiceEngine/ChatExportReader.h"

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceImporter;
namespace fs = std::filesystem;

namespace {

// The users cover each naming fallback: a display name, an empty display name falling back to the
// real name, no profile falling back to name, and a profile that is not an object falling back to
// the id. They also hold an empty id and a missing id, which slackUsers drops.
const char* kUsers = R"([
  {"id": "U1", "name": "alice", "profile": {"display_name": "Team Lead", "real_name": "Alice A"}},
  {"id": "U2", "name": "bob", "profile": {"display_name": "", "real_name": "Bob B"}},
  {"id": "U3", "name": "carol"},
  {"id": "U4", "profile": "not an object"},
  {"id": ""},
  {"name": "no id"}
])";

// Seven entries sit in the two channels' day files, and a non-JSON file is added that the reader
// must pass over.
void writeExport(const fs::path& root) {
    VoiceTest::writeFile(root / "users.json", kUsers);
    VoiceTest::writeFile(root / "channels.json", "[]");
    // The first message holds every markup kind at once. The last has an empty subtype, which does
    // not set it aside, and a timestamp that is not a number.
    VoiceTest::writeFile(root / "general/2023-11-14.json", R"([
      {"type": "message", "user": "U1", "text": "Hello <@U2> and <@U999|bob> in <#C1|general> &amp;lt;", "ts": "1700000000.123456"},
      {"type": "message", "subtype": "channel_join", "user": "U1", "text": "joined"},
      {"type": "message", "user": "U2", "text": "not mine"},
      {"bot_id": "B1", "text": "a bot"},
      {"subtype": "", "user": "U1", "text": "<!here> <!subteam^S1> <!subteam^S1|@team> <https://x.example|link> <https://y.example>", "ts": "abc"}
    ])");
    // A numeric ts and no text field still make a row; a type other than message does not.
    VoiceTest::writeFile(root / "random/2023-11-15.json", R"([
      {"type": "message", "user": "U1", "ts": 1700000001},
      {"type": "file", "user": "U1", "text": "x"}
    ])");
    VoiceTest::writeFile(root / "random/notes.txt", "ignored");
}

// Builds a zip archive with Python's zipfile: entries as (name, data), and
// symbolic links as (name, target) with the link mode set.
const char* kPythonZip = R"PY(
import json, sys, zipfile, stat
path, spec = sys.argv[1], json.loads(sys.argv[2])
with zipfile.ZipFile(path, "w") as z:
    for name, data, link in spec:
        if link:
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, data)
        else:
            z.writestr(name, data)
)PY";

// Builds the JSON array the Python script reads, escaping only quotes and backslashes. For
// example, ("x", "y", true) gives [["x", "y", true]].
std::string zipSpec(const std::vector<std::tuple<std::string, std::string, bool>>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, data, link] = entries[i];
        auto q = [](const std::string& s) {
            std::string r = "\"";
            for (char c : s) {
                if (c == '"' || c == '\\') r.push_back('\\');
                r.push_back(c);
            }
            return r + "\"";
        };
        out += (i ? ", [" : "[") + q(name) + ", " + q(data) + ", " + (link ? "true" : "false") + "]";
    }
    return out + "]";
}

// Archives are extracted under the temporary folder. A test that watches for the
// folders it leaves behind gets a temporary folder of its own, so the extractions
// of tests running beside it are not taken for its own.
class PrivateTemporaryFolder {
public:
    // fs::temp_directory_path reads TMPDIR, so the extractions of this test land only in folder_.
    // The earlier value is saved so that it can be put back.
    PrivateTemporaryFolder() {
        if (const char* was = std::getenv("TMPDIR")) previous_ = was;
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    // The destructor's body runs before folder_ is destroyed, so TMPDIR is restored before the
    // folder is removed. Copying is deleted so that the restore happens once.
    ~PrivateTemporaryFolder() {
        if (previous_) ::setenv("TMPDIR", previous_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

private:
    VoiceTest::TempDir folder_;
    std::optional<std::string> previous_;
};

// rfind with position 0 is a starts-with test on each entry's name.
std::set<std::string> extractionFolders() {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind("voice-slack-zip-", 0) == 0) found.insert(e.path().string());
    return found;
}

}  // namespace

// "team lead" matches U1's display name without regard to case.
TEST(ChatExport, ReadsAFolderExport) {
    VoiceTest::TempDir dir;
    writeExport(dir.path());
    const auto result = readSlackExport(dir.path(), std::string("team lead"));
    const auto& a = result.audit;
    EXPECT_EQ(a.messagesSeen, 7);
    EXPECT_EQ(a.subtypes, 2);
    EXPECT_EQ(a.otherAuthors, 2);
    EXPECT_EQ(a.read, 3);
    EXPECT_EQ(a.sourceKind, "folder");
    ASSERT_EQ(result.rows.size(), 3u);
    // <@U2> takes U2's real name because its display name is empty, and the label in <@U999|bob>
    // stands for an unknown id. The doubly escaped entity comes out as a single "<".
    EXPECT_EQ(result.rows[0].text, "Hello @Bob B and @bob in #general <");
    // Fractional seconds are dropped, and the time is given in UTC with a Z suffix.
    EXPECT_EQ(result.rows[0].ts, "2023-11-14T22:13:20Z");
    EXPECT_EQ(result.rows[0].conversation, "general");
    EXPECT_EQ(result.rows[0].source, "slack");
    EXPECT_EQ(result.rows[1].text, "@here @S1 @team link https://y.example");
    EXPECT_EQ(result.rows[1].ts, "");
    // The second channel's row has empty text, and its numeric ts is one second past the first
    // row's whole seconds.
    EXPECT_EQ(result.rows[2].text, "");
    EXPECT_EQ(result.rows[2].ts, "2023-11-14T22:13:21Z");
    EXPECT_EQ(result.rows[2].conversation, "random");

    // The two users with an empty or missing id are dropped. The rest are ordered by name byte by
    // byte, so upper-case names come before "carol".
    const auto users = slackUsers(dir.path());
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0].name, "Bob B");
    EXPECT_EQ(users[1].name, "Team Lead");
    EXPECT_EQ(users[2], (VoiceSlackUser{"U4", "U4"}));
    EXPECT_EQ(users[3], (VoiceSlackUser{"U3", "carol"}));
}

// Progress goes channel by channel, file by file, with the messages read so
// far; it ends with every message of the export and the whole share.
TEST(ChatExport, ReportsTheMessagesReadChannelByChannel) {
    VoiceTest::TempDir dir;
    writeExport(dir.path());
    VoiceTest::writeFile(dir / "random/2023-11-16.json", R"([{"type": "message", "user": "U2", "text": "later"}])");
    // ProgressLog records each report as a pair of messages read and share done.
    VoiceTest::ProgressLog log;
    const auto result = readWithAudit(dir.path(), VoiceImportFormat::slackExport, std::string("team lead"),
                                      std::nullopt, log.callback());
    // The extra day file adds one message by another author, so one more entry is seen and the
    // count is 8.
    EXPECT_EQ(result.audit.messagesSeen, 8);
    EXPECT_TRUE(log.steady());
    ASSERT_FALSE(log.reports.empty());
    EXPECT_EQ(log.reports.front(), (std::pair<std::int64_t, double>{0, 0.0}));
    EXPECT_EQ(log.reports.back(), (std::pair<std::int64_t, double>{8, 1.0}));
    // The first of two channels done: half the share, its five messages read.
    EXPECT_NE(std::find(log.reports.begin(), log.reports.end(), std::pair<std::int64_t, double>{5, 0.5}),
              log.reports.end());
}

// The map goes from id to display name. "Sam" is both an id and a display name, and "sam" differs
// from "Sam" only in case.
TEST(ChatExport, ResolvingUsers) {
    const SlackNames names = {{"U1", "Team Lead"}, {"U2", "Sam"}, {"U3", "sam"}, {"Sam", "x"}};
    EXPECT_EQ(resolveUser(std::string("U1"), names), "U1");
    EXPECT_EQ(resolveUser(std::string("TEAM LEAD"), names), "U1");
    EXPECT_EQ(resolveUser(std::string("Sam"), names), "Sam");  // an id wins at once
    EXPECT_THROW(resolveUser(std::string("sAm"), names), VoiceImportError);  // two display names
    EXPECT_EQ(resolveUser(std::string("anyone"), {}), "anyone");
    // With no user at all, the reader fails instead of guessing one.
    try {
        resolveUser(std::nullopt, names);
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unresolvedUser("the slack-export reader needs a user id, pass a user"));
    }
    try {
        resolveUser(std::string("nobody"), names);
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unresolvedUser("user nobody matches no id and no display name in users.json"));
    }
}

// U3 is a known id with no messages, a day file holding an object instead of an array is
// unreadable and named in the error, and a plain file or a missing path is not a folder.
TEST(ChatExport, ErrorsOfTheFolderReader) {
    VoiceTest::TempDir dir;
    writeExport(dir.path());
    try {
        readSlackExport(dir.path(), std::string("U3"));
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::noMessagesForUser("U3", "U3"));
    }
    VoiceTest::writeFile(dir / "random/2023-11-16.json", "{\"not\": \"an array\"}");
    try {
        readSlackExport(dir.path(), std::string("U1"));
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unreadable((dir / "random/2023-11-16.json").string()));
    }
    VoiceTest::writeFile(dir / "file.json", "[]");
    for (const fs::path& p : {dir / "file.json", dir / "missing"}) {
        try {
            readSlackExport(p, std::string("U1"));
            FAIL();
        } catch (const VoiceImportError& e) {
            EXPECT_EQ(e, VoiceImportError::notADirectory(p.string()));
        }
    }
}

TEST(ChatExport, MarkupAndTimes) {
    const SlackNames names = {{"U123", "Ann"}};
    struct Case {
        const char* in;
        const char* out;
    };
    // The edge cases include an empty label falling back to the name ("<@U123|>"), a subteam
    // keeping all text after its first caret, and a stray "<" kept as text.
    const Case cases[] = {
        {"<@U123>", "@Ann"},           {"<@U999|bob>", "@bob"},   {"<@U999>", "@U999"},
        {"<#C1|general>", "#general"}, {"<#C1>", "#C1"},          {"<!here>", "@here"},
        {"<!subteam^S1>", "@S1"},      {"<!subteam^S1|@team>", "@team"}, {"<!subteam^S1^x>", "@S1^x"},
        {"<mailto:a@b.c|a@b.c>", "a@b.c"}, {"<https://x>", "https://x"}, {"<@U123|>", "@Ann"},
        {"&amp;lt;", "<"},             {"a &gt; b &amp; c", "a > b & c"}, {"<a<b>", "<ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(unescapeSlack(c.in, names), c.out) << c.in;
    EXPECT_EQ(slackTimestampFromString("1700000000.123456"), "2023-11-14T22:13:20Z");
    EXPECT_EQ(slackTimestampFromString("abc"), "");
    // A leading space or "inf" makes the timestamp empty instead of parsed.
    EXPECT_EQ(slackTimestampFromString(" 1700000000"), "");
    EXPECT_EQ(slackTimestampFromString("inf"), "");
    EXPECT_EQ(slackTimestampFromNumber(0), "1970-01-01T00:00:00Z");
    // Only a full listing row whose permissions start with l counts as a link; a short "lrwx" does
    // not.
    EXPECT_TRUE(isSymbolicLinkRow("lrwxrwxrwx  3.0 unx        6 bx stor 24-Mar-05 09:04 link"));
    EXPECT_FALSE(isSymbolicLinkRow("-rw-r--r--  3.0 unx        6 tx stor 24-Mar-05 09:04 file"));
    EXPECT_FALSE(isSymbolicLinkRow("Archive:  x.zip"));
    EXPECT_FALSE(isSymbolicLinkRow("lrwx"));
}

TEST(ChatExport, ReadsAZipArchiveAndRemovesItsFolder) {
    if (!VoiceTest::hasPython() || !fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "needs python3 and unzip";
    const PrivateTemporaryFolder temporary;
    VoiceTest::TempDir dir;
    const auto before = extractionFolders();
    // The upper-case .ZIP still marks the file as a zip, and the entries sit under one top folder.
    const fs::path archive = dir / "Export.ZIP";
    VoiceTest::python(kPythonZip,
                      {archive.string(),
                       zipSpec({{"export/users.json", "[{\"id\": \"U1\", \"name\": \"ann\"}]", false},
                                {"export/general/2024-01-01.json",
                                 "[{\"type\": \"message\", \"user\": \"U1\", \"text\": \"hi\", \"ts\": \"0\"}]", false}})});
    // "ann" resolves by the user's name field because users.json gives no profile.
    const auto result = readSlackExport(archive, std::string("ann"));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].text, "hi");
    EXPECT_EQ(result.rows[0].conversation, "general");
    EXPECT_EQ(result.audit.sourceKind, "zip");
    EXPECT_EQ(slackUsers(archive), (std::vector<VoiceSlackUser>{{"U1", "ann"}}));
    // Both readSlackExport and slackUsers extracted the archive, and both removed their folders.
    EXPECT_EQ(extractionFolders(), before);
    // A failure after extraction still removes the folder.
    EXPECT_THROW(readSlackExport(archive, std::string("nobody")), VoiceImportError);
    EXPECT_EQ(extractionFolders(), before);

    // A folder named like an archive is a folder.
    fs::create_directories(dir / "folder.zip");
    // The kind is chosen by what the path is and not by its name, and a missing .zip path is not a
    // zip.
    EXPECT_EQ(sourceKind(dir / "folder.zip"), "folder");
    EXPECT_FALSE(isZip(dir / "missing.zip"));
}

TEST(ChatExport, RefusesEscapingEntriesBeforeExtracting) {
    if (!VoiceTest::hasPython() || !fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "needs python3 and unzip";
    const PrivateTemporaryFolder temporary;
    VoiceTest::TempDir dir;
    const auto before = extractionFolders();
    struct Case {
        std::vector<std::tuple<std::string, std::string, bool>> entries;
        std::string refused;  // the entry name, or the start of the listing line
    };
    // The cases are a parent step, an absolute path, a drive path, a backslash parent step and a
    // symbolic link. The link is refused by its listing line, not by its name.
    const Case cases[] = {
        {{{"users.json", "[]", false}, {"../evil.txt", "x", false}}, "../evil.txt"},
        {{{"/etc/x", "x", false}}, "/etc/x"},
        {{{"C:\\temp\\x", "x", false}}, "C:\\temp\\x"},
        {{{"a\\..\\b", "x", false}}, "a\\..\\b"},
        {{{"users.json", "[]", false}, {"link", "/etc/passwd", true}}, "lrwxrwxrwx"},
    };
    for (const auto& c : cases) {
        const fs::path archive = dir / "export.zip";
        fs::remove(archive);
        VoiceTest::python(kPythonZip, {archive.string(), zipSpec(c.entries)});
        try {
            readSlackExport(archive, std::string("U1"));
            ADD_FAILURE() << c.refused;
        } catch (const VoiceImportError& e) {
            EXPECT_EQ(e.which(), VoiceImportError::Case::unsafeArchiveEntry) << e.what();
            EXPECT_EQ(e.first(), archive.string());
            EXPECT_EQ(e.second().rfind(c.refused, 0), 0u) << e.second();
            if (c.refused == "lrwxrwxrwx") {
                EXPECT_EQ(e.second().back(), 'k');  // the stripped listing line, ending in the name
            }
        }
        // Each refusal happens before extraction, so no entry is ever written beside the archive.
        EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    }
    EXPECT_EQ(extractionFolders(), before);

    // A damaged archive cannot be listed.
    VoiceTest::writeFile(dir / "bad.zip", "not a zip at all");
    // A file that cannot be listed reports unreadable and leaves no extraction folder.
    try {
        readSlackExport(dir / "bad.zip", std::string("U1"));
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unreadable((dir / "bad.zip").string()));
    }
    EXPECT_EQ(extractionFolders(), before);
}

// An archive of users.json and one day file of n bytes (an empty array padded
// with spaces, which packs as densely as zeros), whose size in the central
// directory and the local header is then set to `listed` when given.
const char* kPythonPackedDay = R"PY(
import struct, sys, zipfile
path, n, listed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("users.json", "[]")
    z.writestr("general/2024-01-01.json", b"[" + b" " * (n - 2) + b"]")
if listed >= 0:
    b = bytearray(open(path, "rb").read())
    local = b.rfind(b"PK\x03\x04")
    struct.pack_into("<I", b, local + 22, listed)
    central = b.rfind(b"PK\x01\x02")
    struct.pack_into("<I", b, central + 24, listed)
    open(path, "wb").write(b)
)PY";

// The figures in the summaries are the day file's size plus the 2 bytes of users.json. For
// example, 4 << 20 gives 4194306, and a listed 1000 gives 1002.
TEST(ChatExport, RefusesArchivesThatUnpackPastTheirLimits) {
    if (!VoiceTest::hasPython() || !fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "needs python3 and unzip";
    const PrivateTemporaryFolder temporary;
    VoiceTest::TempDir dir;
    const auto before = extractionFolders();
    const fs::path archive = dir / "export.zip";
    // Returns the error the read threw. When the read does not throw, it returns an unreadable
    // error naming "(read)", which no check below expects.
    auto failure = [&](long n, long listed) {
        fs::remove(archive);
        VoiceTest::python(kPythonPackedDay, {archive.string(), std::to_string(n), std::to_string(listed)});
        try {
            readSlackExport(archive, std::string("U1"));
        } catch (const VoiceImportError& e) {
            return e;
        }
        // This return marks a read that did not throw, so any expectation of a refusal fails
        // against it.
        return VoiceImportError::unreadable("(read)");
    };
    // Each refusal names the archive and gives the listing's summary line.
    auto refusedWith = [&](const VoiceImportError& e, const std::string& summary) {
        EXPECT_EQ(e.which(), VoiceImportError::Case::unsafeArchiveEntry) << e.what();
        EXPECT_EQ(e.first(), archive.string());
        EXPECT_EQ(e.second().rfind(summary, 0), 0u) << e.second();
    };
    // Packed far denser than a chat export packs: refused by its listing.
    refusedWith(failure(4 << 20, -1), "2 files, 4194306 bytes uncompressed, ");
    // More in all than is ever extracted.
    refusedWith(failure(1000, 3000000000L), "2 files, 3000000002 bytes uncompressed, ");
    // A listing that gives less than the entry unpacks to: refused once the
    // unpacked bytes pass it, before anything is written.
    refusedWith(failure(1 << 20, 1000), "2 files, 1002 bytes uncompressed, ");
    // Within its listing and the limits the archive is read (and holds no message of U1).
    EXPECT_EQ(failure(1000, -1).which(), VoiceImportError::Case::noMessagesForUser);
    // Refusals of both kinds, before and during extraction, left no folder behind.
    EXPECT_EQ(extractionFolders(), before);
}
