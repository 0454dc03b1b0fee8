/*
 * Extracts the single mail address a header value names. parseOne turns the header into code
 * points and replaces text whose parentheses do not balance outside quoted strings with a lone
 * comment. It then calls Parser::address until the input is used up. Parser keeps one cursor that
 * each method advances past what it consumed, and address picks between a plain addr-spec, a
 * display name with an angle address, or a group by the character after the leading phrase. The
 * answer is the one address found; none, several, one containing '[' or too-deep group nesting all
 * give an empty string.
 */
#include "VoiceEngine/MailAddress.h"

#include <vector>

#include "common/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceMailAddress {

namespace {

// '.' is special here too, but isPhraseEnd excludes it.
bool isSpecial(char32_t c) {
    switch (c) {
    case U'(': case U')': case U'<': case U'>': case U'@': case U',':
    case U':': case U';': case U'.': case U'"': case U'[': case U']': return true;
    default: return false;
    }
}
bool isLws(char32_t c) { return c == U' ' || c == U'\t'; }
// CR and LF are skipped alike between tokens; a CR also closes comments and delimited text.
bool isCr(char32_t c) { return c == U'\r' || c == U'\n'; }
bool isFws(char32_t c) { return isLws(c) || isCr(c); }
bool isAtomEnd(char32_t c) { return isSpecial(c) || isFws(c); }
// Phrase atoms may contain '.', so "J. Smith" reads as the words "J." and "Smith".
bool isPhraseEnd(char32_t c) { return c != U'.' && isAtomEnd(c); }

// Whitespace only (the strip whitespace set).
bool isBlank(const std::u32string& s) {
    // An empty string counts as blank.
    for (char32_t c : s)
        if (!Common::Py::isSpace(c)) return false;
    return true;
}

// Groups nest by recursion; deeper nesting than this ends the parse with no address.
constexpr int kMaxGroupDepth = 200;

// All methods share the cursor pos_ and leave it just after what they consumed.
class Parser {
public:
    explicit Parser(std::u32string text) : s_(std::move(text)) {}

    bool atEnd() const { return pos_ >= s_.size(); }
    bool tooDeep() const { return tooDeep_; }

    // Skips a comment, nested comments included, without recursion: a
    // comment ends at ")" or CR; an inner one ends only itself.
    void skipComment() {
        // Example: "(a (b) c)x" stops just before 'x'. An escaped ")" does not close, and a CR
        // closes one level the same way ")" does.
        if (atEnd() || s_[pos_] != U'(') return;
        ++pos_;
        std::size_t depth = 1;
        bool escaped = false;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            ++pos_;
            if (escaped) {
                escaped = false;
            } else if (c == U')' || c == U'\r') {
                if (--depth == 0) return;
            } else if (c == U'(') {
                ++depth;
            } else if (c == U'\\') {
                escaped = true;
            }
        }
    }

    // Quoted string ("...") or domain literal ([...]) without comments.
    std::u32string delimited(char32_t begin, char32_t end) {
        // Returns the content without its delimiters, with a backslash taking the next character
        // literally. An unterminated string returns everything to the end of the text.
        if (atEnd() || s_[pos_] != begin) return {};
        ++pos_;
        std::u32string out;
        bool escaped = false;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            if (escaped) {
                out.push_back(c);
                escaped = false;
                ++pos_;
            } else if (c == end || c == U'\r') {
                ++pos_;
                return out;
            } else if (c == U'\\') {
                escaped = true;
                ++pos_;
            } else {
                out.push_back(c);
                ++pos_;
            }
        }
        return out;
    }

    // Returns only the spaces and tabs it passed over. CR, LF and comments are dropped, which lets
    // addrSpec keep blanks between words.
    std::u32string goToNext() {
        std::u32string collected;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            if (isLws(c)) {
                collected.push_back(c);
                ++pos_;
            } else if (isCr(c)) {
                ++pos_;
            } else if (c == U'(') {
                skipComment();
            } else {
                break;
            }
        }
        return collected;
    }

    template <typename Ends>
    std::u32string atom(Ends ends) {
        std::u32string out;
        while (!atEnd() && !ends(s_[pos_])) out.push_back(s_[pos_++]);
        return out;
    }

    // Quoted words are returned unquoted. The list stops at the first phrase-ending character
    // other than '(' and '"', such as '<', '@' or ':'.
    std::vector<std::u32string> phraseList() {
        std::vector<std::u32string> words;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            if (isFws(c)) {
                ++pos_;
            } else if (c == U'(') {
                skipComment();
            } else if (c == U'"') {
                words.push_back(delimited(U'"', U'"'));
            } else if (isPhraseEnd(c)) {
                break;
            } else {
                words.push_back(atom(isPhraseEnd));
            }
        }
        return words;
    }

    // A second '@' makes the whole domain empty, so "a@b@c" yields no address. Domain literals get
    // their brackets put back around the content.
    std::u32string domain() {
        std::u32string out;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            if (isLws(c)) {
                ++pos_;
            } else if (c == U'(') {
                skipComment();
            } else if (c == U'[') {
                out += U'[';
                out += delimited(U'[', U']');
                out += U']';
            } else if (c == U'.') {
                ++pos_;
                out += U'.';
            } else if (c == U'@') {
                return {};
            } else if (isAtomEnd(c)) {
                break;
            } else {
                out += atom(isAtomEnd);
            }
        }
        return out;
    }

    // Example: "a .b@x" collects "a", a blank, then at '.' drops the blank, giving local "a.b" and
    // the result "a.b@x".
    std::u32string addrSpec() {
        std::vector<std::u32string> pieces;
        goToNext();
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            bool readWord = false;
            if (c == U'.') {
                if (!pieces.empty() && isBlank(pieces.back())) pieces.pop_back();
                pieces.push_back(U".");
                ++pos_;
                goToNext();
                continue;
            } else if (c == U'"') {
                // Quoted local parts are quoted again with '\' and '"' escaped, so content a"b
                // becomes "a\"b".
                const std::u32string content = delimited(U'"', U'"');
                std::u32string quoted = U"\"";
                for (char32_t q : content) {
                    if (q == U'\\') quoted += U"\\\\";
                    else if (q == U'"') quoted += U"\\\"";
                    else quoted.push_back(q);
                }
                quoted += U'"';
                pieces.push_back(std::move(quoted));
                readWord = true;
            } else if (isAtomEnd(c)) {
                // A trailing blank before a special or the end is dropped.
                if (!pieces.empty() && isBlank(pieces.back())) pieces.pop_back();
                break;
            } else {
                pieces.push_back(atom(isAtomEnd));
                readWord = true;
            }
            if (readWord) {
                std::u32string ws = goToNext();
                // Blanks between words stay in the local part, so "a b@x" gives "a b@x".
                if (!ws.empty()) pieces.push_back(std::move(ws));
            }
        }
        std::u32string local;
        for (const auto& p : pieces) local += p;
        // Without '@', the local part alone is the result.
        if (atEnd() || s_[pos_] != U'@') return local;
        ++pos_;
        goToNext();
        const std::u32string dom = domain();
        // An empty domain makes the whole spec empty.
        if (dom.empty()) return {};
        return local + U'@' + dom;
    }

    // Example: "<@relay:user@x>": '@' sets route, domain() consumes "relay", ':' is skipped, then
    // addrSpec reads "user@x".
    std::u32string routeAddress() {
        if (atEnd() || s_[pos_] != U'<') return {};
        ++pos_;
        goToNext();
        bool route = false;
        while (!atEnd()) {
            const char32_t c = s_[pos_];
            if (route) {
                domain();
                route = false;
            } else if (c == U'>') {
                ++pos_;
                // "<>" gives an empty address.
                return {};
            } else if (c == U'@') {
                ++pos_;
                route = true;
            } else if (c == U':') {
                ++pos_;
            } else {
                std::u32string spec = addrSpec();
                // Steps over the character after the spec, which is the closing '>' in a
                // well-formed address.
                ++pos_;
                return spec;
            }
            goToNext();
        }
        return {};
    }

    std::vector<std::u32string> address(int depth = 0) {
        std::vector<std::u32string> result;
        // Beyond kMaxGroupDepth the parser records tooDeep_ and jumps to the end, which stops both
        // the recursion and parseOne's loop.
        if (depth > kMaxGroupDepth) {
            tooDeep_ = true;
            pos_ = s_.size();
            return result;
        }
        goToNext();
        const std::size_t start = pos_;
        const std::vector<std::u32string> phrase = phraseList();
        goToNext();
        if (atEnd()) {
            // Input that is only a phrase yields its first word.
            if (!phrase.empty()) result.push_back(phrase.front());
            return result;
        }
        const char32_t c = s_[pos_];
        if (c == U'.' || c == U'@') {
            // A following '.' or '@' means the phrase was really a local part, so the cursor
            // rewinds. "john.doe@x" is first read as the phrase "john.doe".
            pos_ = start;
            result.push_back(addrSpec());
        } else if (c == U':') {
            // A group such as "team: a@x, b@y;" parses each member recursively until ';' or the
            // end of the text.
            ++pos_;
            while (!atEnd()) {
                goToNext();
                if (!atEnd() && s_[pos_] == U';') {
                    ++pos_;
                    break;
                }
                if (atEnd()) break;
                for (auto& a : address(depth + 1)) result.push_back(std::move(a));
            }
        } else if (c == U'<') {
            // The display name before '<' is dropped; only the angle address is kept.
            result.push_back(routeAddress());
        } else if (!phrase.empty()) {
            result.push_back(phrase.front());
        } else if (isSpecial(c)) {
            // A stray special is skipped so the next call makes progress.
            ++pos_;
        }
        goToNext();
        // Consumes one separating comma, if present.
        if (!atEnd() && s_[pos_] == U',') ++pos_;
        return result;
    }

private:
    std::u32string s_;
    std::size_t pos_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

// Removes each complete quoted string together with its quotes, for example "x \"a(b\" y" becomes
// "x  y". An unterminated quote keeps everything from its start, and escaped characters never open
// or close a quote.
std::u32string stripQuotedNames(std::u32string_view text) {
    if (text.find(U'"') == std::u32string_view::npos) return std::u32string(text);
    std::u32string out;
    std::size_t i = 0, keptFrom = 0;
    bool escaped = false, inQuote = false;
    std::size_t quoteStart = 0;
    for (; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == U'\\') {
            escaped = true;
        } else if (c == U'"') {
            if (!inQuote) {
                inQuote = true;
                quoteStart = i;
            } else {
                inQuote = false;
                out.append(text.substr(keptFrom, quoteStart - keptFrom));
                keptFrom = i + 1;
            }
        }
    }
    out.append(text.substr(keptFrom));
    return out;
}

// Example: "(a)" balances, while ")(" fails at its first character. Escaped parentheses are not
// counted.
bool balancedParentheses(std::u32string_view text) {
    const std::u32string rest = stripQuotedNames(text);
    if (rest.empty()) return true;
    long depth = 0;
    bool escaped = false;
    for (char32_t c : rest) {
        if (escaped) {
            escaped = false;
        } else if (c == U'\\') {
            escaped = true;
        } else if (c == U'(') {
            ++depth;
        } else if (c == U')') {
            if (--depth < 0) return false;
        }
    }
    return depth == 0;
}

std::string parseOne(std::string_view header) {
    std::u32string text = Common::toCodePoints(header);
    // The fixed text is one comment, which parses to a single empty address, so unbalanced input
    // ends as an empty answer.
    if (!balancedParentheses(text)) text = U"('', '')";
    Parser parser(text);
    std::vector<std::u32string> addresses;
    if (!text.empty()) {
        while (!parser.atEnd()) {
            auto got = parser.address();
            // A call that yields nothing still adds an empty entry, so it still counts toward the
            // total that must be one.
            if (got.empty())
                addresses.emplace_back();
            else
                for (auto& a : got) addresses.push_back(std::move(a));
        }
    }
    // Too-deep nesting discards whatever was collected.
    if (parser.tooDeep()) return "";
    for (auto& a : addresses)
        if (a.find(U'[') != std::u32string::npos) a.clear();
    // The header must name exactly one address.
    if (addresses.size() != 1) return "";
    return Common::fromCodePoints(addresses.front());
}

}  // namespace VoiceEngine::VoiceMailAddress
