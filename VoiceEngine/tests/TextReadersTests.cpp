/*
 * Checks the importers that turn plain text and JSON Lines into VoiceRow values. readTextString
 * splits pasted text into paragraph rows. readText does the same for one file or for the .txt
 * files of a folder, and readJSONL reads one JSON object per line. The tests cover every kind of
 * line end, and the errors each reader throws: not UTF-8, unreadable, or a bad register. The last
 * test imports through VoiceCorpusStore and checks the register, source and word count of the
 * stored row.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "VoiceEngine/TextReaders.h"

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceImporter;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> texts(const std::vector<VoiceRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
}
}  // namespace

// Paragraphs split at blank lines, including lines of only spaces or tabs. Leading and trailing
// blank lines give no rows. Passing pastedConversation instead of an ordinary name changes the
// row's fields, as the full VoiceRow comparison shows.
TEST(TextReader, Paragraphs) {
    EXPECT_EQ(texts(readTextString("one\n\ntwo\n \t\nthree", "c")),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(readTextString(" \n\n\t\n", "c").empty());
    EXPECT_EQ(texts(readTextString("\n\n  lead\n\n\n\n", "c")), (std::vector<std::string>{"lead"}));
    const auto rows = readTextString("a\n\nb", std::string(pastedConversation));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (VoiceRow{"", 0, "b", "text", std::string("pasted"), std::nullopt}));
}

// A text file saved on Windows (CR LF) or on an old Mac (lone CR) splits into
// its paragraphs as one with line feeds does; its lines keep one line feed each.
TEST(TextReader, EveryLineEndSplitsParagraphs) {
    struct Row {
        const char* what;
        std::string text;
    };
    // The same text is written with LF, CR LF, lone CR and a mix of all three, and each must give
    // the same three paragraphs. Inside a paragraph, lines are joined by a single line feed, and a
    // line of only spaces counts as blank.
    const std::vector<Row> rows = {
        {"LF", "first line\nsecond\n\n  \nnext\n\nlast\n"},
        {"CR LF", "first line\r\nsecond\r\n\r\n  \r\nnext\r\n\r\nlast\r\n"},
        {"CR", "first line\rsecond\r\r  \rnext\r\rlast\r"},
        {"mixed", "first line\r\nsecond\n\r\r\n  \nnext\r\rlast"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(texts(readTextString(row.text, "c")), (std::vector<std::string>{"first line\nsecond", "next", "last"}))
            << row.what;
    // CR LF becomes one line feed and a lone CR becomes one too. So "a\r\r\nb" has a lone CR and
    // then a CR LF, giving "a\n\nb", and "\n\r" counts as two line ends.
    EXPECT_EQ(lineFeeds("a\r\r\nb\n\rc\r"), "a\n\nb\n\nc\n");
    EXPECT_EQ(lineFeeds("no line end"), "no line end");

    // Eighty messages of a file written on Windows: eighty rows, none over-long.
    VoiceTest::TempDir dir;
    std::string file;
    // Eighty messages split by CR LF blank lines must give eighty rows, the last with no CR left
    // at its end.
    for (int i = 0; i < 80; ++i) file += "Message " + std::to_string(i) + " of the file.\r\n\r\n";
    VoiceTest::writeFile(dir / "windows.txt", file);
    const auto result = readText(dir / "windows.txt");
    ASSERT_EQ(result.rows.size(), 80u);
    EXPECT_EQ(result.rows[79].text, "Message 79 of the file.");

    // JSON Lines split the same way.
    VoiceTest::writeFile(dir / "lines.jsonl", "{\"text\": \"a\"}\r{\"text\": \"b\"}\r\n{\"text\": \"c\"}\r");
    // The JSONL reader splits lines at lone CR and at CR LF just as the text reader does.
    EXPECT_EQ(texts(readJSONL(dir / "lines.jsonl", std::nullopt).rows), (std::vector<std::string>{"a", "b", "c"}));
}

// A folder read takes only files ending in lowercase ".txt", ordered by byte value so "C" comes
// before "a". Each row's conversation is the file's stem. A single file named directly is read
// whatever its extension.
TEST(TextReader, FolderOrderAndFiles) {
    VoiceTest::TempDir dir;
    VoiceTest::writeFile(dir / "b.txt", "bee");
    VoiceTest::writeFile(dir / "a.txt", "ay");
    VoiceTest::writeFile(dir / "C.txt", "see");
    VoiceTest::writeFile(dir / "notes.md", "ignored");
    VoiceTest::writeFile(dir / "upper.TXT", "ignored");
    const auto result = readText(dir.path());
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].conversation, "C");
    EXPECT_EQ(result.rows[1].conversation, "a");
    EXPECT_EQ(result.rows[2].conversation, "b");
    EXPECT_EQ(result.audit, (VoiceReaderAudit{3, 0, 0, 3, 0, 0, ""}));
    VoiceTest::writeFile(dir / "diary.md", "dear diary");
    EXPECT_EQ(readText(dir / "diary.md").rows[0].conversation, "diary");

    // Latin-1 is not UTF-8: said so, apart from a file that cannot be read.
    VoiceTest::writeFile(dir / "bad.txt", "caf\xE9");
    // One non-UTF-8 file makes the whole folder read throw notUTF8 with that file's path. A
    // missing path throws unreadable instead.
    try {
        readText(dir.path());
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::notUTF8((dir / "bad.txt").string()));
    }
    try {
        readText(dir / "missing.txt");
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unreadable((dir / "missing.txt").string()));
    }
    // An empty folder gives no rows. A directory whose name ends in ".txt" is taken up as a file
    // and makes the read throw.
    VoiceTest::TempDir empty;
    EXPECT_TRUE(readText(empty.path()).rows.empty());
    fs::create_directories(empty / "sub.txt");
    EXPECT_THROW(readText(empty.path()), VoiceImportError);
}

// A blank line is skipped and is not counted in read. A missing or empty source falls back to
// "jsonl". An empty conversation string stays distinct from an absent one. Register text is
// trimmed and matched without regard to case. A non-string text or register value reads as empty
// or absent.
TEST(JsonLinesReader, Rows) {
    VoiceTest::TempDir dir;
    VoiceTest::writeFile(dir / "a.jsonl",
                         "{\"text\": \"hello\", \"source\": \"\", \"ts\": 5}\r\n"
                         "\n"
                         "{\"text\": \"x\", \"conversation\": \"\", \"register\": \" Email \", \"source\": \"mail\"}\n"
                         "{\"text\": 3, \"register\": 7, \"ts\": \"2024\"}");
    const auto result = readJSONL(dir.path(), std::nullopt);
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0], (VoiceRow{"", 0, "hello", "jsonl", std::nullopt, std::nullopt}));
    EXPECT_EQ(result.rows[1], (VoiceRow{"", 0, "x", "mail", std::string(""), VoiceRegister::email}));
    EXPECT_EQ(result.rows[2], (VoiceRow{"2024", 0, "", "jsonl", std::nullopt, std::nullopt}));
    EXPECT_EQ(result.audit.read, 3);

    // An unknown register name throws VoiceRegisterError carrying the raw text. When a register is
    // passed in, the lines' own registers are not read, so the same folder then gives four rows.
    VoiceTest::writeFile(dir / "b.jsonl", "{\"text\": \"y\", \"register\": \"letters\"}\n");
    try {
        readJSONL(dir.path(), std::nullopt);
        FAIL();
    } catch (const VoiceRegisterError& e) {
        EXPECT_EQ(e.text(), "letters");
    }
    // With a register given, the line's own is not read at all.
    EXPECT_EQ(readJSONL(dir.path(), VoiceRegister::docs).rows.size(), 4u);
    // Any line that is not a JSON object, whether an array, a number, a string or a truncated
    // object, makes the file unreadable, reported with that file's path.
    for (const std::string bad : {"[1]", "42", "\"text\"", "{\"a\": "}) {
        VoiceTest::writeFile(dir / "b.jsonl", bad + "\n");
        try {
            readJSONL(dir.path(), std::nullopt);
            ADD_FAILURE() << bad;
        } catch (const VoiceImportError& e) {
            EXPECT_EQ(e, VoiceImportError::unreadable((dir / "b.jsonl").string()));
        }
    }
}

// A register that is absent or only whitespace gives nullopt. Names match without regard to case,
// and an unknown name throws.
TEST(JsonLinesReader, ParseRegister) {
    EXPECT_EQ(parseRegister(std::nullopt), std::nullopt);
    EXPECT_EQ(parseRegister(std::string("  ")), std::nullopt);
    EXPECT_EQ(parseRegister(std::string("CHAT")), VoiceRegister::chat);
    EXPECT_THROW(parseRegister(std::string("work")), VoiceRegisterError);
}

// The line's register and source reach the stored row. words counts 13 for the sentence: We,
// should, meet, next, week, to, talk, about, the, plan, and, the, budget.
TEST(JsonLinesReader, ImportThroughTheStore) {
    VoiceTest::TempDir dir;
    VoiceTest::writeFile(dir / "in.jsonl",
                         "{\"text\": \"We should meet next week to talk about the plan and the budget.\", "
                         "\"register\": \"docs\", \"source\": \"transcript\"}\n");
    const VoiceCorpusStore store(dir / "c");
    const auto r = store.importMessages(dir / "in.jsonl", VoiceImportFormat::jsonl, std::nullopt, {}, false);
    EXPECT_EQ(r.meta.messages, 1);
    const auto rows = store.load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].register_, VoiceRegister::docs);
    EXPECT_EQ(rows[0].source, "transcript");
    EXPECT_EQ(rows[0].words, 13);
}
