/*
 * Tests the mbox path from the raw file to finished rows. VoiceMbox splits a mailbox into messages
 * and parses headers, MIME parts, transfer encodings, charsets, HTML and dates;
 * cutQuotedAndSignature and mboxConversation shape each row's text and thread; readMbox and
 * mboxSenders run the whole path over files, with errors, progress and streaming checked. Several
 * tests compare a hand-written routine with a slower reference, such as a lower-cased compare,
 * regex patterns or timestampByPatterns. They use thousands of random inputs from an std::mt19937
 * with a fixed seed, so any failure repeats. One fixture is written by Python's mailbox and email
 * modules when the interpreter exists.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImportTestSupport.h"
#include "ImportText.h"
#include "MessageStream.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/MailboxReader.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceImporter;
namespace fs = std::filesystem;

TEST(MboxFormat, SplitsOnFromLinesAndUnquotes) {
    // The preamble before the first From line belongs to no message; two From lines in a row make
    // an empty message; and "From here on" at the start of a body line also separates.
    const std::string box =
        "preamble line\n"
        "From a@b Tue Mar  5 09:04:09 2024\n"
        "Subject: one\n\nbody\n>From the top\n>>From x\n"
        "From b@c Tue Mar  5 09:04:09 2024\n"
        "From c@d Tue Mar  5 09:04:09 2024\n"
        "Subject: three\r\n\r\nline\r\nFrom here on\n";
    const auto messages = VoiceMbox::split(box);
    // The four messages are the one with a body, the empty one between the back-to-back From
    // lines, the CRLF message, and the empty one that "From here on" opens.
    ASSERT_EQ(messages.size(), 4u);
    // Only a single ">" before "From" is removed; ">>From" stays as written.
    EXPECT_EQ(messages[0], "Subject: one\n\nbody\nFrom the top\n>>From x\n");
    EXPECT_EQ(messages[1], "");
    EXPECT_EQ(messages[2], "Subject: three\r\n\r\nline\r\n");
    EXPECT_EQ(messages[3], "");
    EXPECT_TRUE(VoiceMbox::split("").empty());
    EXPECT_TRUE(VoiceMbox::split("\xEF\xBB\xBF" "From a\nx\n").empty());  // a BOM hides the separator
    // A last line without a newline still counts, so "a\n\nb" gives three lines, while a lone "\n"
    // gives one empty line, not two.
    EXPECT_EQ(VoiceMbox::lines("a\n\nb").size(), 3u);
    EXPECT_EQ(VoiceMbox::lines("\n").size(), 1u);
}

TEST(MboxFormat, HeadersAndFolding) {
    // The input holds a folded Subject, a name with a space before its colon, a whitespace-only
    // continuation, a second Subject, a line with no colon, and a line that starts with a space
    // plus a combining mark.
    const auto e = VoiceMbox::parse(
        "Subject: Weekly\r\n\tplan\r\nX-Note : a\r\n \r\nSubject: second\r\nno colon line\r\n \u0301Y: z\r\n\r\n"
        "body line\r\n");
    // Lookup ignores case and returns the first of the two Subject headers; the fold drops the
    // CRLF but keeps the tab that began the next line.
    EXPECT_EQ(e.header("subject"), "Weekly\tplan");
    // The name keeps the space before its colon, so only "X-Note " with that space finds the
    // header.
    EXPECT_EQ(e.header("X-Note"), std::nullopt);
    EXPECT_EQ(e.header("X-Note "), "a");
    EXPECT_EQ(e.header("Y"), std::nullopt);
    EXPECT_EQ(e.header(" \u0301Y"), "z");  // a space with a combining mark is no fold
    EXPECT_EQ(e.body, "body line\r\n");
    // With no Content-Type header, the type is text/plain.
    EXPECT_EQ(e.contentType(), "text/plain");
    // A header section with no blank line after it gives an empty body.
    EXPECT_EQ(VoiceMbox::parse("Subject: x\n").body, "");
    // A value goes without the whitespace at its ends, ASCII or not.
    for (const std::string value : {" a b ", "\t\x0B x\x1F", "\u00A0a\u3000", " \u2003", "  ", " \u00E9 ", "x\u0085",
                                    "\u00E9", "a\u200B"})
        EXPECT_EQ(VoiceMbox::parse("X: " + value + "\n\n").header("X"), Py::strip(" " + value)) << value;

    // Type and parameter names match without regard to case, the type value is lower-cased, and
    // the quotes around the charset value are removed.
    const auto t = VoiceMbox::parse("Content-Type: TEXT/PLAIN; charset=\"ISO-8859-1\"\n\ncaf\xE9\n");
    EXPECT_EQ(t.contentType(), "text/plain");
    EXPECT_EQ(t.parameter("CHARSET", "content-type"), "ISO-8859-1");
    // The body is decoded from ISO-8859-1, so the single byte 0xE9 comes out as its two-byte UTF-8
    // form.
    EXPECT_EQ(VoiceMbox::body(t), "caf\xC3\xA9\n");
}

// A header is found as comparing the names lower-cased finds it, whether the
// names are ASCII or hold characters that lower-case to ASCII letters (KELVIN
// SIGN) or to more than one character (capital I with a dot); and a header
// section read for some names alone keeps the headers so found.
TEST(MboxFormat, HeaderLookupEqualsTheLowerCasedCompare) {
    // Short names drawn from these pieces collide under lower-casing often, so each round tends to
    // hit found names, missing names and duplicates.
    const std::vector<std::string> bits = {"K", "k", "\u212A", "I", "i", "\u0130", "-", "Ey", "EY", "\u00C9", "x"};
    std::mt19937 rng(36);
    const auto name = [&] {
        std::string n;
        const int parts = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < parts; ++i) n += bits[rng() % bits.size()];
        return n;
    };
    // The values are the header's index, so a returned value shows which of several matching
    // headers was picked, and the reference takes the first.
    for (int round = 0; round < 3000; ++round) {
        VoiceMbox::Entity e;
        const int count = static_cast<int>(rng() % 4);
        for (int i = 0; i < count; ++i) e.headers.emplace_back(name(), std::to_string(i));
        const std::string wanted = name();
        std::optional<std::string> plain;
        for (const auto& [n, v] : e.headers)
            if (importing::lower(n) == importing::lower(wanted)) {
                plain = v;
                break;
            }
        ASSERT_EQ(e.header(wanted), plain) << wanted;

        // A header section read for a few (ASCII) names keeps every header found by one of them, and no other.
        if (Common::firstNonAscii(wanted) != wanted.size()) continue;
        std::string section;
        for (const auto& [n, v] : e.headers) section += n + ": " + v + "\n";
        // "x" is also one of the name pieces, so some sections hold headers kept under both names.
        const std::string_view names[] = {wanted, "x"};
        const auto kept = VoiceMbox::parseHeaders(section, names);
        ASSERT_EQ(kept.header(wanted), plain) << wanted;
        std::size_t found = 0;
        for (const auto& [n, v] : e.headers)
            found += importing::lower(n) == importing::lower(wanted) || importing::lower(n) == "x";
        ASSERT_EQ(kept.headers.size(), found) << section;
    }
}

// Within multipart/alternative the plain part gives the body even though the HTML part comes
// first, and the preamble and epilogue are not parts.
TEST(MboxFormat, MultipartAlternativePlainWins) {
    const std::string htmlFirst =
        "Content-Type: multipart/alternative; boundary=\"XX\"\n\npreamble\n--XX\n"
        "Content-Type: text/html\n\n<p>Hi&nbsp;there</p><p>Bye<br/>now</p>\n--XX\n"
        "Content-Type: text/plain\n\nplain text\n--XX--\nepilogue\n";
    const auto e = VoiceMbox::parse(htmlFirst);
    ASSERT_EQ(e.parts.size(), 2u);
    EXPECT_EQ(VoiceMbox::body(e), "plain text\n");
    const auto htmlOnly = VoiceMbox::parse("Content-Type: text/html\n\n<p>Hi&nbsp;there</p><p>Bye<br/>now</p>");
    // &nbsp; becomes U+00A0, each </p> and <br/> becomes a newline, and the other tags are
    // removed.
    EXPECT_EQ(VoiceMbox::body(htmlOnly), "Hi\u00A0there\nBye\nnow\n\n");
    // A multipart type with no boundary parameter yields no text part.
    EXPECT_EQ(VoiceMbox::body(VoiceMbox::parse("Content-Type: multipart/mixed\n\n--a\n\nx\n")), std::nullopt);
    // A delimiter with trailing spaces is an ordinary line.
    const auto run = VoiceMbox::splitParts("--b\none\n--b  \ntwo\n--b--\n", "b");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0], "one\n--b  \ntwo");
    // The CRLF before a delimiter is removed like an LF, and text after the last delimiter counts
    // as a part even with no closing "--b--".
    EXPECT_EQ(VoiceMbox::splitParts("--b\r\nx\r\n--b\r\ny", "b"), (std::vector<std::string>{"x", "y"}));
}

// 5000 nested multipart levels, each opening one part, and parse must stop descending at
// maxPartDepth.
TEST(MboxFormat, DeepMultipartNestingIsBounded) {
    std::string msg;
    for (int i = 0; i < 5000; ++i) msg += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" +
                                         std::to_string(i) + "\n";
    msg += "\nhello\n";
    const auto e = VoiceMbox::parse(msg);
    std::size_t depth = 0;
    // The loop follows the first part at each level, so depth counts the levels that parse
    // actually built.
    for (const VoiceMbox::Entity* p = &e; !p->parts.empty(); p = &p->parts[0]) ++depth;
    EXPECT_LE(depth, static_cast<std::size_t>(VoiceMbox::maxPartDepth));

    // Large nested parts: the copies stay within a bound of the message size.
    std::string big;
    // There are 60 levels around a body of 1 MiB: if each level copied the body below it, the
    // copies would come to about 60 MiB, well past the bound of about 10 MiB.
    for (int i = 0; i < 60; ++i) big += "Content-Type: multipart/mixed; boundary=a\n\n--a\n";
    big += "\n" + std::string(1 << 20, 'x') + "\n";
    const auto nested = VoiceMbox::parse(big);
    std::size_t copied = 0;
    for (const auto* p : nested.walk()) copied += p->body.size();
    EXPECT_LE(copied, 10 * big.size());
    // At least the top entity and one part, so the walk really descended and the bound above is
    // not met by an empty walk.
    EXPECT_GE(nested.walk().size(), 2u);
}

TEST(MboxFormat, TransferEncodingsAndCharsets) {
    // "=C3=A9" decodes to its bytes, the soft breaks "=\n" and "=\r\n" vanish, and the cut-short
    // "=4" at the end stays as written.
    EXPECT_EQ(VoiceMbox::quotedPrintable("=C3=A9 soft=\nbreak=\r\nhere =4"), "\xC3\xA9 softbreakhere =4");
    // A bad hex pair, an "=" before a lone CR and a trailing "=" are all kept as written.
    EXPECT_EQ(VoiceMbox::quotedPrintable("a=zz=\rb="), "a=zz=\rb=");
    // Newlines inside base64 are skipped; missing padding and padding in the middle both make the
    // result nullopt.
    EXPECT_EQ(VoiceMbox::base64("SGVs\nbG8=\n"), "Hello");
    EXPECT_EQ(VoiceMbox::base64("SGVsbG8"), std::nullopt);
    EXPECT_EQ(VoiceMbox::base64("SG=sbG8="), std::nullopt);
    const auto broken = VoiceMbox::parse("Content-Transfer-Encoding: base64\n\n!!!notbase64\n");
    // A base64 body that does not decode gives an empty text rather than the raw bytes.
    EXPECT_EQ(VoiceMbox::decoded(broken), "");
    // The charset label is trimmed and case-folded, and "Latin1" is taken as ISO-8859-1.
    EXPECT_EQ(VoiceMbox::text("\xE9t\xE9", std::string(" Latin1 ")), "\u00E9t\u00E9");
    // In windows-1252 the bytes 0x93, 0x94 and 0x80 become curly quotes and the euro sign, while
    // 0x81, which it leaves unassigned, passes through as U+0081.
    EXPECT_EQ(VoiceMbox::text("\x93quoted\x94 \x80 \x81", std::string("windows-1252")),
              "\u201Cquoted\u201D \u20AC \u0081");
    // With no charset, the bytes are read as UTF-8.
    EXPECT_EQ(VoiceMbox::text("\xC3\xA9", std::nullopt), "\u00E9");
}

// Every charset a converter knows is decoded, and a label nobody knows is read
// as UTF-8; bytes the charset does not map give no text at all, never
// replacement characters.
TEST(MboxFormat, CharsetsDecodeOrGiveNothing) {
    struct Row {
        const char* charset;
        std::string bytes;
        std::optional<std::string> text;
    };
    // A nullopt row holds bytes its charset cannot map; an unknown label falls back to UTF-8, so
    // the same label succeeds or fails depending on whether the bytes are valid UTF-8.
    const std::vector<Row> rows = {
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4, \xCB\xC1\xCB \xC4\xC5\xCC\xC1?", "Привет, как дела?"},
        {"koi8-r", "\xFF ok", "Ъ ok"},
        {"ISO-2022-JP", "\x1b$B$3$s$K$A$O!\"\x1b(B", "こんにちは、"},
        {"Shift_JIS", "\x82\xb1\x82\xf1", "こん"},
        {"windows-1251", "\xcf\xf0\xe8", "При"},
        {"UTF8", "caf\xC3\xA9", "café"},
        {"", "caf\xC3\xA9", "café"},
        {"us-ascii", "plain", "plain"},
        {"us-ascii", "caf\xE9", std::nullopt},
        {"utf-8", "caf\xE9 au lait", std::nullopt},
        {"utf-8", "cut \xC3", std::nullopt},
        {"ISO-2022-JP", "\x1b$B\xff\xff\x1b(B", std::nullopt},
        {"x-no-such-charset", "hello", "hello"},
        {"utf-8 (really)", "hello", "hello"},
        {"x-unknown-charset", "The na\xC3\xAFve estimate \xE2\x80\xA6", "The naïve estimate …"},
        {"x-unknown-charset", "The na\xEFve estimate", std::nullopt},
        {"x-unknown-charset", "cut \xE2\x80", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto text = VoiceMbox::text(row.bytes, std::string(row.charset));
        EXPECT_EQ(text, row.text) << row.charset << " " << row.bytes;
        if (text) {
            // Any text that decodes must not hold a replacement character, since failures give
            // nullopt instead.
            EXPECT_EQ(text->find("\uFFFD"), std::string::npos);
        }
    }
}

// A plain-text part that does not decode is left out: the next plain-text
// part, or else an HTML part, gives the text; with none, the message has none.
TEST(MboxFormat, APartThatDoesNotDecodeIsLeftOut) {
    // The parts are: an unknown charset with non-UTF-8 bytes, which fails; us-ascii holding the
    // byte 0xE9, which fails; a base64 KOI8-R part that decodes; and an HTML part.
    const std::string unknown = "Content-Type: text/plain; charset=x-unknown\n\nlost na\xEFve\n";
    const std::string broken = "Content-Type: text/plain; charset=us-ascii\n\ncaf\xE9\n";
    const std::string koi = "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: base64\n\n8NLJ18XU\n";
    const std::string html = "Content-Type: text/html; charset=utf-8\n\n<p>from the html</p>\n";
    const auto message = [](std::initializer_list<std::string> parts) {
        std::string m = "Content-Type: multipart/alternative; boundary=\"b\"\n\n";
        for (const auto& part : parts) m += "--b\n" + part;
        return m + "--b--\n";
    };
    // Both plain parts before it fail, so the third plain part gives the text.
    EXPECT_EQ(VoiceMbox::body(VoiceMbox::parse(message({unknown, broken, koi}))), "Привет");
    // When no plain part decodes, the HTML alternative gives the text, converted as htmlText
    // converts it.
    EXPECT_EQ(VoiceMbox::body(VoiceMbox::parse(message({broken, html}))), "from the html\n\n");
    // With no part that decodes and no HTML part, the message has no text.
    EXPECT_EQ(VoiceMbox::body(VoiceMbox::parse(message({unknown, broken}))), std::nullopt);
    EXPECT_EQ(VoiceMbox::body(VoiceMbox::parse(unknown)), std::nullopt);
    // An encoded word in an unknown charset is read as UTF-8, and stays as
    // written when its bytes are not UTF-8.
    EXPECT_EQ(VoiceMbox::decodedHeader(std::string("=?x-unknown?Q?na=C3=AFve?= =?koi8-r?B?8NLJ18XU?=")),
              "naïveПривет");
    // The undecodable word stays as written, and the next encoded word still decodes; the space
    // between two encoded words is dropped either way.
    EXPECT_EQ(VoiceMbox::decodedHeader(std::string("=?x-unknown?Q?na=EFve?= =?koi8-r?B?8NLJ18XU?=")),
              "=?x-unknown?Q?na=EFve?=Привет");
}

TEST(MboxFormat, EntitiesAndEncodedWords) {
    // Numeric references to valid code points decode, &#0 included as a NUL byte; a surrogate and
    // an out-of-range number stay as written. Named entities are case-sensitive, so &AMP; stays,
    // and names outside the known set such as &hearts; stay. "&amp;lt;" is decoded only once,
    // giving "&lt;" rather than "<".
    EXPECT_EQ(VoiceMbox::unescapeEntities("&#x1F600; &#xD800; &#99999999999; &#0; &AMP; &hearts; &amp;lt; &mdash;"),
              std::string("\U0001F600 &#xD800; &#99999999999; ") + std::string(1, '\0') +
                  " &AMP; &hearts; &lt; \u2014");
    // In the Q encoding "_" is a space, and the space between the two encoded words is dropped.
    EXPECT_EQ(VoiceMbox::decodedHeader("=?UTF-8?B?SGVsbG8=?= =?UTF-8?Q?_world?="), "Hello world");
    // A B-encoded word without its padding does not decode, matching the base64 rule above, so the
    // whole header stays as written.
    EXPECT_EQ(VoiceMbox::decodedHeader("Re: =?utf-8?b?SGVsbG8?= x"), "Re: =?utf-8?b?SGVsbG8?= x");
    EXPECT_EQ(VoiceMbox::decodedHeader("=?iso-8859-1?q?caf=E9?= au lait"), "caf\u00E9 au lait");
    EXPECT_EQ(VoiceMbox::decodedHeader(std::nullopt), "");
    // A plain header's invalid byte becomes U+FFFD, unlike a body part, which would give no text.
    EXPECT_EQ(VoiceMbox::decodedHeader("plain \xFF"), "plain \uFFFD");
    // A lone "=?" does not start an encoded word.
    EXPECT_EQ(VoiceMbox::decodedHeader("a =? b"), "a =? b");
}

namespace {

// The two patterns the HTML text scans stand for, run one after the other.
std::string htmlTextByPatterns(const std::string& html) {
    // wsClass is spliced into the pattern so the reference allows the same whitespace before ">"
    // as htmlText does.
    const std::string ws = importing::wsClass();
    static const importing::Pattern breaks(
        "<br" + ws + "*/?>|</(?:p|div|li|ul|ol|tr|table|h[1-6]|blockquote|pre)" + ws + "*>", true);
    static const importing::Pattern tags("<[^>]*>");
    // Order matters: break tags first become newlines and then all remaining tags are removed; the
    // other way round, the break tags would be deleted before they could become newlines.
    return importing::replaceAll(tags, importing::replaceAll(breaks, html, "\n"), "");
}

}  // namespace

TEST(MboxFormat, HtmlTextEqualsItsPatterns) {
    // Thousands of "<" with no ">" after them: all of it stays, in one pass.
    EXPECT_EQ(VoiceMbox::htmlText(std::string(4096, '<') + "a"), std::string(4096, '<') + "a");
    // Worked through the two passes: "<br>" inside "<a <br> b>" first becomes "\n", then "<a \n
    // b>" is one tag and goes whole, leaving "one\ntwo\nthree".
    EXPECT_EQ(VoiceMbox::htmlText("<p>one<BR/>two</P >three<a <br> b>"), "one\ntwo\nthree");
    // The KELVIN SIGN spelling of blockquote counts as a break tag, as it does for the pattern
    // reference, while </h7> lies outside h1 to h6 and is only removed.
    EXPECT_EQ(VoiceMbox::htmlText("x</bloc\u212Aquote>y</h7>z"), "x\nyz");

    std::mt19937 rng(23);
    const std::vector<std::string> pieces = {"<", ">", "/", "</", "<br", "BR", "br", "p", "P", "pre", "div", "li",
                                             "h1", "h6", "h7", "table", "blockquote", "bloc\u212Aquote", " ", "\t",
                                             "\u00A0", "\u3000", "\u200B", "x", "\n", "\u00E9"};
    // 20000 random strings of up to 15 pieces; a failure prints the input.
    for (int round = 0; round < 20000; ++round) {
        std::string t;
        for (int n = static_cast<int>(rng() % 16); n > 0; --n) t += pieces[rng() % pieces.size()];
        ASSERT_EQ(VoiceMbox::htmlText(t), htmlTextByPatterns(t)) << t;
    }
}

TEST(MboxFormat, Dates) {
    struct Case {
        const char* value;
        const char* ts;
    };
    // The zone offset is applied to give UTC, so 09:04:09 at -0800 becomes 17:04:09Z. Missing
    // seconds read as :00, a comment or no zone at all reads as UTC, and an ISO date gives an
    // empty string. Years 00 to 49 read as 20xx, 50 to 99 as 19xx, and a three-digit year gets
    // 1900 added, so 103 gives 2003.
    const Case cases[] = {
        {"Tue, 5 Mar 2024 09:04:09 -0800 (PST)", "2024-03-05T17:04:09Z"},
        {"5 Mar 2024 09:04 GMT", "2024-03-05T09:04:00Z"},
        {"Tue, 5 Mar 2024 09:04:09 +0000", "2024-03-05T09:04:09Z"},
        {"Tue, 5 Mar 2024 09:04:09 (Coordinated Universal Time)", "2024-03-05T09:04:09Z"},
        {"5 Mar 2024 09:04:09", "2024-03-05T09:04:09Z"},
        {"2024-03-05", ""},
        {"", ""},
        // Two-digit and three-digit years as RFC 5322 reads them.
        {"Tue, 5 Mar 24 09:04:09 +0000", "2024-03-05T09:04:09Z"},
        {"5 Mar 49 09:04 GMT", "2049-03-05T09:04:00Z"},
        {"Fri, 5 Mar 99 09:04:09 -0100", "1999-03-05T10:04:09Z"},
        {"5 Mar 50 09:04:09", "1950-03-05T09:04:09Z"},
        {"5 Mar 00 09:04:09", "2000-03-05T09:04:09Z"},
        {"5 Mar 103 09:04:09", "2003-03-05T09:04:09Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceMbox::timestamp(std::string(c.value)), c.ts) << c.value;
    // A missing Date header gives an empty timestamp.
    EXPECT_EQ(VoiceMbox::timestamp(std::nullopt), "");
}

// The common form read by hand answers only as the patterns do: random dates
// near that form (day names right, wrong and absent, fields at and past their
// ranges, every zone offset, comments and blanks after them) and every
// offset of one date.
TEST(MboxFormat, CommonDatesEqualThePatterns) {
    const std::vector<std::string> names = {"", "Mon, ", "Tue, ", "Wed, ", "Thu, ", "Fri, ", "Sat, ", "Sun, ", "tue, ", "Tue,  ", "Tue,"};
    const std::vector<std::string> days = {"1", "5", "05", "9", "28", "29", "30", "31", "0", "32", "123", "x"};
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "Jun", "Sep", "Dec", "mar", "March", "Foo"};
    const std::vector<std::string> years = {"1900", "1970", "2000", "2023", "2024", "2100", "9999", "2400", "1899", "24", "02024"};
    const std::vector<std::string> times = {"00:00:00", "09:04:09", "23:59:59", "24:00:00", "12:60:00", "12:00:60", "9:04:09", "09:04"};
    const std::vector<std::string> zones = {"+0000", "-0000", "-0800", "+0530", "+1400", "-1200", "+2359", "-2400", "+0060", "GMT", "PST", "+08:00", ""};
    const std::vector<std::string> tails = {"", " (PST)", "  (a b)  ", "\t(x)\t", " (a)(b)", " (a", " x", "(c)", " (\u00E9)", "\u00A0"};
    std::mt19937 rng(2024);
    // Every other date takes only the forms the hand reading accepts (the
    // first entries of each list, before the day that may be out of its month).
    const auto pick = [&](const std::vector<std::string>& v, std::size_t accepted, bool common) {
        // For common rounds only the first accepted entries can be drawn; for example, days are
        // limited to "1" through "31", so no day is malformed.
        return v[rng() % (common ? accepted : v.size())];
    };
    int answered = 0;
    for (int round = 0; round < 6000; ++round) {
        const bool common = round % 2 == 0;
        // The other rounds draw from whole lists, mixing in bad days, months, years, times, zones
        // and tails.
        const std::string value = pick(names, 8, common) + pick(days, 8, common) + " " + pick(months, 7, common) + " " +
                                  pick(years, 8, common) + " " + pick(times, 3, common) + " " + pick(zones, 7, common) +
                                  pick(tails, 4, common);
        const std::string plain = VoiceMbox::timestampByPatterns(value);
        // commonDate may decline with nullopt, but whenever it answers it must agree with the
        // patterns; timestamp must agree in every round.
        if (const auto fast = VoiceMbox::commonDate(value)) {
            ++answered;
            ASSERT_EQ(*fast, plain) << value;
        }
        ASSERT_EQ(VoiceMbox::timestamp(value), plain) << value;
    }
    // More than 100 answers makes sure the fast reader really handles the common form instead of
    // always declining.
    EXPECT_GT(answered, 100);
    // Every sign, hour 0 to 24 and minute 0 to 60, the last of each out of range; on 31 Dec
    // 23:59:59 a negative offset crosses into the next year: -0100 gives 2024-01-01T00:59:59Z.
    for (const char sign : {'+', '-'}) {
        for (int hours = 0; hours < 25; ++hours) {
            for (int minutes = 0; minutes < 61; ++minutes) {
                const std::string value = std::string("Sun, 31 Dec 2023 23:59:59 ") + sign + (hours < 10 ? "0" : "") +
                                          std::to_string(hours) + (minutes < 10 ? "0" : "") + std::to_string(minutes);
                ASSERT_EQ(VoiceMbox::timestamp(value), VoiceMbox::timestampByPatterns(value)) << value;
            }
        }
    }
}

// A directory whose name ends in .mbox in any case resolves to the regular file "mbox" inside it.
TEST(MboxFormat, LocatingTheFile) {
    VoiceTest::TempDir dir;
    VoiceTest::writeFile(dir / "Box.MBOX/mbox", "");
    EXPECT_EQ(VoiceMbox::file(dir / "Box.MBOX"), dir / "Box.MBOX/mbox");
    fs::create_directories(dir / "Other.mbox/mbox");
    // When that "mbox" is a directory the lookup throws, and so it does for a directory without
    // the .mbox suffix even if it holds an "mbox" file.
    EXPECT_THROW(VoiceMbox::file(dir / "Other.mbox"), VoiceImportError);
    fs::create_directories(dir / "plain");
    VoiceTest::writeFile(dir / "plain/mbox", "");
    EXPECT_THROW(VoiceMbox::file(dir / "plain"), VoiceImportError);
    try {
        VoiceMbox::file(dir / "missing");
        FAIL();
    } catch (const VoiceImportError& e) {
        // A missing path throws notAMailbox carrying that path.
        EXPECT_EQ(e, VoiceImportError::notAMailbox((dir / "missing").string()));
    }
}

TEST(MboxCut, QuotesAndSignatures) {
    struct Case {
        std::string in, out;
    };
    // A trailing quote after a blank line is cut, but a ">" line followed by plain text stays. An
    // attribution split over two lines is cut. A forwarded header block is cut only when every
    // line in it is one of the known headers, so an extra "X:" keeps it. "-- " and "--" start a
    // signature, while "---" and "--  " do not. A device sign-off line and an original-message
    // marker are cut. CR and CRLF become LF, and blank lines at the ends are trimmed.
    const Case cases[] = {
        {"Hi\n\n> old text", "Hi"},
        {">not a quote\nkept", ">not a quote\nkept"},
        {"Sure.\nOn Tue, Mar 5, 2024 at 9:04 AM Somebody\n<s@x> wrote:\n> x", "Sure."},
        {"Yes\nOn Monday Bob wrote:\nold", "Yes"},
        {"A\nFrom: Bob\nTo: c\nCc: d\nSubject: e\nSent: now\nold", "A"},
        {"A\nFrom: Bob\nTo: c\nCc: d\nSubject: e\nX: y\nSent: now", "A\nFrom: Bob\nTo: c\nCc: d\nSubject: e\nX: y\nSent: now"},
        {"Body\n-- \nSig", "Body"},
        {"Body\n--\nSig", "Body"},
        {"Body\n---\nSig", "Body\n---\nSig"},
        {"Body\n--  \nSig", "Body\n--  \nSig"},
        {"Body\n  Sent from my iPhone  ", "Body"},
        {"x\n-----Original Message-----\ny", "x"},
        {"\r\n\r\nline one\r\nline two\rthree\r\n\r\n", "line one\nline two\nthree"},
        {"> only quoted", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutQuotedAndSignature(c.in), c.out) << c.in;
}

TEST(MboxCut, Conversations) {
    // Reply and forward prefixes, with or without spaces before the colon, are stripped however
    // often they repeat and in any case, and inner runs of spaces collapse to one.
    EXPECT_EQ(mboxConversation(std::string("Re: Fwd: RE:  Lunch  plans")), "Lunch plans");
    // Without its colon, "Re" is part of the subject.
    EXPECT_EQ(mboxConversation(std::string("Re Lunch")), "Re Lunch");
    EXPECT_EQ(mboxConversation(std::string("Re:")), "");
    EXPECT_EQ(mboxConversation(std::string("fw :x")), "x");
    EXPECT_EQ(mboxConversation(std::nullopt), "");
    // Bytes that are not UTF-8 read as U+FFFD, whatever the subject starts with.
    EXPECT_EQ(mboxConversation(std::string("Lunch \xFF plans")), "Lunch \uFFFD plans");
    EXPECT_EQ(mboxConversation(std::string("Re: Lunch \xFF")), "Lunch \uFFFD");
    EXPECT_EQ(mboxConversation(std::string("\xFFRe: x")), "\uFFFDRe: x");
    // Fullwidth letters are not read as a prefix.
    EXPECT_EQ(mboxConversation(std::string("\uFF32\uFF25: x")), "\uFF32\uFF25: x");
}

namespace {

// A mailbox written by Python's mailbox and email modules.
const char* kPythonMailbox = R"PY(
import mailbox, sys
from email.message import EmailMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.header import Header

box = mailbox.mbox(sys.argv[1], create=True)

def add(msg):
    box.add(mailbox.mboxMessage(msg))

m = EmailMessage()
m["From"] = "Me Myself <Me@Example.com>"
m["Subject"] = "Re: Plain note"
m["Date"] = "Tue, 5 Mar 2024 09:04:09 -0800 (PST)"
m.set_content("First line of my note.\nFrom the start this line looked like a separator.\n\n> quoted reply\n")
add(m)

alt = MIMEMultipart("alternative")
alt["From"] = "me@example.com"
alt["Subject"] = Header("Caf\u00e9 plans \u2014 soon", "utf-8").encode()
alt["Date"] = "5 Mar 24 10:00 GMT"
alt.attach(MIMEText("<p>html version</p>", "html", "utf-8"))
alt.attach(MIMEText("caf\u00e9 plain version \u2014 wins\n", "plain", "utf-8"))
add(alt)

qp = EmailMessage()
qp["From"] = "<me@example.com>"
qp["Subject"] = "=?utf-8?q?Quoted_printable?="
qp["Date"] = "not a date"
qp.set_content("A long line " * 10 + "with caf\u00e9 at the end.\n", cte="quoted-printable")
add(qp)

cp = MIMEText("Smart \u201cquotes\u201d \u2013 and \u20ac signs.\n", "plain", "windows-1252")
cp["From"] = "me@example.com"
cp["Subject"] = "Fwd: Windows text"
cp["Date"] = "Fri, 1 Mar 2024 12:00:00 +0100"
add(cp)

other = EmailMessage()
other["From"] = "someone@else.example"
other["Subject"] = "Not mine"
other.set_content("From someone else.\n")
add(other)

att = MIMEMultipart("mixed")
att["From"] = "me@example.com"
att["Subject"] = "Only an image"
img = MIMEText("x", "plain")
img.replace_header("Content-Type", "image/png")
att.attach(img)
add(att)

sig = EmailMessage()
sig["From"] = "me@example.com"
sig["Subject"] = "Signed"
sig.set_content("> nothing of mine\n-- \nMy signature\n")
add(sig)
box.flush()
box.close()
)PY";

}  // namespace

// Seven messages go in: one from someone else, one with only an image, and one whose text is all
// quote and signature, which is empty after the cut, leaving four rows.
TEST(MboxReader, FixturesBuiltWithPython) {
    if (!VoiceTest::hasPython()) GTEST_SKIP() << "no /usr/bin/python3";
    VoiceTest::TempDir dir;
    const fs::path box = dir / "mail.mbox";
    VoiceTest::python(kPythonMailbox, {box.string()});

    const auto result = readMbox(box, std::string("  ME@example.COM "));
    const auto& a = result.audit;
    EXPECT_EQ(a.messagesSeen, 7);
    EXPECT_EQ(a.otherAuthors, 1);
    EXPECT_EQ(a.noTextPart, 1);
    EXPECT_EQ(a.emptyAfterCut, 1);
    EXPECT_EQ(a.read, 4);
    ASSERT_EQ(result.rows.size(), 4u);

    // Python's mbox writer stores the body line "From the start" as ">From the start", and it
    // comes back unquoted; the quoted reply is cut.
    EXPECT_EQ(result.rows[0].text, "First line of my note.\nFrom the start this line looked like a separator.");
    EXPECT_EQ(result.rows[0].ts, "2024-03-05T17:04:09Z");
    EXPECT_EQ(result.rows[0].conversation, "Plain note");
    EXPECT_EQ(result.rows[0].source, "mbox");

    EXPECT_EQ(result.rows[1].text, "caf\u00E9 plain version \u2014 wins");
    EXPECT_EQ(result.rows[1].conversation, "Caf\u00E9 plans \u2014 soon");
    // The two-digit year 24 reads as 2024.
    EXPECT_EQ(result.rows[1].ts, "2024-03-05T10:00:00Z");

    // The expected text is "A long line " ten times and then the tail, because the
    // quoted-printable soft line breaks join it back into one line.
    EXPECT_EQ(result.rows[2].text, std::string(120, ' ').replace(0, 120, [] {
        std::string s;
        for (int i = 0; i < 10; ++i) s += "A long line ";
        return s;
    }()) + "with caf\u00E9 at the end.");
    // "not a date" gives an empty timestamp rather than an error.
    EXPECT_EQ(result.rows[2].ts, "");
    EXPECT_EQ(result.rows[2].conversation, "Quoted printable");

    EXPECT_EQ(result.rows[3].text, "Smart \u201Cquotes\u201D \u2013 and \u20AC signs.");
    EXPECT_EQ(result.rows[3].conversation, "Windows text");
    // +0100 is subtracted: 12:00 local is 11:00Z.
    EXPECT_EQ(result.rows[3].ts, "2024-03-01T11:00:00Z");

    // Senders are lower-cased addresses with their message counts, the largest count first; six of
    // the seven messages are the user's, the image-only and signature ones included.
    const auto senders = mboxSenders(box);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], (VoiceMboxSender{"me@example.com", 6}));
    EXPECT_EQ(senders[1], (VoiceMboxSender{"someone@else.example", 1}));

    try {
        readMbox(box, std::string("nobody@example.com"));
        FAIL();
    } catch (const VoiceImportError& e) {
        // The error carries the requested address in both of its fields.
        EXPECT_EQ(e, VoiceImportError::noMessagesForUser("nobody@example.com", "nobody@example.com"));
    }
}

// Mail in other charsets is read as the text it is; a part that names a
// charset nobody knows is read as UTF-8 when its bytes are UTF-8 and has no
// text when they are not, and a message whose plain part does not decode
// gives its HTML alternative.
TEST(MboxReader, MailInOtherCharsetsIsReadAsText) {
    // There are five messages: quoted-printable KOI8-R, base64 ISO-2022-JP, an unknown charset
    // with UTF-8 bytes, an unknown charset with non-UTF-8 bytes, and an alternative whose us-ascii
    // plain part holds 0xE9, so its UTF-8 HTML part wins.
    VoiceTest::TempDir dir;
    const std::string head = "From me@example.com Tue Mar  5 09:04:09 2024\nFrom: me@example.com\n";
    VoiceTest::writeFile(
        dir / "Sent.mbox",
        head + "Subject: =?KOI8-R?B?8NLJ18XU?=\nContent-Type: text/plain; charset=\"koi8-r\"\n"
               "Content-Transfer-Encoding: quoted-printable\n\n"
               "=F0=D2=C9=D7=C5=D4, =CB=C1=CB =C4=C5=CC=C1? =F7=D3=D4=D2=C5=DE=C1=C5=CD=D3=D1 =D7 =D0=D1=D4=CE=C9=C3=D5.\n" +
            head + "Subject: Japanese\nContent-Type: text/plain; charset=ISO-2022-JP\n"
                   "Content-Transfer-Encoding: base64\n\nGyRCJDMkcyRLJEEkTyEiNmJNS0Z8JEsycSQkJF4kNyRnJCYhIxsoQg==\n" +
            head + "Subject: Unknown\nContent-Type: text/plain; charset=\"x-unknown-charset\"\n\n"
                   "The na\xC3\xAFve estimate \xE2\x80\xA6 was off by a week, as usual.\n" +
            head + "Subject: Unknown\nContent-Type: text/plain; charset=x-martian\n\nNobody can read this na\xEFve one.\n" +
            head + "Subject: Alternative\nContent-Type: multipart/alternative; boundary=\"b\"\n\n--b\n"
                   "Content-Type: text/plain; charset=us-ascii\n\nThe caf\xE9 plan for the whole team next week.\n--b\n"
                   "Content-Type: text/html; charset=utf-8\n\n<p>The caf\xC3\xA9 plan for the whole team next week.</p>\n"
                   "--b--\n");
    const auto result = readMbox(dir / "Sent.mbox", std::string("me@example.com"));
    ASSERT_EQ(result.rows.size(), 4u);
    EXPECT_EQ(result.rows[0].text, "Привет, как дела? Встречаемся в пятницу.");
    // The subject's KOI8-R encoded word decodes into the conversation name.
    EXPECT_EQ(result.rows[0].conversation, "Привет");
    EXPECT_EQ(result.rows[1].text, "こんにちは、金曜日に会いましょう。");
    EXPECT_EQ(result.rows[2].text, "The naïve estimate … was off by a week, as usual.");
    EXPECT_EQ(result.rows[3].text, "The café plan for the whole team next week.");
    // Only the x-martian message has no text, so four rows remain from five messages.
    EXPECT_EQ(result.audit.noTextPart, 1);
    for (const auto& row : result.rows) EXPECT_EQ(row.text.find("\uFFFD"), std::string::npos) << row.text;
}

TEST(MboxReader, ErrorsAndSenderOrder) {
    VoiceTest::TempDir dir;
    const auto missing = dir / "missing";
    try {
        // A blank user is refused with unresolvedUser before the missing file is ever looked at.
        readMbox(missing, std::string("  "));
        FAIL();
    } catch (const VoiceImportError& e) {
        EXPECT_EQ(e, VoiceImportError::unresolvedUser("the mbox reader needs your email address, pass a user"));
    }
    EXPECT_THROW(readMbox(missing, std::string("me@x.org")), VoiceImportError);
    EXPECT_THROW(mboxSenders(missing), VoiceImportError);

    std::string box;
    for (const char* from : {"b@x.org", "a@x.org", "B@X.org", "A <a@x.org>", "c@x.org", "b@x.org", "a@x.org"})
        box += std::string("From x\nFrom: ") + from + "\n\nhi\n";
    box += "From x\nSubject: no sender\n\nhi\n";
    VoiceTest::writeFile(dir / "box", box);
    const auto senders = mboxSenders(dir / "box");
    ASSERT_EQ(senders.size(), 3u);
    EXPECT_EQ(senders[0], (VoiceMboxSender{"a@x.org", 3}));
    EXPECT_EQ(senders[1], (VoiceMboxSender{"b@x.org", 3}));
    EXPECT_EQ(senders[2], (VoiceMboxSender{"c@x.org", 1}));
    VoiceTest::writeFile(dir / "empty", "");
    // An empty file has no senders and is not an error.
    EXPECT_TRUE(mboxSenders(dir / "empty").empty());
}

// A mailbox far larger than any single message is read block by block: the
// reader holds one message at a time, never a copy of the whole file.
TEST(MboxReader, StreamsALargeMailbox) {
    VoiceTest::TempDir dir;
    const fs::path path = dir / "large.mbox";
    {
        // Each message is about 2.6 KB, 40 filler lines of 64 bytes each, so 8000 of them pass 16
        // MiB, and every hundredth is the user's.
        std::ofstream out(path, std::ios::binary);
        std::string filler;
        for (int i = 0; i < 40; ++i) filler += "Some words about the plan and what we should do next about it.\n";
        for (int i = 0; i < 8000; ++i) {
            const bool mine = i % 100 == 0;
            out << "From sender Tue Mar  5 09:04:09 2024\n"
                << "From: " << (mine ? "me@example.com" : "other@example.com") << "\n"
                << "Subject: Message " << i << "\nDate: 5 Mar 2024 09:04 GMT\n\n"
                << "Number " << i << " " << filler << ">From quoted\n";
        }
    }
    ASSERT_GT(fs::file_size(path), 16u << 20);  // several read blocks
    std::int64_t messages = 0;
    std::size_t size = 0, largest = 0;
    VoiceMbox::MessageStreamSplitter splitter(
        [&] {
            ++messages;
            size = 0;
        },
        [&](std::string_view bytes) { largest = std::max(largest, size += bytes.size()); }, [] {});
    ASSERT_TRUE(VoiceMbox::forEachMessageStream(path, splitter));
    EXPECT_EQ(messages, 8000);
    // The largest message stays under 4096 bytes, so no neighbouring messages were joined into
    // one.
    EXPECT_LT(largest, 4096u);
    const auto result = readMbox(path, std::string("me@example.com"));
    EXPECT_EQ(result.audit.messagesSeen, 8000);
    // Every hundredth message is the user's: 8000 / 100 = 80 rows, and rows[1] is message 100.
    EXPECT_EQ(result.rows.size(), 80u);
    EXPECT_EQ(result.rows[1].conversation, "Message 100");
    // The body's last line is still in the text, so the cut did not take it for a quote.
    EXPECT_TRUE(result.rows[1].text.find("From quoted") != std::string::npos);
}

// Progress counts every message, the user's and everybody else's, with the
// share of the file read so far, and ends with the whole file; the store's
// import passes it through.
TEST(MboxReader, ReportsTheMessagesReadAndTheShareOfTheFile) {
    VoiceTest::TempDir dir;
    std::string box;
    for (int i = 0; i < 6; ++i) {
        // Bodies grow by 400 bytes each, from 100 to 2100 bytes, and every other message is the
        // user's, giving three rows.
        box += std::string("From x\nFrom: ") + (i % 2 ? "me@x.org" : "other@x.org") + "\nSubject: " +
               std::to_string(i) + "\n\n" + std::string(static_cast<std::size_t>(100 + 400 * i), 'w') + " words\n";
    }
    VoiceTest::writeFile(dir / "Sent.mbox" / "mbox", box);  // a mailbox package

    VoiceTest::ProgressLog log;
    const auto result = readMbox(dir / "Sent.mbox", std::string("me@x.org"), log.callback());
    EXPECT_EQ(result.rows.size(), 3u);
    // There is one report per message, the other author's included, plus a final one, so 6 + 1 =
    // 7.
    ASSERT_EQ(log.reports.size(), 7u);
    EXPECT_TRUE(log.steady());
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(log.reports[i].first, static_cast<std::int64_t>(i + 1));
    // Shares follow the bytes: the later, longer messages move it further.
    EXPECT_LT(log.reports[0].second, 0.05);
    EXPECT_GT(log.reports[5].second - log.reports[4].second, log.reports[1].second - log.reports[0].second);
    EXPECT_GT(log.reports[5].second, 0.9);
    // The final report repeats the count with the whole file read.
    EXPECT_EQ(log.reports.back(), (std::pair<std::int64_t, double>{6, 1.0}));

    VoiceTest::ProgressLog stored;
    VoiceCorpusStore(dir / "corpus").importMessages(dir / "Sent.mbox", VoiceImportFormat::mbox, std::string("me@x.org"), {},
                                                    false, std::nullopt, std::nullopt, stored.callback());
    // importMessages passes the callback through, so the store's reports equal the reader's
    // exactly.
    EXPECT_EQ(stored.reports, log.reports);

    // An empty mailbox reports nothing (and has nothing of the user's).
    VoiceTest::writeFile(dir / "empty", "");
    VoiceTest::ProgressLog none;
    // With no messages there is no report at all, not even a final one, and the read throws
    // because nothing is the user's.
    EXPECT_THROW(readMbox(dir / "empty", std::string("me@x.org"), none.callback()), VoiceImportError);
    EXPECT_TRUE(none.reports.empty());
}
