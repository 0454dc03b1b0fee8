/*
 * Finds, decodes and rewrites the text of the w:t, w:delText and w:softHyphen elements of an XML
 * part by scanning bytes, and adds a few ICU regex helpers for single tags. TextNodeCursor steps
 * from one "<w:" to the next and reports each element as a span of offsets. findTextNodes collects
 * those spans and nodeText decodes them. cleanXmlTextNodes passes each decoded text through a
 * caller's transform, copying unchanged elements byte for byte and re-escaping changed ones. Only
 * the five predefined entities and numeric references are decoded.
 */
#include "documents/XmlText.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Utf8.h"
#include "common/Py.h"
#include "common/Unicode.h"

namespace ParvelleDocuments {

const std::string& xmlWhitespaceClass() {
    // These are the characters Python's str.isspace accepts, so a regex tag match and the
    // scanner's isSpace agree on what may separate a tag name from its attributes.
    static const std::string cls =
        "[\\u0020\\u0009\\u000A\\u000B\\u000C\\u000D\\u001C-\\u001F\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029"
        "\\u202F\\u205F\\u3000]";
    return cls;
}

std::string wTextNodePatternText() {
    // Attributes must start with whitespace, so "<w:tab>" never passes for "<w:t". Groups 1 to 3
    // hold the open tag, text and close tag of w:t, and groups 4 to 6 hold those of w:delText.
    const std::string attributes = "(?:" + xmlWhitespaceClass() + "[^>]*)?>";
    return "(<w:t" + attributes + ")([^<]*)(</w:t>)|(<w:delText" + attributes + ")([^<]*)(</w:delText>)";
}

namespace {

// Decodes the code point at i of (well-formed or repaired) UTF-8; 0xFFFD for a bad byte.
char32_t codePointAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return b0;
    // The length comes from the lead byte alone and continuation bytes are taken as they are,
    // which is why the input must already be well-formed or repaired.
    const std::size_t need = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (need == 0 || i + need >= s.size()) return 0xFFFD;
    // 0x3F >> need keeps the lead's payload bits: five, four or three of them. For example, C3 A9
    // gives (0x03 << 6) | 0x29, which is U+00E9.
    char32_t cp = b0 & (0x3F >> need);
    for (std::size_t k = 1; k <= need; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Python's whitespace test, with the ASCII answers kept in a table: the scan
// asks it of every element's open tag, and the writer of the ends of every text
// it rewrites.
bool isSpace(char32_t cp) {
    static const std::array<bool, 128> ascii = [] {
        std::array<bool, 128> table{};
        for (char32_t c = 0; c < 128; ++c) table[c] = Common::Py::isSpace(c);
        return table;
    }();
    return cp < 128 ? ascii[cp] : Common::Py::isSpace(cp);
}

}  // namespace

std::size_t TextNodeCursor::NextOf::at(std::string_view s, std::size_t from) {
    // No c lies between the last start asked and the position found, so any start in that range
    // has the same answer. A cached npos also answers every later start. Every call passes the
    // cursor's own text, and the cache relies on that.
    if (known && from <= pos && from >= asked) return pos;
    asked = from;
    pos = s.find(c, from);
    known = true;
    return pos;
}

TextNodeCursor::TextNodeCursor(std::string_view xml) : xml_(xml), p_(xml.find("<w:")) {}

namespace {

constexpr std::string_view textName = "<w:t";
constexpr std::string_view deletedTextName = "<w:delText";
constexpr std::string_view softHyphenName = "<w:softHyphen";
constexpr std::string_view softHyphenClose = "</w:softHyphen>";

bool startsAt(std::string_view s, std::size_t at, std::string_view what) { return s.substr(at, what.size()) == what; }

}  // namespace

bool TextNodeCursor::matchAt(std::size_t p, TextNodeSpan& node) {
    if (!mayBeginAt(xml_, p)) return false;
    std::string_view close;
    std::size_t q = 0;  // after the element's name
    if (startsAt(xml_, p, deletedTextName)) {
        close = "</w:delText>";
        q = p + deletedTextName.size();
    } else if (startsAt(xml_, p, softHyphenName)) {
        return softHyphenAt(p, p + softHyphenName.size(), node);
    } else if (startsAt(xml_, p, textName)) {
        close = "</w:t>";
        q = p + textName.size();
    } else {
        return false;
    }
    std::size_t openEnd = std::string_view::npos;
    // The name must be followed by '>' or by whitespace and attributes up to the next '>'; any
    // other character, '/' included, rejects the element.
    if (q < xml_.size()) {
        if (xml_[q] == '>') openEnd = q + 1;
        else if (isSpace(codePointAt(xml_, q))) {
            const std::size_t gt = nextGt_.at(xml_, q);
            if (gt != std::string_view::npos) openEnd = gt + 1;
        }
    }
    if (openEnd == std::string_view::npos) return false;
    const std::size_t lt = nextLt_.at(xml_, openEnd);
    // The text runs to the first '<' after the open tag, and that '<' must begin the close tag, so
    // a text holding a nested element is not taken.
    if (lt == std::string_view::npos || xml_.substr(lt, close.size()) != close) return false;
    // The span records the element's start, the end of its open tag, the start of its close tag
    // and the element's end, and marks it as no soft hyphen.
    node = {p, openEnd, lt, lt + close.size(), false};
    return true;
}

// <w:softHyphen/>, with or without attributes, or the same element written
// with an open and a close tag and nothing between them.
bool TextNodeCursor::softHyphenAt(std::size_t p, std::size_t q, TextNodeSpan& node) {
    if (q >= xml_.size()) return false;
    std::size_t gt = std::string_view::npos;
    // '>' ends an open tag and "/>" a self-closing one, while whitespace leads to attributes up to
    // the next '>'. Anything else, such as a longer name, is no soft hyphen.
    if (xml_[q] == '>' || xml_[q] == '/') gt = xml_[q] == '>' ? q : (q + 1 < xml_.size() && xml_[q + 1] == '>' ? q + 1 : gt);
    else if (isSpace(codePointAt(xml_, q))) gt = nextGt_.at(xml_, q);
    if (gt == std::string_view::npos) return false;
    std::size_t end = gt + 1;
    if (xml_[gt - 1] != '/') {
        if (!startsAt(xml_, end, softHyphenClose)) return false;
        end += softHyphenClose.size();
    }
    // A soft hyphen has no text bytes: its text span is empty at the element's end, and nodeText
    // gives softHyphenText for it.
    node = {p, end, end, end, true};
    return true;
}

bool TextNodeCursor::next(TextNodeSpan& node) {
    while (p_ != std::string_view::npos) {
        if (matchAt(p_, node)) {
            // Scanning resumes after the whole element, so a "<w:" inside it is not looked at
            // again.
            p_ = xml_.find("<w:", node.end);
            return true;
        }
        p_ = xml_.find("<w:", p_ + 1);
    }
    return false;
}

std::vector<TextNodeSpan> findTextNodes(std::string_view xml) {
    std::vector<TextNodeSpan> nodes;
    TextNodeCursor cursor(xml);
    TextNodeSpan node;
    while (cursor.next(node)) nodes.push_back(node);
    return nodes;
}

namespace {
// The farthest a reference's ";" may lie from its "&".
constexpr std::size_t maxReferenceLength = 12;
}  // namespace

std::string xmlUnescape(std::string_view text) {
    std::size_t amp = text.find('&');
    if (amp == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t last = 0;
    while (amp != std::string_view::npos) {
        out.append(text.substr(last, amp - last));
        // A reference is at most a dozen bytes: the ";" is looked for that far
        // and no further, so a text of many "&" is read in one pass.
        const std::size_t near = text.substr(amp + 1, maxReferenceLength).find(';');
        // For "&amp;x", near is 3 and semi lies four bytes after the '&'.
        const std::size_t semi = near == std::string_view::npos ? near : amp + 1 + near;
        std::optional<std::string> replacement;
        if (semi != std::string_view::npos) {
            const std::string_view name = text.substr(amp + 1, semi - amp - 1);
            if (name == "amp") replacement = "&";
            else if (name == "lt") replacement = "<";
            else if (name == "gt") replacement = ">";
            else if (name == "quot") replacement = "\"";
            else if (name == "apos") replacement = "'";
            else if (name.size() >= 2 && name[0] == '#') {
                // Only a lowercase "#x" selects hexadecimal; "#X" is read as decimal, fails on the
                // X, and so stays as written.
                const bool hex = name[1] == 'x';
                const std::string_view digits = name.substr(hex ? 2 : 1);
                std::uint32_t value = 0;
                bool ok = !digits.empty();
                for (char c : digits) {
                    int d = -1;
                    if (c >= '0' && c <= '9') d = c - '0';
                    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                    // Digits stop counting once the value passes 0x10FFFF, which keeps the next
                    // multiply within 32 bits.
                    if (d < 0 || value > 0x10FFFF) {
                        ok = false;
                        break;
                    }
                    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
                }
                // Zero, and any value Common::isScalar rejects, leaves the reference as written.
                if (ok && value != 0 && Common::isScalar(value)) {
                    std::string s;
                    Common::appendUtf8(s, value);
                    replacement = std::move(s);
                }
            }
        }
        if (replacement) {
            out += *replacement;
            last = semi + 1;
        } else {
            // An unknown or unterminated reference keeps its '&' and the scan resumes just after
            // it, so "&foo;" comes through unchanged.
            out += '&';
            last = amp + 1;
        }
        amp = text.find('&', last);
    }
    out.append(text.substr(last));
    return out;
}

namespace {

// Code points that XML 1.0 character data cannot hold literally. U+0000 has no
// form at all in XML; it is written back as the raw byte it was read as.
bool needsReference(char32_t cp) {
    // An XML parser turns a literal carriage return into a line feed, so it is written as a
    // reference instead.
    if (cp == 0x0D) return true;
    // The other C0 controls from 0x01 up get references; for example, 0x01 becomes "&#1;".
    if (cp < 0x20) return cp != 0x00 && cp != 0x09 && cp != 0x0A;
    return cp == 0xFFFE || cp == 0xFFFF;
}

}  // namespace

namespace {

// The bytes that xmlEscape may write otherwise than as they are: the three
// markup characters, the C0 controls, and the lead byte of U+FFFE and U+FFFF.
constexpr std::array<bool, 256> escapeTable() {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[static_cast<std::size_t>(b)] = true;
    t['&'] = t['<'] = t['>'] = true;
    // 0xEF only marks a candidate; the escaper then checks the two bytes after it.
    t[0xEF] = true;
    return t;
}

// xmlEscape, appended to `out`: the stretches between such bytes go out whole.
void appendXmlEscaped(std::string& out, std::string_view text) {
    static constexpr std::array<bool, 256> special = escapeTable();
    std::size_t i = 0, done = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (!special[b]) {
            ++i;
            continue;
        }
        // The unchanged stretch since done is flushed first, and done moves past this byte so that
        // nothing is written twice.
        out.append(text, done, i - done);
        done = ++i;
        switch (b) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        default: break;
        }
        if (b < 0x20) {
            // A 0x0D byte becomes "&#13;", while 0x09, 0x0A and 0x00 are copied.
            if (needsReference(b)) out += "&#" + std::to_string(b) + ";";
            else out += static_cast<char>(b);
            continue;
        }
        // 0xEF: U+FFFE and U+FFFF become references; anything else stays.
        if (i + 1 < n && static_cast<unsigned char>(text[i]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 1]) == 0xBE || static_cast<unsigned char>(text[i + 1]) == 0xBF)) {
            // i is already one past the EF, so text[i] and text[i + 1] are the two bytes after it:
            // EF BF BE is U+FFFE and EF BF BF is U+FFFF.
            out += static_cast<unsigned char>(text[i + 1]) == 0xBE ? "&#65534;" : "&#65535;";
            done = i += 2;
            continue;
        }
        // Any other EF sequence is copied, and its later bytes take the ordinary path.
        out += static_cast<char>(b);
    }
    out.append(text, done, n - done);
}

// Whether the text begins or ends with whitespace (what stripping it would remove).
bool hasEdgeSpace(std::string_view text) {
    if (text.empty()) return false;
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    // An ASCII byte is a character of its own however the bytes around it decode.
    if (first < 0x80 && last < 0x80) return isSpace(first) || isSpace(last);
    // Otherwise the Python-style strip decides, at the cost of a copy of the text.
    return Common::Py::strip(std::string(text)) != text;
}

}  // namespace

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    appendXmlEscaped(out, text);
    return out;
}

namespace {

std::string decodedText(std::string_view raw) {
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    return xmlUnescape(raw);
}

}  // namespace

std::string nodeText(std::string_view xml, const TextNodeSpan& node) {
    return node.softHyphen ? std::string(softHyphenText) : decodedText(node.rawText(xml));
}

std::string findXmlText(std::string_view xml) {
    std::string out;
    for (const auto& node : findTextNodes(xml)) out += nodeText(xml, node);
    return out;
}

void appendRewrittenNode(std::string& out, std::string_view xml, const TextNodeSpan& node, std::string_view newText) {
    // Whitespace at either end of the new text puts xml:space="preserve" on the open tag so that
    // the whitespace is kept.
    const bool edgeSpace = hasEdgeSpace(newText);
    if (node.softHyphen) {
        // Removed with its character; anything else it became is written as text.
        if (newText.empty()) return;
        // A soft hyphen that became other text is replaced by a plain w:t element.
        out += edgeSpace ? "<w:t xml:space=\"preserve\">" : "<w:t>";
        appendXmlEscaped(out, newText);
        out += "</w:t>";
        return;
    }
    std::string_view openTag = node.openTag(xml);
    // An open tag that already mentions xml:space is kept as it is. Otherwise the attribute goes
    // in before the tag's final '>', which every matched open tag ends with.
    if (edgeSpace && openTag.find("xml:space") == std::string_view::npos) {
        out.append(openTag.substr(0, openTag.size() - 1));
        out += " xml:space=\"preserve\">";
    } else {
        out.append(openTag);
    }
    appendXmlEscaped(out, newText);
    out.append(xml.substr(node.textEnd, node.end - node.textEnd));
}

XmlTextPass cleanXmlTextNodes(std::string_view xml, const std::function<std::string(const std::string&)>& transform) {
    XmlTextPass pass;
    pass.xml.reserve(xml.size());
    std::size_t last = 0;
    for (const auto& node : findTextNodes(xml)) {
        pass.xml.append(xml.substr(last, node.begin - last));
        const std::string decoded = nodeText(xml, node);
        const std::string cleaned = transform(decoded);
        // Comparing decoded texts keeps an untouched node in its original escaping, so "&#65;"
        // stays as written although xmlEscape would write "A".
        if (bytesEqual(cleaned, decoded)) {
            pass.xml.append(xml.substr(node.begin, node.end - node.begin));
        } else {
            ++pass.changedNodes;
            // A soft hyphen whose character the transform removed disappears along with its
            // element.
            appendRewrittenNode(pass.xml, xml, node, cleaned);
        }
        last = node.end;
    }
    pass.xml.append(xml.substr(last));
    return pass;
}

namespace {

std::unique_ptr<icu::RegexPattern> compile(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, pe, status));
    // A pattern that fails to compile ends the process.
    if (U_FAILURE(status)) std::abort();
    return p;
}

icu::UnicodeString u16(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string utf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::optional<std::string> tagText(std::string_view xml, std::string_view tag) {
    const std::string escaped = Common::Py::escapeLiteral(tag);
    // The tag name is escaped with Common::Py::escapeLiteral before it goes into the pattern. The
    // element must hold text only, with no nested markup.
    const auto pattern = compile("<" + escaped + "(?:" + xmlWhitespaceClass() + "[^>]*)?>([^<]*)</" + escaped + ">");
    // ICU's matcher works on UTF-16, so the whole XML is converted, and the captured text is
    // converted back before it is unescaped.
    const icu::UnicodeString text = u16(xml);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
    // No match, or a matcher error, gives nullopt.
    if (U_FAILURE(status) || !m->find(status)) return std::nullopt;
    return decodedText(utf8(m->group(1, status)));
}

// Taking the tags in turn, empties the text of every text-only element of that name while keeping
// its attributes, so <x a="1">hi</x> becomes <x a="1"></x>. Each pass works on the result of the
// one before.
std::string blankTags(std::string_view xml, const std::vector<std::string>& tags) {
    std::string current(xml);
    for (const auto& tag : tags) {
        const std::string escaped = Common::Py::escapeLiteral(tag);
        const auto pattern = compile("<" + escaped + "(" + xmlWhitespaceClass() + "[^>]*)?>[^<]*</" + escaped + ">");
        const icu::UnicodeString text = u16(current);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
        icu::UnicodeString out;
        int32_t last = 0;
        while (m->find(status) && U_SUCCESS(status)) {
            out.append(text, last, m->start(status) - last);
            out.append(u16("<" + tag));
            // Group 1 holds the attributes with their leading whitespace; ICU gives a start of -1
            // when the tag had none.
            if (m->start(1, status) >= 0) out.append(m->group(1, status));
            out.append(u16("></" + tag + ">"));
            last = m->end(status);
        }
        out.append(text, last, text.length() - last);
        current = utf8(out);
    }
    return current;
}

std::int64_t countOccurrences(std::string_view text, std::string_view needle) {
    // An empty needle counts nothing. Matches do not overlap, because each search restarts after
    // the previous match, so "aaaa" holds "aa" twice.
    if (needle.empty() || needle.size() > text.size()) return 0;
    std::int64_t n = 0;
    std::size_t at = detail::findText(text, needle);
    while (at != std::string_view::npos) {
        ++n;
        at = detail::findText(text, needle, at + needle.size());
    }
    return n;
}

}  // namespace ParvelleDocuments
