#include "MimeDecoders.h"

#include <array>
#include <cstdint>
#include <memory>

#include "Charsets.h"
#include "ImportText.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceMbox {

namespace {

using Out = std::function<void(std::string_view)>;

// One step of the chain: takes bytes, hands what it makes to the next step.
class Step {
public:
    explicit Step(Out out) : out_(std::move(out)) {}
    virtual ~Step() = default;
    virtual void put(std::string_view piece) = 0;
    virtual void finish() {}

protected:
    void emit(std::string_view text) {
        if (!text.empty()) out_(text);
    }
    Out out_;
};

// ---- transfer encodings

// The value of each base64 character (0 to 63), kPad for "=", kOther for a
// byte outside the alphabet.
constexpr std::int8_t kPad = 64, kOther = -1;
constexpr auto kBase64Values = [] {
    std::array<std::int8_t, 256> v{};
    v.fill(kOther);
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < digits.size(); ++i)
        v[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
    v['='] = kPad;
    return v;
}();

// base64(): the characters of the alphabet in groups of four, padding only in
// the last group. The bytes of a group go on as it completes; whether the whole
// is valid is known at the end.
class Base64Step final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override {
        if (invalid_) return;
        const std::size_t room = piece.size() / 4 * 3 + 3;
        if (room > roomSize_) {
            room_ = std::make_unique<char[]>(room);
            roomSize_ = room;
        }
        char* const first = room_.get();
        char* const last = read(piece, first);
        emit(std::string_view(first, static_cast<std::size_t>(last - first)));
    }
    bool valid() const { return !invalid_ && count_ == 0; }

private:
    // Decodes the piece to `o`; answers the end of what it wrote.
    char* read(std::string_view piece, char* o) {
        const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
        const auto* const end = p + piece.size();
        while (p < end) {
            // Whole groups of four digits (no padding), as lines hold them.
            if (count_ == 0 && !padded_) {
                while (end - p >= 4) {
                    const int a = kBase64Values[p[0]], b = kBase64Values[p[1]], c = kBase64Values[p[2]],
                              d = kBase64Values[p[3]];
                    if (((a | b | c | d) & ~63) != 0) break;  // a byte outside the digits, or padding
                    const auto word = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
                    *o++ = static_cast<char>(word >> 16);
                    *o++ = static_cast<char>(word >> 8 & 0xFF);
                    *o++ = static_cast<char>(word & 0xFF);
                    p += 4;
                }
                if (p == end) break;
            }
            const std::int8_t v = kBase64Values[*p++];
            if (v == kOther) continue;
            if (padded_) {
                invalid_ = true;  // a character after the padded group
                break;
            }
            group_[count_++] = v;
            if (count_ == 4) o = decodeGroup(o);
            if (invalid_) break;
        }
        return o;
    }

    char* decodeGroup(char* o) {
        count_ = 0;
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            if (group_[j] == kPad) {
                if (j < 2) invalid_ = true;
                ++pad;
                group_[j] = 0;
                continue;
            }
            if (pad > 0) invalid_ = true;
        }
        if (invalid_) return o;
        padded_ = pad > 0;
        const std::uint32_t word = (std::uint32_t(group_[0]) << 18) | (std::uint32_t(group_[1]) << 12) |
                                   (std::uint32_t(group_[2]) << 6) | std::uint32_t(group_[3]);
        *o++ = static_cast<char>((word >> 16) & 0xFF);
        if (pad < 2) *o++ = static_cast<char>((word >> 8) & 0xFF);
        if (pad < 1) *o++ = static_cast<char>(word & 0xFF);
        return o;
    }

    std::int8_t group_[4] = {};
    int count_ = 0;
    bool padded_ = false;
    bool invalid_ = false;
    std::unique_ptr<char[]> room_;  // the decoded bytes of one piece, kept for the next
    std::size_t roomSize_ = 0;
};

// quotedPrintable(): an "=" with the two bytes after it; an "=" too near the
// end of what has come waits for more.
class QuotedPrintableStep final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override {
        if (carry_.empty()) {
            // Nothing held from the piece before: the piece is read where it lies.
            carry_.assign(piece.substr(run(piece, false)));
            return;
        }
        carry_.append(piece);
        carry_.erase(0, run(carry_, false));
    }
    void finish() override { carry_.erase(0, run(carry_, true)); }

private:
    // Decodes b into the step's output and hands it on; answers how much of b
    // was read (the rest waits for the bytes after it).
    std::size_t run(std::string_view b, bool atEnd) {
        const std::size_t n = b.size();
        std::string& out = out_;
        out.clear();
        std::size_t i = 0;
        while (i < n) {
            if (b[i] != '=') {
                const std::size_t eq = b.find('=', i);
                const std::size_t to = eq == std::string_view::npos ? n : eq;
                out.append(b.substr(i, to - i));
                i = to;
                continue;
            }
            if (!atEnd && i + 2 >= n) break;  // the bytes that decide are not here yet
            i = importing::quotedPrintableEscape(b, i, out);
        }
        emit(out);
        return i;
    }
    std::string carry_;
    std::string out_;  // the decoded bytes of one piece, its room kept for the next
};

class IdentityStep final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override { emit(piece); }
};

// ---- charsets

// text(): the charset's decoding; once bytes have not decoded, nothing more
// goes on. Quiet, it only checks that the rest decodes.
class CharsetStep final : public Step {
public:
    CharsetStep(Out out, std::unique_ptr<CharsetDecoder> decoder) : Step(std::move(out)), decoder_(std::move(decoder)) {}
    void put(std::string_view piece) override {
        text_.clear();
        if (decoder_->decode(piece, false, text_) && !quiet_) emit(text_);
    }
    void finish() override {
        text_.clear();
        if (decoder_->decode({}, true, text_) && !quiet_) emit(text_);
    }
    void quiet() { quiet_ = true; }
    bool failed() const { return decoder_->failed(); }

private:
    std::unique_ptr<CharsetDecoder> decoder_;
    std::string text_;  // the text of one piece, its room kept for the next
    bool quiet_ = false;
};

// ---- HTML

// The code point of a whole UTF-8 sequence.
char32_t codePointOf(std::string_view s) {
    std::size_t len = 0;
    return importing::decodeAt(s, 0, len);
}

// Tags that end a line become line feeds (htmlText's first scan): "<br", any
// whitespace, an optional "/" and ">"; or "</", the name of a block and any
// whitespace and ">", in any case. A tag is read as it comes; once it cannot
// be one, what was read of it goes on as text.
class LineBreakTagStep final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override {
        std::string out;
        std::size_t i = 0;
        while (i < piece.size()) {
            if (!reading_) {
                const std::size_t lt = piece.find('<', i);
                const std::size_t to = lt == std::string_view::npos ? piece.size() : lt;
                out.append(piece.substr(i, to - i));
                if (lt == std::string_view::npos) break;
                reading_ = true;
                tag_ = "<";
                state_ = State::start;
                i = lt + 1;
                continue;
            }
            const auto c = static_cast<unsigned char>(piece[i]);
            if (c >= 0x80 || !char_.empty()) {
                // A character of several bytes, taken whole.
                char_.push_back(static_cast<char>(c));
                ++i;
                const std::size_t need = static_cast<unsigned char>(char_[0]) >= 0xF0 ? 4
                                         : static_cast<unsigned char>(char_[0]) >= 0xE0 ? 3 : 2;
                if (char_.size() < need) continue;
                const std::string whole = std::move(char_);
                char_.clear();
                step(codePointOf(whole), whole, out);
                continue;
            }
            ++i;
            step(c, std::string_view(piece).substr(i - 1, 1), out);
        }
        emit(out);
    }
    void finish() override {
        if (reading_) emit(tag_ + char_);
        reading_ = false;
    }

private:
    enum class State { start, b, r, brSpace, brSlash, name, nameSpace };

    static char lowerAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }

    static bool isName(std::string_view name) {
        static constexpr std::string_view names[] = {"p",  "div", "li", "ul", "ol", "tr", "table", "h1", "h2",
                                                     "h3", "h4",  "h5", "h6", "blockquote", "pre"};
        for (auto n : names)
            if (n == name) return true;
        return false;
    }
    static bool isNamePrefix(std::string_view name) {
        static constexpr std::string_view names[] = {"p",  "div", "li", "ul", "ol", "tr", "table", "h1", "h2",
                                                     "h3", "h4",  "h5", "h6", "blockquote", "pre"};
        for (auto n : names)
            if (n.substr(0, name.size()) == name) return true;
        return false;
    }

    // One character of the tag being read.
    void step(char32_t c, std::string_view bytes, std::string& out) {
        const bool space = Py::isSpace(c);
        const char low = c < 0x80 ? lowerAscii(c) : c == 0x212A ? 'k' : '\0';
        bool alive = false;
        switch (state_) {
        case State::start:
            if (low == 'b') state_ = State::b, alive = true;
            else if (c == '/') state_ = State::name, name_.clear(), alive = true;
            break;
        case State::b:
            if (low == 'r' && c < 0x80) state_ = State::r, alive = true;
            break;
        case State::r:
        case State::brSpace:
            if (space) state_ = State::brSpace, alive = true;
            else if (c == '/') state_ = State::brSlash, alive = true;
            else if (c == '>') return matched(out);
            break;
        case State::brSlash:
            if (c == '>') return matched(out);
            break;
        case State::name:
            if (low != '\0' && isNamePrefix(name_ + low)) {
                name_.push_back(low);
                alive = true;
            } else if ((space || c == '>') && isName(name_)) {
                if (c == '>') return matched(out);
                state_ = State::nameSpace;
                alive = true;
            }
            break;
        case State::nameSpace:
            if (space) alive = true;
            else if (c == '>') return matched(out);
            break;
        }
        if (alive) {
            tag_.append(bytes);
            return;
        }
        // No such tag: what was read goes on as text, and the character is read afresh.
        out.append(tag_);
        reading_ = false;
        if (c == '<') {
            reading_ = true;
            tag_ = "<";
            state_ = State::start;
        } else {
            out.append(bytes);
        }
    }

    void matched(std::string& out) {
        out.push_back('\n');
        reading_ = false;
        tag_.clear();
    }

    bool reading_ = false;
    State state_ = State::start;
    std::string tag_;
    std::string name_;
    std::string char_;
};

// Every other tag goes (htmlText's second scan): from "<" to the first ">"
// after it; a "<" with no ">" after it, and what follows, stay.
class TagStep final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override {
        std::size_t i = 0;
        while (i < piece.size()) {
            if (!inTag_) {
                const std::size_t lt = piece.find('<', i);
                if (lt == std::string_view::npos) {
                    emit(piece.substr(i));
                    return;
                }
                emit(piece.substr(i, lt - i));
                inTag_ = true;
                held_ = "<";
                i = lt + 1;
                continue;
            }
            const std::size_t gt = piece.find('>', i);
            if (gt == std::string_view::npos) {
                held_.append(piece.substr(i));
                return;
            }
            inTag_ = false;
            held_.clear();
            i = gt + 1;
        }
    }
    void finish() override {
        if (inTag_) emit(held_);
        inTag_ = false;
        held_.clear();
    }

private:
    bool inTag_ = false;
    std::string held_;  // an open tag, kept until its ">" is found or the text ends
};

// Character references (unescapeEntities): "&", then "#" and digits, "#x" and
// hexadecimal digits, or a letter and letters or digits, then ";". A reference
// is read as it comes and rendered whole; once it cannot be one, what was read
// of it goes on as text.
class ReferenceStep final : public Step {
public:
    using Step::Step;
    void put(std::string_view piece) override {
        std::string out;
        std::size_t i = 0;
        while (i < piece.size()) {
            if (!reading_) {
                const std::size_t amp = piece.find('&', i);
                const std::size_t to = amp == std::string_view::npos ? piece.size() : amp;
                out.append(piece.substr(i, to - i));
                if (amp == std::string_view::npos) break;
                reading_ = true;
                ref_ = "&";
                state_ = State::start;
                i = amp + 1;
                continue;
            }
            const char c = piece[i++];
            if (step(c)) {
                ref_.push_back(c);
                if (c == ';') {
                    out += referenceText(ref_);
                    reading_ = false;
                }
                continue;
            }
            out += ref_;
            reading_ = false;
            --i;  // read afresh
        }
        emit(out);
    }
    void finish() override {
        if (reading_) emit(ref_);
        reading_ = false;
    }

private:
    enum class State { start, hash, decimal, x, hex, name };
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool isHex(char c) { return importing::hexValue(static_cast<unsigned char>(c)) >= 0; }

    // Whether the character continues the reference (";" ends one that can end).
    bool step(char c) {
        switch (state_) {
        case State::start:
            if (c == '#') return state_ = State::hash, true;
            if (isLetter(c)) return state_ = State::name, true;
            return false;
        case State::hash:
            if (isDigit(c)) return state_ = State::decimal, true;
            if (c == 'x' || c == 'X') return state_ = State::x, true;
            return false;
        case State::decimal: return isDigit(c) || c == ';';
        case State::x:
            if (isHex(c)) return state_ = State::hex, true;
            return false;
        case State::hex: return isHex(c) || c == ';';
        case State::name: return isLetter(c) || isDigit(c) || c == ';';
        }
        return false;
    }

    bool reading_ = false;
    State state_ = State::start;
    std::string ref_;
};

// ---- the chain

class Chain final : public TextChain {
public:
    Chain(std::string_view encoding, std::unique_ptr<CharsetDecoder> decoder, bool html, Out out) {
        // Built from the end: each step hands its text to the one after it.
        Out next = std::move(out);
        if (html) {
            steps_.push_back(std::make_unique<ReferenceStep>(next));
            next = stepInput(*steps_.back());
            steps_.push_back(std::make_unique<TagStep>(next));
            next = stepInput(*steps_.back());
            steps_.push_back(std::make_unique<LineBreakTagStep>(next));
            next = stepInput(*steps_.back());
        }
        auto charset = std::make_unique<CharsetStep>(next, std::move(decoder));
        charset_ = charset.get();
        steps_.push_back(std::move(charset));
        next = stepInput(*steps_.back());
        if (encoding == "base64") {
            auto step = std::make_unique<Base64Step>(next);
            base64_ = step.get();
            steps_.push_back(std::move(step));
        } else if (encoding == "quoted-printable") {
            steps_.push_back(std::make_unique<QuotedPrintableStep>(next));
        } else {
            steps_.push_back(std::make_unique<IdentityStep>(next));
        }
    }

    void bytes(std::string_view piece) override { steps_.back()->put(piece); }

    void passOver(std::string_view piece) override {
        charset_->quiet();
        steps_.back()->put(piece);
    }

    End finish() override {
        if (base64_ && !base64_->valid()) return End::notBase64;
        // From the first step to the last, each hands on what it still holds.
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)->finish();
        return charset_->failed() ? End::undecodable : End::text;
    }

private:
    static Out stepInput(Step& step) {
        return [&step](std::string_view piece) { step.put(piece); };
    }
    std::vector<std::unique_ptr<Step>> steps_;  // last step first
    Base64Step* base64_ = nullptr;
    CharsetStep* charset_ = nullptr;
};

}  // namespace

std::unique_ptr<TextChain> makeTextChain(std::string_view encoding, std::unique_ptr<CharsetDecoder> charset,
                                         bool html, std::function<void(std::string_view)> out) {
    return std::make_unique<Chain>(encoding, std::move(charset), html, std::move(out));
}

}  // namespace VoiceEngine::VoiceMbox
