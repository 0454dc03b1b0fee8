/*
 * Splits a plain-text draft into a flat list of blocks (headings, paragraphs, list items and
 * quotes) and puts new texts back into that shape. blocks() makes line endings uniform, then walks
 * the lines once. It tries the heading, quote and item patterns in turn, and otherwise starts or
 * extends a paragraph. Each block keeps the literal prefix it was found with and whether a blank
 * line came before it. skeleton() and counts() reduce blocks to short tags and tallies,
 * countPhrase() words the tallies, and assemble() rebuilds a draft from the blocks plus one text
 * per block.
 */
#include "VoiceEngine/DraftStructure.h"

#include <algorithm>
#include <limits>

#include "StatsText.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

using namespace detail;

std::string_view rawValue(VoiceBlockKind kind) {
    switch (kind) {
        case VoiceBlockKind::paragraph: return "paragraph";
        case VoiceBlockKind::heading: return "heading";
        case VoiceBlockKind::item: return "item";
        case VoiceBlockKind::quote: return "quote";
    }
    // Reached only for a value outside the four enumerators, which falls back to the paragraph
    // name.
    return "paragraph";
}

// Inverse of rawValue: an exact, case-sensitive match against the four names, with nullopt for
// anything else.
std::optional<VoiceBlockKind> voiceBlockKind(std::string_view raw) {
    for (auto k : {VoiceBlockKind::paragraph, VoiceBlockKind::heading, VoiceBlockKind::item, VoiceBlockKind::quote})
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::string_view rawValue(VoiceMarkerClass marker) {
    return marker == VoiceMarkerClass::bullet ? "bullet" : "number";
}

std::optional<VoiceMarkerClass> voiceMarkerClass(std::string_view raw) {
    if (raw == "bullet") return VoiceMarkerClass::bullet;
    if (raw == "number") return VoiceMarkerClass::number;
    return std::nullopt;
}

// Short tag used by skeleton(): a heading carries its level, so level 2 gives "h2", and items
// differ only by marker class.
std::string VoiceBlock::signature() const {
    switch (kind) {
        case VoiceBlockKind::paragraph: return "p";
        case VoiceBlockKind::heading: {
            std::string s = std::to_string(level);
            s.insert(s.begin(), 'h');
            return s;
        }
        case VoiceBlockKind::item: return marker == VoiceMarkerClass::number ? "inumber" : "ibullet";
        case VoiceBlockKind::quote: return "q";
    }
    return "p";
}

VoiceStructureError::VoiceStructureError(Case c)
    : std::runtime_error("the number of texts differs from the number of blocks"), case_(c) {}

namespace VoiceStructure {

namespace {

const Regex& headingRe() {
    // One to six '#' then at least one space or tab; group 1 is the marker with its spacing, group
    // 2 the rest of the line, so "####### x" does not match.
    static const Regex re("\\A(#{1,6}[ \\t]+)([\\s\\S]*)");
    return re;
}
const Regex& quoteRe() {
    static const Regex re("\\A(>[ \\t]+)([\\s\\S]*)");
    return re;
}
const Regex& itemRe() {
    // Group 1 is the indent, group 2 the marker (a bullet character, digits, or one letter, the
    // last two ending in '.' or ')'), group 3 the spacing, group 4 the text; "1.5" fails because
    // no space follows the marker.
    static const Regex re("\\A([ \\t]*)([\\u2022\\-*+]|[0-9]+[.)]|[A-Za-z][.)])([ \\t]+)([\\s\\S]*)");
    return re;
}

// An out-of-range or unmatched group gives an empty string; spans are offsets into the UTF-16
// line.
std::string group(const AnchoredMatch& m, std::size_t g, std::u16string_view line) {
    if (g >= m.groups.size() || !m.groups[g]) return {};
    const Span s = *m.groups[g];
    return u8(line.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end - s.start)));
}

bool isBlank(const std::string& s) { return Py::strip(s).empty(); }

}  // namespace

const std::vector<std::string>& bullets() {
    static const std::vector<std::string> b = {"\u2022", "-", "*", "+"};
    return b;
}
const icu::RegexPattern& headingRegex() { return headingRe().pattern(); }
const icu::RegexPattern& quoteRegex() { return quoteRe().pattern(); }
const icu::RegexPattern& itemRegex() { return itemRe().pattern(); }

// CRLF and a lone CR both become LF, so "a\r\nb\rc" gives "a\nb\nc"; skipping the LF after a CR
// keeps CRLF from making two breaks.
std::string normaliseNewlines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Reads the digits before the marker's last code point, so "12." gives 12; a one-code-point
// bullet, a letter marker like "b)", or a value past the int64 range gives nullopt.
std::optional<std::int64_t> markerNumber(const std::string& marker) {
    const std::u32string cps = Common::toCodePoints(marker);
    if (cps.size() < 2) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c < U'0' || c > U'9') return std::nullopt;
        const int digit = static_cast<int>(c - U'0');
        // Checked before multiplying, so value * 10 + digit never passes the int64 maximum.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A plain line is a heading only when it stands alone: a blank line or the draft start before it,
// a blank line after it, no closing punctuation at its end, and one to maxHeadingWords words. The
// last line never qualifies, since no line follows it.
bool isBareHeading(const std::vector<std::string>& lines, std::size_t i) {
    if (i >= lines.size() || isBlank(lines[i])) return false;
    if (i + 1 >= lines.size() || !isBlank(lines[i + 1])) return false;
    if (i != 0 && !isBlank(lines[i - 1])) return false;
    const std::string stripped = Py::strip(lines[i]);
    static constexpr std::string_view closing = ".!?:;,";
    if (closing.find(stripped.back()) != std::string_view::npos) return false;
    const std::size_t words = wordSpans(u16(stripped)).size();
    return words >= 1 && words <= static_cast<std::size_t>(maxHeadingWords);
}

std::vector<VoiceBlock> blocks(const std::string& draft) {
    const std::vector<std::string> lines = Py::split(normaliseNewlines(draft), "\n");
    std::vector<VoiceBlock> out;
    // fresh means the next content line must start a new block rather than join the open one;
    // blank records a blank line since the last content line.
    bool fresh = true, blank = false;
    std::size_t open = 0;  // index of the open block, meaningful when !fresh

    auto joinInto = [](std::string& text, const std::string& more) { text = Py::strip(text + " " + more); };
    auto appendParagraph = [&](const std::string& line, bool blankBefore) {
        VoiceBlock b;
        b.kind = VoiceBlockKind::paragraph;
        b.text = Py::strip(line);
        b.blankBefore = blankBefore;
        out.push_back(std::move(b));
        open = out.size() - 1;
        fresh = false;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (isBlank(line)) {
            fresh = true;
            blank = true;
            continue;
        }
        // The first block never gets blankBefore, so leading blank lines are lost on assemble.
        const bool blankBefore = blank && !out.empty();
        blank = false;
        const std::u16string l = u16(line);

        if (auto m = matchAt(headingRe(), l, 0)) {
            VoiceBlock b;
            b.kind = VoiceBlockKind::heading;
            b.prefix = group(*m, 1, l);
            b.text = Py::strip(group(*m, 2, l));
            // The prefix holds only '#' and spacing, so the code point count of its stripped form
            // is the number of '#': "### " gives 3.
            b.level = static_cast<std::int64_t>(Common::codePointCount(Py::strip(b.prefix)));
            b.blankBefore = blankBefore;
            out.push_back(std::move(b));
            // Headings are one line: fresh stops the next line joining them, and open still points
            // at the earlier block.
            fresh = true;
            continue;
        }
        if (auto m = matchAt(quoteRe(), l, 0)) {
            const std::string inner = Py::strip(group(*m, 2, l));
            // Consecutive quote lines merge into one quote joined by a space; a blank line or
            // heading between them starts a new quote.
            if (!fresh && out[open].kind == VoiceBlockKind::quote) {
                joinInto(out[open].text, inner);
                continue;
            }
            VoiceBlock b;
            b.kind = VoiceBlockKind::quote;
            b.prefix = group(*m, 1, l);
            b.text = inner;
            b.blankBefore = blankBefore;
            out.push_back(std::move(b));
            open = out.size() - 1;
            fresh = false;
            continue;
        }
        if (auto m = matchAt(itemRe(), l, 0)) {
            const std::string marker = group(*m, 2, l);
            VoiceBlock b;
            b.kind = VoiceBlockKind::item;
            b.prefix = group(*m, 1, l) + marker + group(*m, 3, l);
            b.text = Py::strip(group(*m, 4, l));
            const auto& bs = bullets();
            // The marker counts as a bullet when its leading slice is in bullets(); digit and
            // letter markers count as number, with letter ones keeping no number.
            const std::string first = Py::slice(marker, 0, 1);
            b.marker = std::find(bs.begin(), bs.end(), first) != bs.end() ? VoiceMarkerClass::bullet
                                                                           : VoiceMarkerClass::number;
            b.number = markerNumber(marker);
            b.blankBefore = blankBefore;
            out.push_back(std::move(b));
            open = out.size() - 1;
            fresh = false;
            continue;
        }
        // A fresh plain line becomes a bare heading or a new paragraph; bare headings leave fresh
        // set and open unchanged.
        if (fresh) {
            if (isBareHeading(lines, i)) {
                VoiceBlock b;
                b.kind = VoiceBlockKind::heading;
                b.text = Py::strip(line);
                b.level = bareHeadingLevel;
                b.blankBefore = blankBefore;
                out.push_back(std::move(b));
            } else {
                appendParagraph(line, blankBefore);
            }
        } else if (out[open].kind == VoiceBlockKind::item && (line[0] == ' ' || line[0] == '\t')) {
            joinInto(out[open].text, Py::strip(line));
        } else if (out[open].kind == VoiceBlockKind::paragraph) {
            joinInto(out[open].text, Py::strip(line));
        } else {
            // An unindented line after an item, or any plain line after a quote, starts a new
            // paragraph.
            appendParagraph(line, blankBefore);
        }
    }
    return out;
}

// An empty or single-paragraph draft is not structured; a lone heading, item or quote is.
bool isStructured(const std::string& draft) {
    const auto b = blocks(draft);
    return b.size() >= 2 || (b.size() == 1 && b[0].kind != VoiceBlockKind::paragraph);
}

std::vector<std::string> skeleton(const std::string& draft) {
    std::vector<std::string> out;
    for (const auto& b : blocks(draft)) out.push_back(b.signature());
    return out;
}

VoiceBlockCounts counts(const std::vector<VoiceBlock>& blocks) {
    VoiceBlockCounts c;
    for (const auto& b : blocks) {
        switch (b.kind) {
            case VoiceBlockKind::paragraph: ++c.paragraphs; break;
            case VoiceBlockKind::heading: ++c.headings; break;
            case VoiceBlockKind::item: ++c.items; break;
            case VoiceBlockKind::quote: ++c.quotes; break;
        }
    }
    return c;
}

// Tallies by the tag's first letter, so "h3" is a heading and "inumber" an item; "p" and any other
// or empty tag count as paragraphs.
VoiceBlockCounts counts(const std::vector<std::string>& skeleton) {
    VoiceBlockCounts c;
    for (const auto& s : skeleton) {
        if (s == "q")
            ++c.quotes;
        else if (!s.empty() && s[0] == 'h')
            ++c.headings;
        else if (!s.empty() && s[0] == 'i')
            ++c.items;
        else
            ++c.paragraphs;
    }
    return c;
}

// Kinds with a zero count are left out and the order is fixed: paragraphs 2, items 1 and quotes 1
// give "2 paragraphs, 1 list item and 1 quote", and all zero gives an empty string.
std::string countPhrase(const VoiceBlockCounts& c) {
    std::vector<std::string> parts;
    auto add = [&](std::int64_t n, const char* one, const char* many) {
        if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    add(c.paragraphs, "paragraph", "paragraphs");
    add(c.items, "list item", "list items");
    add(c.headings, "heading", "headings");
    add(c.quotes, "quote", "quotes");
    if (parts.empty()) return {};
    if (parts.size() == 1) return parts[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + " and " + parts.back();
}

// texts pairs one to one with blocks; each block's prefix goes back before its new text, so a
// block read from several lines comes out on one line.
std::string assemble(const std::vector<VoiceBlock>& blocks, const std::vector<std::string>& texts) {
    if (blocks.size() != texts.size()) throw VoiceStructureError(VoiceStructureError::Case::textPerBlock);
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // A blank line comes back only where the parser recorded one.
        if (i > 0) out += blocks[i].blankBefore ? "\n\n" : "\n";
        out += blocks[i].prefix + texts[i];
    }
    return out;
}

}  // namespace VoiceStructure

}  // namespace VoiceEngine
