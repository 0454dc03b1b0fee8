/*
 * Tests for VoiceCorpusStore, which keeps imported messages as one JSON object per line in a
 * corpus file and a pretty-printed JSON summary beside it. The tests check the bytes against
 * Python's json.dumps, writes of large corpora in blocks, all-or-nothing file replacement, missing
 * and empty stores, readiness thresholds, summing on append with saturation, lenient row parsing
 * against strict file shape, recovery from a damaged summary, folder and file permissions, and
 * cleanup after failed writes. Each test works in its own TempDir; the only state shared across
 * tests is the umask call counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

#include "ImportTestSupport.h"
#include "ImportText.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/ImportPipeline.h"

using namespace VoiceEngine;
using VoiceTest::TempDir;

namespace {

// Builds a VoiceRow in the struct's field order (timestamp, words, text, source, conversation,
// register), so tests can name only text and word count and take source "text", no conversation,
// no register and an empty timestamp.
VoiceRow row(std::string text, std::int64_t words, std::string source = "text",
             std::optional<std::string> conversation = std::nullopt, std::optional<VoiceRegister> reg = std::nullopt,
             std::string ts = "") {
    return VoiceRow{std::move(ts), words, std::move(text), std::move(source), std::move(conversation), reg};
}

// Python's json.dumps of the same rows and summary, the reference layout.
const char* kPythonWriter = R"PY(
import json, sys
rows = json.loads(sys.argv[1])
meta = json.loads(sys.argv[2])
out = "".join(json.dumps(r, ensure_ascii=False) + "\n" for r in rows)
sys.stdout.write(out + "\x00" + json.dumps(meta, ensure_ascii=False, indent=2) + "\n")
)PY";

}  // namespace

TEST(CorpusStoreFiles, MatchPythonJsonDumpsByteForByte) {
    // The reference output comes from a Python subprocess, so the byte comparison cannot run
    // without it.
    if (!VoiceTest::hasPython()) GTEST_SKIP() << "no /usr/bin/python3";
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    // The four rows cover quotes and backslash, raw multi-byte UTF-8 including an emoji, tab, DEL,
    // ESC and U+2028, newline and carriage return, an empty source, and an empty conversation as
    // distinct from null.
    const std::vector<VoiceRow> rows = {
        row("Plain words, \"quoted\" and a back\\slash", 7, "slack", "general", VoiceRegister::chat,
            "2023-11-14T22:13:20Z"),
        row("Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xF0\x9F\x98\x80 tab\there\x7F and \x1B escape\u2028", 6, "", std::nullopt),
        row("line\nbreak and \r return / solidus", 5, "mbox", "Lunch plans", std::nullopt),
        row("docs row", 2, "text", "", VoiceRegister::docs),
    };
    VoiceImportReport report;
    // Non-default counters in every report section, so the summary written, the Python rendering
    // and the read-back all carry real values.
    report.filters = {10, 1, 2, 0, 1, 2, 4};
    report.imageTagScrubbed = 3;
    report.redactions = {1, 0, 2, 1};
    report.reader = {12, 1, 1, 10, 0, 0, "zip"};
    // A fixed creation stamp keeps the summary deterministic.
    const VoiceCorpusMeta meta = store.write(rows, report, std::string("2024-01-02T03:04:05Z"));

    // The same content as plain JSON (key order given), handed to Python.
    std::string rowsJson = "[";
    // Each row is stamped as write would stamp it (no register override) and rendered with the
    // store's own line(); the lines joined into a JSON array are what Python re-serializes.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rowsJson += (i ? ", " : "") + VoiceCorpusStore::line(VoiceImporter::stamp({rows[i]}, std::nullopt)[0]);
    rowsJson += "]";
    const std::string metaJson = VoiceCorpusStore::metaText(meta);
    // Python prints the rows, a NUL, then the summary; json.dumps escapes control characters, so a
    // raw NUL can only be the separator.
    const std::string expected = VoiceTest::python(kPythonWriter, {rowsJson, metaJson});
    const auto cut = expected.find('\0');
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(VoiceTest::readFile(store.corpusURL()), expected.substr(0, cut));
    EXPECT_EQ(VoiceTest::readFile(store.metaURL()), expected.substr(cut + 1));

    // Hand-checked facts of the layout.
    const std::string corpus = VoiceTest::readFile(store.corpusURL());
    EXPECT_NE(corpus.find("{\"ts\": \"\", \"words\": 6, \"text\": \"Caf\xC3\xA9"), std::string::npos);
    // The row with an empty source is stored under "unknown" with a null conversation and the chat
    // register.
    EXPECT_NE(corpus.find("\"source\": \"unknown\", \"conversation\": null, \"register\": \"chat\"}"),
              std::string::npos);
    EXPECT_NE(corpus.find("\\u001b"), std::string::npos);
    // Sources are listed sorted by name: mbox, slack, text, unknown.
    EXPECT_EQ(meta.sources.size(), 4u);
    EXPECT_EQ(meta.sources[0].name, "mbox");
    EXPECT_EQ(meta.sources[3].name, "unknown");
    ASSERT_EQ(meta.registers.size(), 3u);
    EXPECT_EQ(meta.registers[0].register_, VoiceRegister::chat);
    EXPECT_EQ(meta.registers[1].register_, VoiceRegister::docs);
    EXPECT_EQ(meta.registers[2].register_, VoiceRegister::email);

    // Read back, the same summary and rows.
    EXPECT_EQ(store.loadMeta(), meta);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[1].source, "unknown");
    // The control-character text survives escaping and parsing byte for byte.
    EXPECT_EQ(loaded[1].text, rows[1].text);
    EXPECT_EQ(loaded[2].register_, VoiceRegister::email);
    // An empty conversation stays an empty string and does not turn into null.
    EXPECT_EQ(loaded[3].conversation, std::optional<std::string>(""));
}

// The corpus is written a block at a time: lines that cross the blocks'
// edges, and a line longer than a block, come out whole and in order; the
// new rows take the given register, the stored ones keep theirs.
TEST(CorpusStoreFiles, ALargeCorpusIsWrittenWhole) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    std::vector<VoiceRow> rows;
    // Forty rows of lengths i*997 (0 up to 38883 bytes, row 0 empty), each in a letter cycling a
    // to z, so line ends fall at varied offsets within blocks.
    for (int i = 0; i < 40; ++i) rows.push_back(row(std::string(static_cast<std::size_t>(i * 997 % 90000), 'a' + i % 26), i, "mbox"));
    // A 3 MiB row (3 << 20 bytes), longer than a single block.
    rows.push_back(row(std::string(3u << 20, 'z'), 7, "mbox"));
    // The first ten rows go through write with no register override; being mbox rows they are
    // expected to get email.
    store.write({rows.begin(), rows.begin() + 10}, std::nullopt, std::string("2024-01-01T00:00:00Z"));
    // The rest are appended with docs forced, while the stored ten must keep email.
    store.append({rows.begin() + 10, rows.end()}, std::nullopt, std::string("2024-01-01T00:00:00Z"), VoiceRegister::docs);
    std::string expected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        VoiceRow stamped = rows[i];
        stamped.register_ = i < 10 ? VoiceRegister::email : VoiceRegister::docs;
        expected += VoiceCorpusStore::line(stamped) + "\n";
    }
    EXPECT_EQ(VoiceTest::readFile(store.corpusURL()), expected);
}

// A file whose bytes cannot all be made is not written, and leaves nothing behind.
TEST(CorpusStoreFaults, AFileWhosePiecesFailIsNotWritten) {
    TempDir dir;
    const std::string path = (dir / "out.txt").string();
    VoiceTest::writeFile(path, "before");
    // The producer writes "part" and then throws: the exception must reach the caller, the old
    // contents must stay, and no temporary file may remain.
    EXPECT_THROW(importing::writeFileAtomically(path,
                                                [](const std::function<void(std::string_view)>& write) {
                                                    write("part");
                                                    throw std::runtime_error("no more");
                                                }),
                 std::runtime_error);
    EXPECT_EQ(VoiceTest::readFile(path), "before");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Only out.txt itself is left in the folder.
    EXPECT_EQ(entries, 1u);
}

TEST(CorpusStoreFiles, EmptyCorpusAndMetaLayout) {
    TempDir dir;
    // The folder does not exist yet: reads give empty results and forget does not throw.
    const VoiceCorpusStore store(dir / "nested/voice");
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(store.loadMeta(), std::nullopt);
    EXPECT_TRUE(store.existingKeys().empty());
    EXPECT_NO_THROW(store.forget());

    // Writing creates the nested folders, an empty corpus and a complete summary.
    const auto meta = store.write({}, std::nullopt, std::string("2024-01-01T00:00:00Z"));
    EXPECT_EQ(VoiceTest::readFile(store.corpusURL()), "");
    // The summary has two-space indentation, a fixed key order, zeroed counters, thresholds of 60
    // messages and 2000 words, and a trailing newline.
    EXPECT_EQ(VoiceTest::readFile(store.metaURL()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"created\": \"2024-01-01T00:00:00Z\",\n"
              "  \"messages\": 0,\n"
              "  \"words\": 0,\n"
              "  \"sources\": {},\n"
              "  \"registers\": {},\n"
              "  \"reader\": {\n"
              "    \"messages_seen\": 0,\n"
              "    \"subtypes\": 0,\n"
              "    \"other_authors\": 0,\n"
              "    \"read\": 0,\n"
              "    \"no_text_part\": 0,\n"
              "    \"empty_after_cut\": 0\n"
              "  },\n"
              "  \"filters\": {\n"
              "    \"read\": 0,\n"
              "    \"language_dropped\": 0,\n"
              "    \"length_dropped\": 0,\n"
              "    \"leading_brace_dropped\": 0,\n"
              "    \"pasted_output_dropped\": 0,\n"
              "    \"duplicate_dropped\": 0,\n"
              "    \"kept\": 0\n"
              "  },\n"
              "  \"scrubbed\": {\n"
              "    \"image_tag\": 0\n"
              "  },\n"
              "  \"redactions\": {\n"
              "    \"url_query\": 0,\n"
              "    \"token\": 0,\n"
              "    \"key\": 0,\n"
              "    \"email\": 0\n"
              "  },\n"
              "  \"thresholds\": {\n"
              "    \"messages\": 60,\n"
              "    \"words\": 2000\n"
              "  },\n"
              "  \"ready\": false\n"
              "}\n");
    EXPECT_FALSE(meta.ready);
    EXPECT_EQ(VoiceCorpusStore::progressLine(meta), "corpus is not ready yet: 0 of 60 messages, or 0 of 2000 words");
    store.forget();
    // forget removes both files.
    EXPECT_FALSE(std::filesystem::exists(store.corpusURL()));
    EXPECT_FALSE(std::filesystem::exists(store.metaURL()));
}

TEST(CorpusStoreSummary, ReadinessLimits) {
    struct Case {
        int rows;
        std::int64_t wordsEach;
        std::int64_t extra;  // added to the first row
        bool ready;
    };
    // Ready means at least 60 messages or at least 2000 words. 59*40=2360 words is ready;
    // 59*33=1947 plus 52 extra is 1999 with 59 messages, so not ready; 60 rows of 1 word is ready;
    // a single row reaches it only at 2000 words.
    const Case cases[] = {{59, 40, 0, true}, {59, 33, 1999 - 59 * 33, false}, {60, 1, 0, true}, {1, 2000, 0, true},
                          {1, 1999, 0, false}};
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<VoiceRow> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back(row(std::string("r").append(std::to_string(i)), c.wordsEach, "slack"));
        rows[0].words += c.extra;
        // No creation stamp is passed, so write supplies one.
        const auto meta = VoiceCorpusStore(dir.path()).write(rows, std::nullopt);
        EXPECT_EQ(meta.ready, c.ready) << c.rows << " rows";
        // All rows are slack, so there is one register entry, and its readiness follows the same
        // rule.
        ASSERT_EQ(meta.registers.size(), 1u);
        EXPECT_EQ(meta.registers[0].ready, c.ready);
    }
    VoiceCorpusMeta m;
    m.messages = 10;
    m.words = 500;
    EXPECT_EQ(VoiceCorpusStore::progressLine(m), "corpus is not ready yet: 10 of 60 messages, or 500 of 2000 words");
    m.ready = true;
    EXPECT_EQ(VoiceCorpusStore::progressLine(m), "corpus is ready: 10 messages and 500 words");
    // The current stamp is as long as "2024-01-01T00:00:00Z", i.e. 20 characters.
    EXPECT_EQ(VoiceCorpusStore::stamp().size(), 20u);
}

TEST(CorpusStoreSummary, AppendKeepsCreatedAndSumsCounters) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    VoiceImportReport first;
    first.filters.read = 3;
    first.filters.kept = 1;
    first.reader.sourceKind = "zip";
    store.write({row("one", 3)}, first, std::string("2020-01-01T00:00:00Z"));
    VoiceImportReport second;
    second.filters.read = 2;
    second.filters.kept = 1;
    second.redactions.email = 1;
    // The later stamp is ignored on append: the summary keeps the first creation time and adds the
    // counters (3+2 read, 1+1 kept, 3+4 words).
    const auto meta = store.append({row("two", 4)}, second, std::string("2030-01-01T00:00:00Z"));
    EXPECT_EQ(meta.created, "2020-01-01T00:00:00Z");
    EXPECT_EQ(meta.messages, 2);
    EXPECT_EQ(meta.words, 7);
    EXPECT_EQ(meta.filters.read, 5);
    EXPECT_EQ(meta.filters.kept, 2);
    EXPECT_EQ(meta.redactions.email, 1);
    // The second report's empty source kind does not erase the stored "zip".
    EXPECT_EQ(meta.reader.sourceKind, "zip");
    // Writing (not appending) starts afresh.
    const auto fresh = store.write({row("three", 1)}, std::nullopt, std::string("2031-01-01T00:00:00Z"));
    EXPECT_EQ(fresh.created, "2031-01-01T00:00:00Z");
    EXPECT_EQ(fresh.messages, 1);
}

// Sums clamp to the int64 range rather than overflowing.
TEST(CorpusStoreSummary, HugeStoredCountsSaturate) {
    // Rows and a summary written by hand with counts near the largest integer:
    // the totals stop there instead of wrapping round to negative numbers.
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    const std::string big = std::to_string(INT64_MAX - 1);
    VoiceTest::writeFile(store.corpusURL(), "{\"text\": \"a\", \"words\": " + big + ", \"source\": \"text\"}\n");
    VoiceTest::writeFile(store.metaURL(), "{\"created\": \"2020-01-01T00:00:00Z\", \"filters\": {\"read\": " + big +
                                              "}, \"redactions\": {\"email\": -" + big + "}}");
    VoiceImportReport report;
    report.filters.read = 5;
    report.redactions.email = -5;
    // Stored words INT64_MAX-1 plus 7 plus INT64_MAX clamp to INT64_MAX; all three rows have
    // source "text", so there is one source entry.
    const auto meta = store.append({row("b", 7), row("c", INT64_MAX)}, report, std::string("2030-01-01T00:00:00Z"));
    EXPECT_EQ(meta.words, INT64_MAX);
    ASSERT_EQ(meta.sources.size(), 1u);
    EXPECT_EQ(meta.sources[0].words, INT64_MAX);
    ASSERT_EQ(meta.registers.size(), 1u);
    EXPECT_EQ(meta.registers[0].words, INT64_MAX);
    EXPECT_EQ(meta.filters.read, INT64_MAX);
    // -(INT64_MAX-1) - 5 falls below INT64_MIN and clamps there.
    EXPECT_EQ(meta.redactions.email, INT64_MIN);
    EXPECT_EQ(store.loadMeta()->words, INT64_MAX);
}

TEST(CorpusStoreLoad, LenientRowsStrictShape) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    VoiceTest::writeFile(store.corpusURL(),
                         "\n{\"text\": \"a\", \"words\": 3.9, \"register\": \" Email \"}\n   \n"
                         "{\"ts\": 5, \"text\": \"b\", \"source\": \"mbox\", \"conversation\": null}");
    auto rows = store.load();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].words, 3);
    EXPECT_EQ(rows[0].source, "unknown");
    EXPECT_EQ(rows[0].register_, VoiceRegister::email);
    // A non-string timestamp reads as empty and a null conversation as absent.
    EXPECT_EQ(rows[1].ts, "");
    EXPECT_EQ(rows[1].conversation, std::nullopt);
    // The second row names no register, so it gets the one its mbox source implies.
    EXPECT_EQ(rows[1].register_, VoiceRegister::email);  // from its source
    // load with a register returns only rows in that register.
    EXPECT_EQ(store.load(VoiceRegister::chat).size(), 0u);
    EXPECT_EQ(store.load(VoiceRegister::email).size(), 2u);

    // A line that is not an object, a truncated object, or a bare number makes the whole file
    // unreadable, and the error carries the corpus path.
    for (const std::string bad : {"[]\n", "{\"text\": \"trunc", "42\n"}) {
        VoiceTest::writeFile(store.corpusURL(), bad);
        try {
            store.load();
            ADD_FAILURE() << bad;
        } catch (const VoiceImportError& e) {
            EXPECT_EQ(e, VoiceImportError::unreadable(store.corpusURL().string()));
        }
    }
    VoiceTest::writeFile(store.corpusURL(), "{\"text\": \"a\", \"register\": \"work\"}\n");
    // An unknown register name raises a different error type from a malformed line.
    EXPECT_THROW(store.load(), VoiceRegisterError);
}

TEST(CorpusStoreLoad, SummaryDefaultsAndStrictRegisters) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    // A summary with wrongly typed or shaped fields still loads, with defaults for what cannot be
    // read.
    VoiceTest::writeFile(store.metaURL(),
                         "{\"messages\": 4, \"words\": \"x\", \"ready\": true, \"reader\": [],"
                         " \"sources\": {\"b\": {\"messages\": 1}, \"a\": 3},"
                         " \"registers\": {\"email\": {\"messages\": 2, \"ready\": true}}}");
    auto meta = store.loadMeta();
    ASSERT_TRUE(meta);
    // A missing version defaults to 1, and the string "x" for words reads as 0.
    EXPECT_EQ(meta->version, 1);
    EXPECT_EQ(meta->messages, 4);
    EXPECT_EQ(meta->words, 0);
    EXPECT_TRUE(meta->ready);
    EXPECT_EQ(meta->thresholdMessages, 60);
    EXPECT_EQ(meta->thresholdWords, 2000);
    // Source entries come back sorted by name; "a", whose value is not an object, gets zero
    // counts.
    ASSERT_EQ(meta->sources.size(), 2u);
    EXPECT_EQ(meta->sources[0], (VoiceSourceCount{"a", 0, 0}));
    EXPECT_EQ(meta->sources[1], (VoiceSourceCount{"b", 1, 0}));
    ASSERT_EQ(meta->registers.size(), 1u);
    EXPECT_EQ(meta->registers[0], (VoiceRegisterCount{VoiceRegister::email, 2, 0, true}));

    // Inside thresholds a wrongly typed value reads as 0, while a missing one keeps its default of
    // 2000.
    VoiceTest::writeFile(store.metaURL(), "{\"thresholds\": {\"messages\": \"x\"}}");
    EXPECT_EQ(store.loadMeta()->thresholdMessages, 0);
    EXPECT_EQ(store.loadMeta()->thresholdWords, 2000);

    // Register keys in the summary are matched exactly, so "Chat" is rejected, unlike the trimmed,
    // case-blind register values in rows.
    VoiceTest::writeFile(store.metaURL(), "{\"registers\": {\"Chat\": {}}}");
    EXPECT_THROW(store.loadMeta(), VoiceRegisterError);
    // A top-level value that is not an object makes the summary unreadable.
    VoiceTest::writeFile(store.metaURL(), "[1]");
    EXPECT_THROW(store.loadMeta(), VoiceImportError);
}

// A damaged summary must never cost the stored messages: the append keeps
// every stored row and rebuilds the summary from them.
TEST(CorpusStoreFaults, UnreadableSummaryKeepsStoredRowsOnAppend) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    store.write({row("first stored", 2), row("second stored", 2)}, std::nullopt);
    // Bad JSON, an unknown register and a wrong top-level shape each make the summary unreadable;
    // each round appends one more row, hence at least three.
    for (const std::string damaged : {"{not json", "{\"registers\": {\"work\": {}}}", "[]"}) {
        VoiceTest::writeFile(store.metaURL(), damaged);
        const auto meta = store.append({row("new one " + damaged, 3)}, std::nullopt);
        const auto rows = store.load();
        ASSERT_GE(rows.size(), 3u) << damaged;
        EXPECT_EQ(rows[0].text, "first stored");
        EXPECT_EQ(rows[1].text, "second stored");
        // The rebuilt summary counts every row in the corpus, stored and new.
        EXPECT_EQ(meta.messages, static_cast<std::int64_t>(rows.size()));
        EXPECT_EQ(store.loadMeta(), meta);
    }
    // An unreadable corpus, though, stops the append before anything is written.
    VoiceTest::writeFile(store.corpusURL(), "{broken\n");
    const std::string before = VoiceTest::readFile(store.metaURL());
    // A corpus that cannot be parsed stops the append, and both files are left byte-identical.
    EXPECT_THROW(store.append({row("x", 1)}, std::nullopt), VoiceImportError);
    EXPECT_EQ(VoiceTest::readFile(store.corpusURL()), "{broken\n");
    EXPECT_EQ(VoiceTest::readFile(store.metaURL()), before);
}

// Every call that sets the process's file-creation mask (the test binary is
// linked with umask wrapped).
std::atomic<int> umaskCalls{0};
// The test binary is linked with umask wrapped, so every umask call reaches this wrapper, which
// counts it and passes it on unchanged.
extern "C" mode_t __real_umask(mode_t mask);
extern "C" mode_t __wrap_umask(mode_t mask) {
    ++umaskCalls;
    return __real_umask(mask);
}

namespace {

// Returns permission and special bits; lstat does not follow a link. If lstat fails, the result
// lies outside what 07777 can give, so it never equals an expected mode.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 01000000;
    return st.st_mode & 07777;
}

}  // namespace

// The corpus is the user's own writing: under the usual mask the store makes
// its folder 0700 and its files 0600, and it sets no mask to do so (setting
// the mask would give files other threads create meanwhile the wrong
// permissions).
TEST(CorpusStoreFiles, TheFolderAndItsFilesAreTheUsersAlone) {
    TempDir dir;
    const VoiceCorpusStore store(dir / "share" / "voice");
    // Under mask 022 new folders would be 0755 and files 0644, so 0700 and 0600 must come from the
    // store's own modes.
    const mode_t saved = ::umask(022);
    // The count is read after the test's own umask call, which the wrapper also counts.
    const int before = umaskCalls;
    store.write({row("kept", 1)}, std::nullopt, std::string("2024-01-01T00:00:00Z"));
    store.append({row("more", 1)}, std::nullopt);
    // Neither write nor append called umask.
    EXPECT_EQ(umaskCalls, before);
    ::umask(saved);
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    // Only the store's own folder is tightened; the parent it created keeps the mask's 0755.
    EXPECT_EQ(modeOf(dir / "share"), 0755u);
    EXPECT_EQ(modeOf(store.corpusURL()), 0600u);
    EXPECT_EQ(modeOf(store.metaURL()), 0600u);
}

// A voice folder written before, open to every user, is taken from everyone
// else when the store writes into it: the folder, its corpus and profile
// files and what a staging folder holds; a link in it and what it leads to
// are left alone.
TEST(CorpusStoreFiles, AFolderOpenToEveryoneIsTightened) {
    TempDir dir;
    const mode_t saved = ::umask(022);
    const auto folder = dir / "voice";
    // Everything is created under mask 022, so it starts open to all users.
    std::filesystem::create_directories(folder / ".staging-1");
    for (const char* name : {"corpus.jsonl", "corpus.meta.json", "profile.txt", "profile.meta.json",
                             ".staging-1/corpus.jsonl"})
        VoiceTest::writeFile(folder / name, "");
    VoiceTest::writeFile(dir / "elsewhere.txt", "");
    // A link inside the folder that points at a file outside it.
    std::filesystem::create_symlink(dir / "elsewhere.txt", folder / "link");
    ::umask(saved);
    ASSERT_EQ(modeOf(folder), 0755u);
    ASSERT_EQ(modeOf(folder / "profile.txt"), 0644u);

    const VoiceCorpusStore store(folder);
    store.append({row("kept", 1)}, std::nullopt);
    // A single append tightens the folder, the staging folder inside it, and every listed file.
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / ".staging-1"), 0700u);
    for (const char* name : {"corpus.jsonl", "corpus.meta.json", "profile.txt", "profile.meta.json",
                             ".staging-1/corpus.jsonl"})
        EXPECT_EQ(modeOf(folder / name), 0600u) << name;
    // The link's target keeps 0644.
    EXPECT_EQ(modeOf(dir / "elsewhere.txt"), 0644u);
    // The empty corpus file that was already there adds no rows, so only the appended row is read.
    EXPECT_EQ(store.load().size(), 1u);
}

TEST(CorpusStoreFaults, FailedWritesAreReportedAndLeaveNoDebris) {
    TempDir dir;
    const VoiceCorpusStore store(dir.path());
    store.write({row("kept", 1)}, std::nullopt, std::string("2024-01-01T00:00:00Z"));
    const std::string meta = VoiceTest::readFile(store.metaURL());

    // corpus.jsonl cannot be replaced (a folder stands in its place): the
    // call fails and the summary is untouched.
    const std::string corpus = VoiceTest::readFile(store.corpusURL());
    std::filesystem::remove(store.corpusURL());
    // A folder where the corpus should be makes the replacement fail.
    std::filesystem::create_directory(store.corpusURL());
    EXPECT_THROW(store.write({row("new", 1)}, std::nullopt), std::filesystem::filesystem_error);
    // The summary is unchanged, so the corpus is replaced before the summary is.
    EXPECT_EQ(VoiceTest::readFile(store.metaURL()), meta);
    std::filesystem::remove(store.corpusURL());
    VoiceTest::writeFile(store.corpusURL(), corpus);

    // The summary cannot be replaced: the call fails after the new corpus is in place.
    std::filesystem::remove(store.metaURL());
    std::filesystem::create_directory(store.metaURL());
    EXPECT_THROW(store.write({row("newer", 1)}, std::nullopt), std::filesystem::filesystem_error);
    // The new corpus is already in place when the summary replacement fails.
    EXPECT_EQ(store.load().at(0).text, "newer");
    std::filesystem::remove(store.metaURL());
    // The next store rewrites the summary from the rows.
    EXPECT_EQ(store.append({row("more", 1)}, std::nullopt).messages, 2);

    // No temporary file is left behind.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
        // Temporary files start with a dot, so no dot name may remain.
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
    // Exactly the corpus and the summary are left.
    EXPECT_EQ(entries, 2u);
}
