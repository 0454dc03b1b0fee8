// The mailbox read as its bytes arrive gives what the whole-message parse
// gives: the same messages, the same text part and the same cut text, with the
// counts the filters ask of it; and a message far past what a row may hold is
// never held whole.
#include <gtest/gtest.h>

#include <random>

#include "ImportTestSupport.h"
#include "MessageCut.h"
#include "MessageStream.h"
#include "VoiceEngine/ImportPipeline.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/MailboxReader.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/CorpusStore.h"

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceImporter;

namespace {

// The cut as first written, over the lines of the whole text: the reference
// for the cut made as the text arrives.
std::string plainCut(std::string_view input) {
    const std::string wellFormed = VoiceMbox::replacementUTF8(input);
    std::string text;
    for (std::size_t i = 0; i < wellFormed.size(); ++i) {
        if (wellFormed[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < wellFormed.size() && wellFormed[i + 1] == '\n') ++i;
        } else {
            text.push_back(wellFormed[i]);
        }
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t lf = text.find('\n', pos);
        lines.push_back(text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos));
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    if (auto cut = replyCut(lines)) lines.resize(*cut);
    if (auto cut = signatureCut(lines)) lines.resize(*cut);
    std::size_t first = 0, last = lines.size();
    while (first < last && Py::strip(lines[first]).empty()) ++first;
    while (last > first && Py::strip(lines[last - 1]).empty()) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) out.push_back('\n');
        out += lines[i];
    }
    return out;
}

// What a message gives, read one way or the other.
struct Outcome {
    bool textPart = false;
    bool blank = true;
    bool whole = true;
    std::string text;
    std::int64_t words = 0, stopWords = 0;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "{textPart=" << o.textPart << " blank=" << o.blank << " whole=" << o.whole << " words=" << o.words
         << " stop=" << o.stopWords << " text=\"" << o.text << "\"}";
}

Outcome whole(const std::string& message) {
    Outcome o;
    const auto text = VoiceMbox::body(VoiceMbox::parse(message));
    if (!text) return o;
    o.textPart = true;
    o.text = plainCut(*text);
    o.blank = Py::strip(o.text).empty();
    const auto counted = countWords(o.text);
    o.words = counted.words;
    o.stopWords = counted.stopWords;
    if (o.words > maxWords) {
        o.whole = false;
        o.text.clear();
    }
    if (o.blank) o.text.clear();
    return o;
}

Outcome streamed(const std::string& message, std::mt19937& rng) {
    MessageCut plain, html;
    VoiceMbox::MessageReader reader([](const VoiceMbox::Entity&) { return true; }, plain, html);
    reader.begin();
    // Pieces of a few bytes, and now and then of many lines.
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t n = std::min<std::size_t>(message.size() - at, rng() % 4 ? 1 + rng() % 9 : 1 + rng() % 400);
        reader.bytes(std::string_view(message).substr(at, n));
        at += n;
    }
    const auto source = reader.end();
    Outcome o;
    if (source == VoiceMbox::TextSource::none) return o;
    MessageCut& cut = source == VoiceMbox::TextSource::plain ? plain : html;
    o.textPart = true;
    o.blank = cut.blank();
    o.whole = cut.whole();
    o.words = cut.words();
    o.stopWords = cut.stopWords();
    if (!o.blank && o.whole) o.text = cut.takeText();
    return o;
}

std::string base64Of(std::string_view bytes, std::mt19937& rng) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
        if (rng() % 8 == 0) out += "\r\n";
    }
    return out;
}

// A random body text: words, quotes, signatures, blank lines, line ends of
// every kind, HTML, references and bytes that are not UTF-8.
std::string randomText(std::mt19937& rng, int pieces) {
    static const std::vector<std::string> bits = {
        "the plan ", "we should meet ", "Hello, ", "it\u2019s ", "don't ", "\n", "\r\n", "\r", "\n\n", "  \t",
        "> quoted\n", "On Mon, Ann wrote:\n", "On Mon, Ann\n", "wrote:\n", "From: Ann\n", "Sent: today\n",
        "Date: x\n", "-- \n", "--\n", "Sent from my iPhone\n", "-----Original Message-----\n", "\u00A0", "\u3000",
        "<p>", "</p>", "<br/>", "<BR >", "</DIV>", "<a href=\"x\">", "<", ">", "&amp;", "&#65;", "&#x1F600;",
        "&nbsp;", "&bogus;", "&", ";", "\u00E9", "\xFF", "=3D", "=\n", "=", "x", "ab",
        "\x1b$B$3$s\x1b(B", "\x1b$B", "\x1b(B", "\xD0\x9F", "\x04\x1F"};
    std::string out;
    for (int i = 0; i < pieces; ++i) out += bits[rng() % bits.size()];
    return out;
}

std::string leaf(std::mt19937& rng, const std::string& type) {
    static const std::vector<std::string> charsets = {
        "",                  "; charset=utf-8",     "; charset=\"iso-8859-1\"", "; charset=cp1252",
        "; charset=us-ascii", "; charset=KOI8-R",   "; charset=ISO-2022-JP",   "; charset=x-unknown",
        "; charset=UTF-16BE"};
    const std::string text = randomText(rng, static_cast<int>(rng() % 30));
    std::string headers = "Content-Type: " + type + charsets[rng() % charsets.size()] + "\n";
    // What may follow the base64: nothing, a group cut short, padding out of place, digits after padding.
    static const std::vector<std::string> base64Tails = {"", "", "", "", "x", "=", "Q=Q=", "QQ==", "\nQUJD",
                                                         "A==="};
    switch (rng() % 4) {
    case 0:
        return headers + "Content-Transfer-Encoding: base64\n\n" + base64Of(text, rng) +
               base64Tails[rng() % base64Tails.size()] + "\n";
    case 1: return headers + "Content-Transfer-Encoding: quoted-printable\n\n" + text + "\n";
    default: return headers + "\n" + text + "\n";
    }
}

std::string entity(std::mt19937& rng, int depth) {
    static const std::vector<std::string> types = {"text/plain", "text/html", "image/png", "text/plain", "text/html"};
    if (depth < 3 && rng() % 3 == 0) {
        const std::string b = "b" + std::to_string(depth) + std::to_string(rng() % 100);
        std::string out = "Content-Type: multipart/alternative; boundary=\"" + b + "\"\n\npreamble\n";
        const int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) out += "--" + b + (rng() % 4 == 0 ? "\r\n" : "\n") + entity(rng, depth + 1);
        if (rng() % 3 != 0) out += "--" + b + "--\nepilogue\n";
        return out;
    }
    return leaf(rng, types[rng() % types.size()]);
}

}  // namespace

TEST(MailboxStream, SplitsAsTheWholeMailboxSplits) {
    std::mt19937 rng(5);
    const std::vector<std::string> lines = {"From a@b Tue\n", ">From x\n", ">>From y\n", "From", "line\n", "\n",
                                            "From \n", "\r\n", "text\r\n", ">From"};
    for (int round = 0; round < 2000; ++round) {
        std::string box;
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) box += lines[rng() % lines.size()];
        std::vector<std::string> messages;
        VoiceMbox::MessageStreamSplitter splitter([&] { messages.emplace_back(); },
                                                 [&](std::string_view b) { messages.back().append(b); }, [] {});
        for (std::size_t at = 0; at < box.size();) {
            const std::size_t n = std::min<std::size_t>(box.size() - at, rng() % 3 ? 1 + rng() % 7 : 1 + rng() % 60);
            splitter.bytes(std::string_view(box).substr(at, n));
            at += n;
        }
        splitter.finish();
        ASSERT_EQ(messages, VoiceMbox::split(box)) << box;
    }
}

TEST(MailboxStream, TextAndCutEqualTheWholeMessagesRead) {
    std::mt19937 rng(17);
    for (int round = 0; round < 4000; ++round) {
        const std::string message = "From: me@example.com\nSubject: x\n" + entity(rng, 0);
        ASSERT_EQ(streamed(message, rng), whole(message)) << message;
    }
}

TEST(MailboxStream, ALongMessageIsCountedNotHeld) {
    // Far more words than a row may hold, in one line and in many; the counts
    // are those of the whole text, and its text is not kept.
    std::mt19937 rng(3);
    for (const std::string& line : {std::string("the plan we should meet about the budget "), std::string("plan\n")}) {
        std::string text;
        while (text.size() < 200000) text += line;
        const std::string message = "From: me@example.com\n\n" + text + "\nOn Mon, Ann wrote:\n> old\n";
        const Outcome o = streamed(message, rng);
        EXPECT_FALSE(o.whole);
        EXPECT_EQ(o, whole(message));
    }
}

TEST(MailboxStream, LongMessagesCountAsTheFiltersWouldCountThem) {
    // Past the longest row: an English message is dropped for its length, one
    // in another language for its language; the messages around them are kept
    // or dropped as before, and the reader counts every one it read.
    VoiceTest::TempDir dir;
    std::string english, other;
    for (int i = 0; i < 200; ++i) english += "the plan and what we think of it\n";
    for (int i = 0; i < 400; ++i) other += "lorem ipsum dolor sit amet consectetur\n";
    const auto message = [](const std::string& subject, const std::string& body) {
        return "From me Tue Mar  5 09:04:09 2024\nFrom: me@example.com\nSubject: " + subject +
               "\nDate: 5 Mar 2024 09:04 GMT\n\n" + body + "\n";
    };
    VoiceTest::writeFile(dir / "box.mbox", message("a", "I think the plan for the week is good and we should go on with it.") +
                                               message("b", english) + message("c", other) + message("d", "too short"));
    const VoiceCorpusStore store(dir / "corpus");
    const auto result = store.importMessages(dir / "box.mbox", VoiceImportFormat::mbox, std::string("me@example.com"), {}, true);
    EXPECT_EQ(result.report.reader.read, 4);
    EXPECT_EQ(result.report.filters.read, 4);
    EXPECT_EQ(result.report.filters.kept, 1);
    EXPECT_EQ(result.report.filters.lengthDropped, 2);
    EXPECT_EQ(result.report.filters.languageDropped, 1);
    EXPECT_EQ(result.meta.messages, 1);
}
