#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "VoiceEngine/ImportPipeline.h"
#include "VoiceEngine/TextReaders.h"
#include "common/Unicode.h"
#include "ImportText.h"
#include "WordCounter.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/StyleStatistics.h"

#include <random>

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceImporter;

namespace {

std::string words(int n, const std::string& word = "the") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + word;
    return out;
}

VoiceRow textRow(std::string text, std::string source = "slack") {
    VoiceRow r;
    r.text = std::move(text);
    r.source = std::move(source);
    return r;
}

const std::string kEnglish = "I think we should send the report to them before the end of the week";

}  // namespace

TEST(ImportFilters, LanguageTest) {
    struct Case {
        std::string text;
        bool english;
    };
    const Case cases[] = {
        {"zorp blim quax frell snib glorp twerk", true},                   // 7 words: unexamined
        {"the zorp blim quax frell snib glorp twerk", false},              // 1 of 8
        {"the a zorp blim quax frell snib glorp", true},                   // 2 of 8
        {"the a i " + words(17, "zorp"), true},                            // 3 of 20, exactly 0.15
        {"The A " + words(11, "zorp"), true},                              // case ignored: 2 of 13
        {"don't can't won't isn't " + words(4, "zorp"), false},            // apostrophes never match
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isEnglish(c.text), c.english) << c.text;
    // The stop-word lookup answers as the list does, for its words and for
    // their neighbours one letter longer or shorter.
    for (const std::string& w : stopwords()) {
        EXPECT_TRUE(isStopWord(w)) << w;
        const bool shorterListed = std::find(stopwords().begin(), stopwords().end(), w.substr(1)) != stopwords().end();
        EXPECT_EQ(isStopWord(w.substr(1)), shorterListed) << w;
        EXPECT_FALSE(isStopWord(w + "q")) << w;
    }
    for (const char* w : {"", "zzz", "The", "abouts", "somethingelse", "'", "a'"}) EXPECT_FALSE(isStopWord(w)) << w;
}

// The word counter, fed in pieces of any size, counts what the word scan
// finds and, of those words, the ones the stop-word list holds (lower-cased,
// without an apostrophe): random texts of stop words in any case, near misses,
// apostrophes of both kinds, a U+2019 cut short or split between pieces, long
// words and bytes that are no letters.
TEST(ImportFilters, WordCounterEqualsTheWordScanAndTheList) {
    const std::vector<std::string> bits = {
        "the", "The", "THE", "abouts", "about", "a", "I", "i", "something", "somethingelses", "zorp", " ", "\n",
        "'", "\u2019", "\xE2", "\xE2\x80", "\xE2\x80x", "don't", "it\u2019s", "-", "1", "\u00E9", "@", "[", "`",
        "{", std::string(1, '\0'), "\xC1", "week", "wEEk", "yours", "yourself"};
    std::mt19937 rng(19);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) text += bits[rng() % bits.size()];
        std::int64_t words = 0, stops = 0;
        importing::forEachWord(text, [&](std::string_view w) {
            ++words;
            std::string lowered(w);
            for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (stopwordSet().count(lowered)) ++stops;
        });
        WordCounter counter;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t k = std::min<std::size_t>(text.size() - at, 1 + rng() % 7);
            counter.bytes(std::string_view(text).substr(at, k));
            at += k;
        }
        counter.end();
        ASSERT_EQ(counter.words, words) << text;
        ASSERT_EQ(counter.stopWords, stops) << text;
    }
}

TEST(ImportFilters, ChainCountsEachReason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {words(8), "kept"},
        {words(600), "kept"},
        {words(7), "length"},
        {words(601), "length"},
        {"the zorp blim quax frell snib glorp twerk zorp", "language"},
        {"  \t{ " + kEnglish, "brace"},
        {"\u25B6 " + kEnglish, "kept"},
        {"\u25B6 \u2718 " + kEnglish, "pasted"},
        {"{\" errorCode " + kEnglish, "brace"},
        {"x {\" errorCode " + kEnglish, "pasted"},
    };
    for (const auto& c : cases) {
        const auto result = filterRows({textRow(c.text)}, {});
        const auto& f = result.report.filters;
        const std::string reason = f.kept ? "kept"
                                   : f.lengthDropped ? "length"
                                   : f.languageDropped ? "language"
                                   : f.leadingBraceDropped ? "brace"
                                   : f.pastedOutputDropped ? "pasted"
                                                           : "?";
        EXPECT_EQ(reason, c.reason) << c.text.substr(0, 60);
        EXPECT_EQ(f.read, 1);
    }
}

// Rows handed over give what rows lent give: random rows with blanks at their
// ends, image tags, secrets, duplicates, ill-formed bytes and every drop.
TEST(ImportFilters, TakingTheRowsOverFiltersAsLendingThem) {
    const std::vector<std::string> bits = {kEnglish, " ", "\t\n", "\u3000", "[Image: a.png] ", "sk-abcdefghijkl ",
                                           "me@mine.org ", "you@there.org ", "https://x.example/p?q=1 ", "\xFF",
                                           "{", "zorp blim quax ", words(30), "\u25B6 \u2718 "};
    std::mt19937 rng(41);
    for (int round = 0; round < 300; ++round) {
        std::vector<VoiceRow> rows;
        for (int r = static_cast<int>(rng() % 8); r > 0; --r) {
            std::string text;
            for (int n = static_cast<int>(rng() % 5); n > 0; --n) text += bits[rng() % bits.size()];
            rows.push_back(textRow(text, rng() % 2 ? "mbox" : ""));
        }
        const VoiceKeySet seen = {dedupeKey(kEnglish)};
        const VoiceKeySet* known = rng() % 2 ? &seen : nullptr;
        const auto reg = rng() % 2 ? std::optional<VoiceRegister>(VoiceRegister::chat) : std::nullopt;
        std::vector<VoiceRow> copy = rows;
        const auto lent = filterRows(rows, {"me@mine.org"}, known, reg);
        const auto taken = filterRows(std::move(copy), {"me@mine.org"}, known, reg);
        ASSERT_EQ(taken.kept, lent.kept) << round;
        ASSERT_EQ(taken.report, lent.report) << round;
    }
}

TEST(ImportFilters, ImageTagsAndKeys) {
    const auto scrubbed = filterRows({textRow("  " + kEnglish + "  ")}, {});
    EXPECT_EQ(scrubbed.report.imageTagScrubbed, 1);  // only surrounding whitespace went
    EXPECT_EQ(scrubbed.kept[0].text, kEnglish);
    EXPECT_EQ(scrub("[Image: cat.png]  hello"), "hello");

    // Variants that share one key: case, whitespace runs, image tags, think blocks.
    const std::string base = dedupeKey(kEnglish);
    for (const std::string& variant :
         {std::string("I THINK we should\t\tsend the report to them before the end of the week"),
          "[Image #1] " + kEnglish, "<THINK>pondering</think>" + kEnglish,
          std::string("  I think we  should send\nthe report to them before the end of the week ")}) {
        EXPECT_EQ(dedupeKey(variant), base) << variant;
    }
    EXPECT_EQ(Common::codePointCount(dedupeKey(words(100, "word"))), 80u);
    // Long messages that agree in their first 80 folded code points are duplicates.
    const auto dup = filterRows({textRow(words(30) + " alpha"), textRow(words(30) + " omega")}, {});
    EXPECT_EQ(dup.report.filters.duplicateDropped, 1);
    // Keys compare under canonical equivalence.
    const auto nfc = filterRows({textRow("caf\u00E9 " + kEnglish), textRow("cafe\u0301 " + kEnglish)}, {});
    EXPECT_EQ(nfc.report.filters.duplicateDropped, 1);
    // The kept text keeps its think block and whitespace.
    const auto think = filterRows({textRow("<think>x</think> " + kEnglish)}, {});
    EXPECT_EQ(think.kept[0].text, "<think>x</think> " + kEnglish);
}

TEST(ImportRedaction, Table) {
    struct Case {
        std::string in, out;
        VoiceRedactionCounts hits;
    };
    const Case cases[] = {
        {"see https://x.example/cb?token=SECRET&next=/a?b=1 now", "see https://x.example/cb?[REDACTED-QUERY] now",
         {1, 0, 0, 0}},
        {"https://a.example/path/page?q=1", "https://a.example/path/page?[REDACTED-QUERY]", {1, 0, 0, 0}},
        {"www.example.com/x?y=2 and http://plain.example/path", "www.example.com/x?[REDACTED-QUERY] and "
                                                                "http://plain.example/path",
         {1, 0, 0, 0}},
        {"<https://e.example/?a=1>", "<https://e.example/?[REDACTED-QUERY]>", {1, 0, 0, 0}},
        {"key sk-abcdefgh12345678 and ghp_ABCDEFGHIJ and xoxb-12345678",
         "key [REDACTED-TOKEN] and [REDACTED-TOKEN] and [REDACTED-TOKEN]", {0, 3, 0, 0}},
        {"AKIAIOSFODNN7EXAMPLE", "[REDACTED-TOKEN]", {0, 1, 0, 0}},
        {"mask-abcdefgh12345678", "mask-abcdefgh12345678", {0, 0, 0, 0}},  // not at a token start
        {"k: QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY= done", "k: [REDACTED-KEY] done", {0, 0, 1, 0}},
        {"k=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=", "k=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=", {}},
        {"short QUJDREVGR0hJSktMTU5PUFFSU1RV", "short QUJDREVGR0hJSktMTU5PUFFSU1RV", {0, 0, 0, 0}},
        {"mail bob@example.com or ME@Mine.org", "mail [REDACTED-EMAIL] or ME@Mine.org", {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const auto r = redact(c.in, {"  me@mine.ORG "});
        EXPECT_EQ(r.text, c.out) << c.in;
        EXPECT_EQ(r.hits, c.hits) << c.in;
    }
}

TEST(ImportRedaction, CountsOnlyKeptRowsAndRechecksLength) {
    // Nine words, of which the e-mail address is two: after redaction seven remain.
    const std::string nine = "please write to me at bob@example.com about the plan";
    ASSERT_EQ(wordCount(nine), 11);
    const std::string shortOne = "the plan is at bob@example.com then";
    ASSERT_EQ(wordCount(shortOne), 8);
    const auto result = filterRows({textRow(shortOne), textRow(nine)}, {});
    EXPECT_EQ(result.report.filters.lengthDropped, 1);
    EXPECT_EQ(result.report.redactions.email, 1);
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0].words, 11);  // counted before redaction
    EXPECT_EQ(result.kept[0].text, "please write to me at [REDACTED-EMAIL] about the plan");
}

TEST(ImportStamp, RegistersAndSources) {
    VoiceRow jsonRow = textRow(kEnglish, "");
    jsonRow.register_ = VoiceRegister::docs;
    EXPECT_EQ(stamp({jsonRow}, VoiceRegister::email)[0].register_, VoiceRegister::email);
    EXPECT_EQ(stamp({jsonRow}, std::nullopt)[0].register_, VoiceRegister::docs);
    EXPECT_EQ(stamp({textRow("x", " MBOX ")}, std::nullopt)[0].register_, VoiceRegister::email);
    EXPECT_EQ(registerForSource(std::nullopt), VoiceRegister::chat);
    EXPECT_EQ(registerForSource("Text"), VoiceRegister::docs);
    EXPECT_EQ(registerForSource("transcript"), VoiceRegister::chat);

    const auto kept = filterRows({textRow(kEnglish, "")}, {});
    ASSERT_EQ(kept.kept.size(), 1u);
    EXPECT_EQ(kept.kept[0].source, "unknown");
    EXPECT_EQ(kept.kept[0].register_, VoiceRegister::chat);
    EXPECT_EQ(filterRows({textRow(kEnglish, "")}, {}, nullptr, VoiceRegister::docs).kept[0].register_,
              VoiceRegister::docs);
    EXPECT_TRUE(isReady(60, 0));
    EXPECT_TRUE(isReady(0, 2000));
    EXPECT_FALSE(isReady(59, 1999));
}

TEST(ImportRun, ArgumentsAreNotInterpretedByAShell) {
    EXPECT_EQ(run("/bin/echo", {"a;b", "$(x)", "*"}, VoiceImportError::unreadable("x")), "a;b $(x) *\n");
    EXPECT_THROW(run("/bin/sh", {"-c", "echo out; exit 1"}, VoiceImportError::unreadable("f")), VoiceImportError);
    try {
        run("/nonexistent/tool", {}, VoiceImportError::unreadable("archive.zip"));
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unreadable("archive.zip"));
    }
    EXPECT_EQ(run("/usr/bin/printf", {"\\377ok"}, VoiceImportError::unreadable("x")), "\xEF\xBF\xBDok");
}

TEST(ImportStore, SameSourceTwiceIsAllDuplicates) {
    VoiceTest::TempDir dir;
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += "Paragraph " + std::to_string(i) + " is about the plan we made and what I think of it now.\n\n";
    text += "Mail me at someone@example.com if you think the plan needs more work soon.\n\n";
    text += "too short\n";
    VoiceTest::writeFile(dir / "notes.txt", text);
    const VoiceCorpusStore store(dir / "corpus");
    const auto first = store.importMessages(dir / "notes.txt", VoiceImportFormat::text, std::nullopt, {}, true);
    EXPECT_EQ(first.report.filters.kept, 6);
    EXPECT_EQ(first.report.filters.lengthDropped, 1);
    EXPECT_EQ(first.report.redactions.email, 1);
    EXPECT_EQ(first.report.reader.read, 7);
    EXPECT_EQ(first.meta.messages, 6);
    const auto second = store.importMessages(dir / "notes.txt", VoiceImportFormat::text, std::nullopt, {}, true);
    EXPECT_EQ(second.report.filters.kept, 0);
    EXPECT_EQ(second.report.filters.duplicateDropped, 6);
    EXPECT_EQ(second.report.filters.lengthDropped, 1);
    EXPECT_EQ(second.meta.messages, 6);
    EXPECT_EQ(second.meta.filters.duplicateDropped, 6);
    EXPECT_EQ(second.meta.filters.read, 14);
    EXPECT_EQ(second.meta.reader.read, 14);
    for (const auto& r : store.load()) EXPECT_EQ(r.register_, VoiceRegister::docs);
}

// The linear word scan finds exactly what the ICU word pattern finds.
TEST(ImportWords, ScanAgreesWithThePattern) {
    std::mt19937 rng(99);
    const std::vector<std::string> pieces = {"a", "Z", "q", "'", "\u2019", " ", "-", "1", "\u00E9", "\u2018",
                                             "\xE2\x80", "\xFF", "_", "\n", "x'y", "\xF0\x9F\x98\x80"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        const std::u16string units = Common::toUtf16(text);
        const icu::UnicodeString input(false, units.data(), static_cast<int32_t>(units.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(VoiceStats::wordRegex().matcher(input, status));
        std::vector<std::string> expected;
        while (m->find(status)) {
            icu::UnicodeString g = m->group(status);
            std::string s;
            g.toUTF8String(s);
            expected.push_back(s);
        }
        std::vector<std::string> got;
        VoiceEngine::importing::forEachWord(text, [&](std::string_view w) { got.emplace_back(w); });
        ASSERT_EQ(got, expected) << text;
        ASSERT_EQ(wordCount(text), static_cast<std::int64_t>(expected.size()));
    }
}

TEST(ImportWords, StripViewAgreesWithStrip) {
    std::mt19937 rng(5);
    const std::vector<std::string> pieces = {" ", "\t", "\u00A0", "\u3000", "\u200B", "a", "\u00E9", "\u2028",
                                             "\U0001F600", "\u0085", "\u1680"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        ASSERT_EQ(std::string(VoiceEngine::importing::stripView(text)), Py::strip(text)) << text;
    }
}

// The de-duplication key and redaction, with their shortcuts, give what the
// plain chain of patterns gives.
TEST(ImportWords, KeyAndRedactionAgreeWithThePlainPatterns) {
    using VoiceEngine::importing::Pattern;
    using VoiceEngine::importing::replaceAll;
    const std::string ws = VoiceEngine::importing::wsClass();
    const Pattern think("<think>[\\s\\S]*?</think>", true), image("\\[Image[^\\]]*\\]" + ws + "*"), run(ws + "+");
    auto reference = [&](const std::string& text) {
        std::string s = replaceAll(think, text, "");
        s = replaceAll(image, s, "");
        s = Py::strip(s);
        s = replaceAll(run, s, " ");
        s = Py::strip(s);
        return Py::slice(Py::casefold(s), 0, 80);
    };
    std::mt19937 rng(3);
    const std::vector<std::string> pieces = {" ", "\t\n", "\u3000", "<think>", "</THINK>", "<thin\u212A>", "[Image", "]", "x", "\u00DF",
                                             "\u0130", "word ", "AB", "\u00A0\u00A0", "https://h.example/p?", "q=1",
                                             "@", "a.b", "sk-", "12345678", "QUJDREVGR0hJSktMTU5PUFFSU1RV"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        ASSERT_EQ(dedupeKey(text), reference(text)) << text;
    }
}

// The four redaction passes, as the plain patterns of the import run them.
RedactResult redactByPatterns(const std::string& text, const std::string& own) {
    using VoiceEngine::importing::Pattern;
    const std::string q = std::string(VoiceEngine::importing::kWsBody) + "<>\"'";
    static const Pattern url("((?:https?://|www\\.)[^" + q + "?]*)\\?([^" + q + "]+)");
    static const Pattern token("(?<![A-Za-z0-9_-])(?:sk-|xox|ghp_|ghs_|AKIA)[A-Za-z0-9_-]{8,}");
    static const Pattern key("(?<![A-Za-z0-9+/=])[A-Za-z0-9+/]{32,}={0,2}(?![A-Za-z0-9+/=])");
    static const Pattern email("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}");
    using VoiceEngine::importing::group;
    RedactResult r;
    std::string s = VoiceEngine::importing::replaceEach(
        url, text, [](icu::RegexMatcher& m) { return group(m, 1) + u"?[REDACTED-QUERY]"; }, &r.hits.urlQuery);
    s = VoiceEngine::importing::replaceAll(token, s, "[REDACTED-TOKEN]", &r.hits.token);
    s = VoiceEngine::importing::replaceAll(key, s, "[REDACTED-KEY]", &r.hits.key);
    r.text = VoiceEngine::importing::replaceEach(email, s, [&](icu::RegexMatcher& m) {
        const std::u16string whole = group(m, 0);
        if (VoiceEngine::importing::lower(Common::fromUtf16(whole)) == own) return whole;
        ++r.hits.email;
        return std::u16string(u"[REDACTED-EMAIL]");
    });
    return r;
}

TEST(ImportRedaction, ScansEqualThePatterns) {
    std::mt19937 rng(8);
    const std::vector<std::string> pieces = {
        "https://", "http://", "www.", "h", "w", "?", "q=1", "/", " ", "\u3000", "\u00A0", "<", ">", "\"", "'",
        "sk-", "xox", "ghp_", "ghs_", "AKIA", "abcd", "1234", "_", "-", "+", "=", "==", "===", "QUJDREVGR0hJSktMTU5P",
        "@", ".", ".com", ".c", "me@mine.org", "%", "\u00E9", "x"};
    for (int round = 0; round < 30000; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % 20); n > 0; --n) text += pieces[rng() % pieces.size()];
        const auto expected = redactByPatterns(text, "me@mine.org");
        const auto got = redact(text, {"me@mine.org"});
        ASSERT_EQ(got.text, expected.text) << text;
        ASSERT_EQ(got.hits, expected.hits) << text;
    }
}

TEST(ImportRedaction, SecretsAfterALongRunAreRedacted) {
    // Runs long enough to exhaust a pattern matcher's backtracking stack in each
    // of the token, key and address patterns, then a secret of each kind.
    const std::string text = "a@b." + std::string(600000, 'c') + " sk-" + std::string(600000, 'a') +
                             " sk-abcdefgh12345678 QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVph bob@example.com";
    const auto r = redact(text, {});
    EXPECT_EQ(r.text, "a@b.[REDACTED-KEY] [REDACTED-TOKEN] [REDACTED-TOKEN] [REDACTED-KEY] [REDACTED-EMAIL]");
    EXPECT_EQ(r.hits, (VoiceRedactionCounts{0, 2, 2, 1}));
}
