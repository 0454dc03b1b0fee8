/*
 * Computes a VoiceProfileStats from a list of messages. All messages are decoded once into one
 * newline-joined UTF-16 buffer, each kept as a view into it. The joined text is normalised, or
 * only trimmed when nothing in it needs removing, then split into sentences and read in one word
 * pass that fills a Tally of lower-cased words; the style vector, the shorthand,
 * dropped-apostrophe and typo lists, and the soft-cased set come from that tally. Sentence passes
 * with PhraseList give the challenge, decision and worth shares and the ranked openers. Corpus
 * scans count links, paths and money, and per-message scans count bullets, numbered lists, "also"
 * stacks and shouting, with rankOf ordering every list by count and then by text.
 */
#include "VoiceEngine/ProfileStatistics.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <sys/mman.h>

#include "common/Memory.h"
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "MoneyScan.h"
#include "ProfileScans.h"
#include "StatsText.h"
#include "common/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine {

using namespace detail;

// Names of the scalar statistics, in the order of the values array in operator[]. The two lists
// must stay in step, since a key's position selects its value.
const std::vector<std::string>& VoiceProfileStats::extraKeys() {
    static const std::vector<std::string> k = {
        "n_messages",   "words_per_message", "greeting_rate",          "signoff_rate",
        "digit_rate",   "url_rate",          "path_rate",              "arrow_rate",
        "paren_rate",   "semicolon_rate",    "bullet_or_heading_rate", "numbered_list_share",
        "money_rate",   "challenge_share",   "shout_rate",             "also_stack_share",
        "decision_share", "worth_share",
    };
    return k;
}

const std::vector<std::string>& VoiceProfileStats::tableKeys() {
    static const std::vector<std::string> k = {
        "dropped_apostrophe_forms", "shorthand", "openers", "typo_candidates", "challenge_openers",
        "decision_phrases",
    };
    return k;
}

// Builds all eighteen values on each call and picks one by the key's position in extraKeys; any
// other key is looked up in the style vector.
std::optional<double> VoiceProfileStats::operator[](std::string_view key) const {
    const double values[] = {
        static_cast<double>(nMessages), wordsPerMessage, greetingRate, signoffRate, digitRate, urlRate,
        pathRate, arrowRate, parenRate, semicolonRate, bulletOrHeadingRate, numberedListShare, moneyRate,
        challengeShare, shoutRate, alsoStackShare, decisionShare, worthShare,
    };
    const auto& k = extraKeys();
    for (std::size_t i = 0; i < k.size(); ++i)
        if (k[i] == key) return values[i];
    return vector[key];
}

// Answers a copy of the named list, or nullopt for a name that is not in tableKeys.
std::optional<std::vector<VoiceCount>> VoiceProfileStats::table(std::string_view key) const {
    if (key == "dropped_apostrophe_forms") return droppedApostropheForms;
    if (key == "shorthand") return shorthand;
    if (key == "openers") return openers;
    if (key == "typo_candidates") return typoCandidates;
    if (key == "challenge_openers") return challengeOpeners;
    if (key == "decision_phrases") return decisionPhrases;
    return std::nullopt;
}

namespace {

const std::string& ws() {
    static const std::string s = wsClass();
    return s;
}

const Regex& urlRe() {
    static const Regex re("(?:https?://|www\\.)" + notWsClass() + "+", true);
    return re;
}
const Regex& digitRe() {
    static const Regex re("\\p{Nd}+");
    return re;
}
const Regex& pathRe() {
    // The pattern that scanPaths and countPaths follow by hand; profileStats counts with those.
    static const Regex re("(?<![\\p{L}\\p{N}_/])(?:~|\\.{1,2})?/[A-Za-z0-9_.\\-]+(?:/[A-Za-z0-9_.\\-]+)*");
    return re;
}
const Regex& bulletRe() {
    // (?<![^\n]) holds at the text start or just after a newline. "-", "*" and "+" need whitespace
    // after them; "•" needs none.
    static const Regex re("(?<![^\\n])[ \\t]*(?:[-*+]" + ws() + "+|#{1,6}" + ws() + "+|\\u2022)");
    return re;
}
const Regex& numberedRe() {
    // kWsList is spliced into a character class, so a marker's digits must follow the text start,
    // whitespace, ";" or "(".
    static const Regex re(std::string("(?:\\A|[") + kWsList + ";(])\\p{Nd}+[.)]" + ws());
    return re;
}
const Regex& moneyRe() {
    // Three money alternatives: a currency sign before a number, optionally followed by a code or
    // word; a code before a number; or a number followed by a sign, code or word. profileStats
    // counts with scanMoney, which its header holds to this pattern.
    static const Regex re = [] {
        const std::string B = Common::Py::boundary();
        const std::string CUR = "[$\\u20AC\\u00A3\\u00A5\\u20B9]";
        const std::string NUM = "\\p{Nd}[\\p{Nd},.]*";
        const std::string CODES = "(?:usd|eur|gbp|chf|jpy|cad|aud|inr)";
        const std::string WORDS = "(?:dollars?|euros?|pounds?|cents?|bucks|quid|grand)";
        return Regex(CUR + ws() + "?" + NUM + "(?:" + ws() + "?(?:" + CODES + "|" + WORDS + ")" + B + ")?|" + B +
                         CODES + ws() + "?" + NUM + "|" + NUM + ws() + "?(?:" + CUR + "|" + CODES + B + "|" +
                         WORDS + B + ")",
                     true);
    }();
    return re;
}
const Regex& alsoRe() {
    // "also" between two Common::Py::boundary boundaries.
    static const Regex re(Common::Py::boundary() + "also" + Common::Py::boundary(), true);
    return re;
}

// An uninitialised array for a large corpus. Its pages are mapped on first
// touch; where the system offers transparent huge pages on request, a large
// array asks for them, which saves most of the page faults of that first touch.
template <typename T>
class LargeBuffer {
public:
    // n is raised to at least 1, so an empty corpus still gets a usable pointer. From 8 MiB up,
    // anonymous mapped memory is tried first, with operator new as the fallback when mmap fails.
    explicit LargeBuffer(std::size_t n) : bytes_(std::max<std::size_t>(n, 1) * sizeof(T)) {
        if (bytes_ >= kHuge) {
            void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                Common::adviseHugePages(p, bytes_);
                data_ = static_cast<T*>(p);
                mapped_ = true;
                return;
            }
        }
        data_ = static_cast<T*>(::operator new(bytes_));
    }
    // Releases with the call that matches how the memory was obtained, as recorded in mapped_.
    ~LargeBuffer() {
        if (mapped_)
            ::munmap(data_, bytes_);
        else
            ::operator delete(data_);
    }
    // A copy would release the same memory twice, so copying is deleted.
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    T* data() { return data_; }

private:
    // 8 MiB; smaller buffers come from operator new.
    static constexpr std::size_t kHuge = std::size_t{8} << 20;
    std::size_t bytes_;
    T* data_ = nullptr;
    bool mapped_ = false;
};

// A 64-bit hash of a short text, eight bytes at a time.
std::uint64_t hashBytes(std::string_view s) {
    // The seed mixes in the length; each eight-byte word is folded in with a multiply and a
    // right-shift xor.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (n > 0) {
        // The last one to seven bytes, read with loads of fixed size.
        std::uint64_t v;
        // For 4–7 bytes, the first four and the last four are read, overlapping: 6 bytes read
        // bytes 0–3 and 2–5. For 1–3 bytes, the first, middle and last byte are read: 1 byte is
        // read three times, and 2 bytes give bytes 0, 1, 1.
        if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            v = static_cast<std::uint64_t>(a) << 32 | b;
        } else {
            v = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<unsigned char>(p[n - 1]);
        }
        // n is mixed in too, since the overlapping loads alone do not pin down how many bytes
        // there were.
        h = (h ^ v ^ n) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    // A last multiply, then the high half folded into the low one; Tally keeps the top 32 bits.
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Equality of two short texts without a call into the C library.
bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, q + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Counts in order of first occurrence. Nearly every sentence opener is new,
// so items are copied once into large blocks (stable addresses, no allocation
// per item) and found through an open-addressing table of indices. A slot
// keeps 32 bits of the item's hash: its position comes from them, so the
// table grows without reading the items again.
class Tally {
public:
    using Pair = std::pair<std::string_view, std::int64_t>;

    // Keeps only the top 32 bits. A slot's position is hash >> shift_, so a table of 2^b slots
    // uses the top b bits of this value.
    static std::uint32_t hashOf(std::string_view item) { return static_cast<std::uint32_t>(hashBytes(item) >> 32); }

    // Counts the item once more; answers its index in pairs().
    std::size_t add(std::string_view item) { return addHashed(item, hashOf(item)); }
    // Grows before probing so that at most half the slots are in use. With an empty slot always
    // present, the probe ends on either a match or an empty slot. The first call finds no slots
    // and grows to 64.
    std::size_t addHashed(std::string_view item, std::uint32_t hash) {
        if (order_.size() * 2 >= slots_.size()) grow();
        // Linear probing from the home slot, wrapping with mask_.
        for (std::size_t i = hash >> shift_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.index == 0) {
                // A new item is copied into the blocks with a count of 1. The slot stores its
                // index plus one, so 0 stays the empty mark.
                order_.emplace_back(store(item), 1);
                s.index = static_cast<std::uint32_t>(order_.size());
                s.hash = hash;
                return order_.size() - 1;
            }
            // The stored hash is compared first, so sameBytes runs only on likely matches.
            if (s.hash == hash && sameBytes(order_[s.index - 1].first, item)) {
                ++order_[s.index - 1].second;
                return s.index - 1;
            }
        }
    }
    // Asks the cache for the slot where an item of this hash is looked up.
    void prefetch(std::uint32_t hash) const {
        // The same home slot as the first probe of addHashed, as long as the table does not grow
        // in between; an empty table has nothing to prefetch.
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash >> shift_]);
    }
    // Views into the tally's blocks, valid only while the tally lives.
    const std::vector<Pair>& pairs() const { return order_; }
    std::vector<std::pair<std::string, std::int64_t>> vector() const {
        std::vector<std::pair<std::string, std::int64_t>> out;
        out.reserve(order_.size());
        for (const auto& [item, count] : order_) out.emplace_back(std::string(item), count);
        return out;
    }
    // Unlike addHashed, this never grows or inserts. It answers nullopt for an empty table or when
    // probing reaches an empty slot.
    std::optional<std::size_t> indexOf(std::string_view item) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint32_t hash = hashOf(item);
        for (std::size_t i = hash >> shift_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.index == 0) return std::nullopt;
            if (s.hash == hash && sameBytes(order_[s.index - 1].first, item)) return s.index - 1;
        }
    }

private:
    struct Slot {
        std::uint32_t index = 0;  // 1-based into order_; 0 is empty
        std::uint32_t hash = 0;   // the high 32 bits of the item's hash
    };
    // 1 MiB per block.
    static constexpr std::size_t kBlock = 1 << 20;

    // An item larger than a block gets its own string in a deque, whose emplace_back never moves
    // existing elements, so earlier views stay valid. Other items are copied into the current
    // block; when one does not fit, a new block is started and the old block's tail stays unused.
    std::string_view store(std::string_view item) {
        if (item.size() > kBlock) {
            big_.emplace_back(item);
            return big_.back();
        }
        if (blocks_.empty() || used_ + item.size() > kBlock) {
            blocks_.emplace_back(new char[kBlock]);
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::copy(item.begin(), item.end(), at);
        used_ += item.size();
        return {at, item.size()};
    }
    void grow() {
        // Starts at 2^6 = 64 slots and doubles each time. shift_ = 32 - bits keeps the position as
        // the top bits of the 32-bit hash.
        const unsigned bits = slots_.empty() ? 6 : static_cast<unsigned>(32 - shift_) + 1;
        std::vector<Slot> next(std::size_t{1} << bits);
        shift_ = 32 - bits;
        mask_ = next.size() - 1;
        // Entries are reinserted from their stored hashes without reading the items. order_ is
        // untouched, so every index stays the same.
        for (const Slot& s : slots_) {
            if (s.index == 0) continue;
            std::size_t i = s.hash >> shift_;
            while (next[i].index != 0) i = (i + 1) & mask_;
            next[i] = s;
        }
        slots_ = std::move(next);
    }

    std::vector<Slot> slots_;
    // 32 until the first grow; positions are computed only after grow has set it.
    unsigned shift_ = 32;
    std::size_t mask_ = 0;
    // Items with their counts in first-seen order; a position here is the index that add returns.
    std::vector<Pair> order_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::deque<std::string> big_;
    std::size_t used_ = 0;
};

// Orders by count, highest first, then by text in code-point order, with equal texts kept in input
// order. Tally pairs never repeat a text, but rank's caller may pass repeats.
template <typename Pairs>
std::vector<VoiceCount> rankOf(const Pairs& pairs) {
    // Well-formed UTF-8 sorts by bytes exactly as by code points; other text
    // gets code-point keys (ill-formed bytes read as U+FFFD), made once.
    bool wellFormed = true;
    // A single ill-formed item sends the whole list down the code-point path.
    for (const auto& p : pairs)
        if (!Common::isWellFormedUtf8(p.first)) {
            wellFormed = false;
            break;
        }
    // Filled only on the ill-formed path; the well-formed path returns early.
    std::vector<std::size_t> order;
    if (wellFormed) {
        // Each entry carries its first eight bytes (big-endian, so that they
        // compare as the bytes do) and its position: the position breaks
        // ties as a stable sort would, so a plain sort gives the same order.
        struct Key {
            std::int64_t count;
            std::uint64_t head;
            std::size_t index;
        };
        std::vector<Key> keys;
        keys.reserve(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::string_view t = pairs[i].first;
            std::uint64_t head = 0;
            for (std::size_t k = 0; k < 8; ++k)
                head = head << 8 | (k < t.size() ? static_cast<unsigned char>(t[k]) : 0u);
            keys.push_back({pairs[i].second, head, i});
        }
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (a.count != b.count) return a.count > b.count;
            if (a.head != b.head) return a.head < b.head;
            const std::string_view x = pairs[a.index].first, y = pairs[b.index].first;
            // string_view comparison of char compares bytes as unsigned char, the same order as
            // head.
            if (x != y) return x < y;
            // Only equal texts reach this step, and they keep their input order.
            return a.index < b.index;
        });
        std::vector<VoiceCount> out;
        out.reserve(keys.size());
        for (const Key& k : keys) out.push_back({std::string(pairs[k.index].first), k.count});
        return out;
    } else {
        order.resize(pairs.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<std::u32string> keys;
        keys.reserve(pairs.size());
        for (const auto& p : pairs) keys.push_back(Common::toCodePoints(p.first));
        // Ill-formed bytes become U+FFFD in the keys, so two texts broken in different ways can
        // compare equal; stable_sort then keeps their input order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (pairs[a].second != pairs[b].second) return pairs[a].second > pairs[b].second;
            return keys[a] < keys[b];
        });
    }
    std::vector<VoiceCount> out;
    out.reserve(pairs.size());
    for (std::size_t i : order) out.push_back({std::string(pairs[i].first), pairs[i].second});
    return out;
}


// Lower case of a word of the word pattern, which holds ASCII letters, "'"
// and U+2019 only, so the full mapping is the ASCII one.
void asciiLowerInto(std::u16string_view w, std::string& out) {
    // The fast path writes into out, sized to the word. At the first U+2019 it cuts out back to
    // what is done and finishes by appending, since that unit takes three bytes: "DON’T" gives
    // "don’t" in seven bytes. out is reused across words, so its capacity is kept.
    out.resize(w.size());
    char* o = out.data();
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char16_t u = w[i];
        if (u >= 0x80) {  // U+2019, three bytes in UTF-8
            out.resize(i);
            for (char16_t v : w.substr(i)) {
                if (v < 0x80)
                    out.push_back(static_cast<char>(v >= u'A' && v <= u'Z' ? v + 32 : v));
                else
                    Common::appendUtf8(out, v);
            }
            return;
        }
        o[i] = static_cast<char>(u >= u'A' && u <= u'Z' ? u + 32 : u);
    }
}

// flat16 into a reused buffer: curly apostrophes made straight, lower-cased.
void flat16Into(std::u16string_view text, std::u16string& out) {
    // The fast path applies when every unit is ASCII or U+2019. Otherwise the text is copied, its
    // apostrophes straightened first, and lower16 applies the full case mapping.
    bool ascii = true;
    for (char16_t u : text)
        if (u >= 0x80 && u != u'\u2019') {
            ascii = false;
            break;
        }
    if (!ascii) {
        std::u16string x(text);
        for (auto& u : x)
            if (u == u'\u2019') u = u'\'';
        out = lower16(x);
        return;
    }
    out.assign(text);
    for (auto& u : out) {
        if (u == u'\u2019') u = u'\'';
        else if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
    }
}

std::u16string flat16(std::u16string_view text) {
    std::u16string out;
    flat16Into(text, out);
    return out;
}

bool startsWith(std::u16string_view s, std::u16string_view p) {
    return p.size() <= s.size() && s.compare(0, p.size(), p) == 0;
}



// Fills the caller's store and returns it, so the result lives as long as store does.
const std::vector<std::u16string>& toU16(const std::vector<std::string>& list, std::vector<std::u16string>& store) {
    store.clear();
    for (const auto& x : list) store.push_back(u16(x));
    return store;
}

// The phrase a flattened, stripped sentence opens with, or none.
std::u16string_view opensWithFlat(std::u16string_view f, const std::vector<std::u16string>& phrases) {
    for (const auto& p : phrases) {
        if (!startsWith(f, p)) continue;
        if (f.size() == p.size()) return p;
        const char32_t next = firstScalar(f.substr(p.size()));
        if (!isLetterCategory(next) && !isNumberCategory(next)) return p;
    }
    return {};
}

// The hit is copied out because it may point into flatS, which is gone when the function returns.
std::u16string opensWith16(std::u16string_view sentence, const std::vector<std::u16string>& phrases) {
    const std::u16string flatS = flat16(sentence);
    return std::u16string(opensWithFlat(strip16(flatS), phrases));
}

// A phrase list looked up by the first unit of the text: only the phrases
// that begin with that unit can open it or occur at a place.
class PhraseList {
public:
    // Phrases are indexed by first unit in list order, so opening finds the same first hit as
    // opensWithFlat. An empty phrase, or one starting beyond ASCII, clears plain_, and every
    // lookup then uses the linear scans.
    explicit PhraseList(const std::vector<std::string>& phrases) {
        for (const auto& p : phrases) list_.push_back(u16(p));
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].empty() || list_[i][0] >= 0x80)
                plain_ = false;
            else {
                const char16_t a = list_[i][0];
                byFirst_[a].push_back(i);
                // firstUnits_ is a 128-bit set over the ASCII units, split into two 64-bit words
                // by a >> 6.
                firstUnits_[a >> 6] |= std::uint64_t{1} << (a & 63);
                // A phrase of one unit, or one whose second unit is not ASCII, cannot be screened
                // by its second unit, so anySecond_ turns that screen off for its first unit.
                if (list_[i].size() < 2 || list_[i][1] >= 0x80)
                    anySecond_[a] = true;
                else
                    seconds_[a][list_[i][1] >> 6] |= std::uint64_t{1} << (list_[i][1] & 63);
            }
        }
    }
    // opensWithFlat(f, phrases).
    std::u16string_view opening(std::u16string_view f) const {
        if (!plain_) return opensWithFlat(f, list_);
        // Every phrase begins with an ASCII unit here, so an empty or non-ASCII start opens with
        // none of them.
        if (f.empty() || f[0] >= 0x80) return {};
        for (std::size_t i : byFirst_[f[0]]) {
            const std::u16string& p = list_[i];
            if (!startsWith(f, p)) continue;
            if (f.size() == p.size()) return p;
            const char32_t next = firstScalar(f.substr(p.size()));
            if (!isLetterCategory(next) && !isNumberCategory(next)) return p;
        }
        return {};
    }
    // Whether one of the phrases occurs in f.
    bool occursIn(std::u16string_view f) const {
        if (!plain_) {
            for (const auto& p : list_)
                if (f.find(p) != std::u16string_view::npos) return true;
            return false;
        }
        // Tries every position. A position passes only when some phrase begins with its unit and,
        // where the screen applies, some phrase with that first unit has the next unit as its
        // second.
        const std::size_t n = f.size();
        for (std::size_t at = 0; at < n; ++at) {
            const char16_t u = f[at];
            if (u >= 0x80 || !((firstUnits_[u >> 6] >> (u & 63)) & 1)) continue;
            if (!anySecond_[u]) {  // every phrase of this first unit has an ASCII second one
                if (at + 1 >= n) continue;
                const char16_t v = f[at + 1];
                if (v >= 0x80 || !((seconds_[u][v >> 6] >> (v & 63)) & 1)) continue;
            }
            for (std::size_t i : byFirst_[u]) {
                const std::u16string& p = list_[i];
                // A phrase longer than the rest of f cannot occur here; this also keeps f[at + k]
                // in range.
                if (p.size() > n - at) continue;
                // k starts at 1 because the first unit already matched.
                std::size_t k = 1;
                while (k < p.size() && f[at + k] == p[k]) ++k;
                if (k == p.size()) return true;
            }
        }
        return false;
    }

private:
    std::vector<std::u16string> list_;
    std::vector<std::size_t> byFirst_[0x80];
    std::uint64_t firstUnits_[2] = {0, 0};  // the units some phrase begins with
    std::uint64_t seconds_[0x80][2] = {};     // by first unit: the second units of its phrases
    bool anySecond_[0x80] = {};               // by first unit: some phrase is shorter or not ASCII
    bool plain_ = true;  // every phrase begins with an ASCII unit
};

bool isOneOf16(std::u16string_view w, const std::vector<std::u16string>& entries) {
    for (const auto& e : entries)
        if (e == w) return true;
    return false;
}

struct PhraseResult {
    std::int64_t hits = 0;
    std::vector<VoiceCount> ranked;
};

// Each sentence counts at most once, under its first matching phrase, so hits, the sum of the
// ranked counts, is the number of sentences with a hit. opened, when given, marks those sentences
// by index.
PhraseResult phraseHits16(const std::vector<std::u16string_view>& sentences, const std::vector<std::u16string>& phrases,
                          std::vector<bool>* opened = nullptr) {
    Tally tally;
    if (opened) opened->assign(sentences.size(), false);
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const std::u16string hit = opensWith16(sentences[i], phrases);
        if (hit.empty()) continue;
        tally.add(u8(hit));
        if (opened) (*opened)[i] = true;
    }
    PhraseResult r;
    r.ranked = rankOf(tally.pairs());
    for (const auto& c : r.ranked) r.hits += c.count;
    return r;
}

// lowercase(text) with the characters of openerTrim cut from its end, then
// trimmed of whitespace: how an opener phrase is written down.
void openerPhraseInto(std::u16string_view text, std::string& out) {
    bool ascii = true;
    for (char16_t u : text)
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    // out is built afresh. Bytes listed in openerTrim then come off its end one at a time.
    out.clear();
    if (ascii) {
        for (char16_t u : text) out.push_back(static_cast<char>(u >= u'A' && u <= u'Z' ? u + 32 : u));
    } else {
        out = u8(lower16(text));
    }
    while (!out.empty() && VoiceStats::openerTrim.find(out.back()) != std::string_view::npos) out.pop_back();
    // Common::Py::strip runs only when an end byte is non-ASCII or an ASCII space; otherwise there
    // is nothing to strip and no copy is made.
    if (!out.empty() && (static_cast<unsigned char>(out.front()) >= 0x80 || static_cast<unsigned char>(out.back()) >= 0x80 ||
                         isSpaceUnit(static_cast<char16_t>(out.front())) || isSpaceUnit(static_cast<char16_t>(out.back()))))
        out = Common::Py::strip(out);
}

// An ASCII letter answers at once. The text is decoded only when it has non-ASCII bytes and no
// ASCII letter.
bool hasLetterScalar8(const std::string& s) {
    bool nonAscii = false;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return true;
        if (b >= 0x80) nonAscii = true;
    }
    if (!nonAscii) return false;
    for (char32_t c : Common::toCodePoints(s))
        if (isLetterCategory(c)) return true;
    return false;
}

bool isGreetingWord(std::string_view phrase) {
    // The set is copied once into a vector and searched linearly.
    static const std::vector<std::string> words(VoiceStats::greetingWords().begin(), VoiceStats::greetingWords().end());
    for (const auto& w : words)
        if (w == phrase) return true;
    return false;
}

// For each sentence, counts every distinct phrase made of its first one, two or more whitespace
// tokens joined by single spaces. It then drops a phrase when a longer counted phrase extends it
// at a space with the same count, and ranks the rest.
std::vector<VoiceCount> openers16(const std::vector<std::u16string_view>& sentences) {
    Tally tally;
    // The phrases of a batch of sentences are made first and then counted in
    // order, each table slot asked for a few phrases ahead: a large corpus
    // has far more distinct openers than the cache holds.
    struct Pending {
        // Offsets into batch rather than views, since batch reallocates as it grows.
        std::size_t offset, size;
        // Computed once, when the phrase is queued, and used for both the prefetch and addHashed.
        std::uint32_t hash;
    };
    std::string batch;
    std::vector<Pending> pending;
    auto count = [&] {
        constexpr std::size_t ahead = 8;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            // Prefetching eight entries ahead gives the slot time to arrive; adding in queue order
            // keeps first-seen order.
            if (i + ahead < pending.size()) tally.prefetch(pending[i + ahead].hash);
            const Pending& p = pending[i];
            tally.addHashed(std::string_view(batch).substr(p.offset, p.size), p.hash);
        }
        pending.clear();
        batch.clear();
    };
    std::u16string joined;
    std::string phrase;
    for (auto sentence : sentences) {
        // The first three whitespace-separated tokens are all an opener can use.
        std::u16string_view toks[3];
        std::size_t nToks = 0, i = 0;
        // toks holds three tokens, so maxOpenerWords must not exceed 3.
        while (nToks < static_cast<std::size_t>(VoiceStats::maxOpenerWords) && i < sentence.size()) {
            while (i < sentence.size() && isSpaceUnit(sentence[i])) ++i;
            const std::size_t a = i;
            while (i < sentence.size() && !isSpaceUnit(sentence[i])) ++i;
            if (i > a) toks[nToks++] = sentence.substr(a, i - a);
        }
        if (nToks == 0) continue;
        const std::size_t firstPending = pending.size();
        std::size_t k = static_cast<std::size_t>(VoiceStats::maxOpenerWords);
        joined.clear();
        for (std::size_t n = 1; n <= std::min(k, nToks); ++n) {
            if (n > 1) joined += u' ';
            joined.append(toks[n - 1]);
            openerPhraseInto(joined, phrase);
            // A sentence whose first token is a greeting word such as "hey" yields only the
            // one-word phrase.
            if (n == 1 && isGreetingWord(phrase)) k = 1;
            // A phrase with no letter or with a double quote is not counted, but a longer phrase
            // from the same sentence still may be.
            if (!hasLetterScalar8(phrase)) continue;
            if (phrase.find('"') != std::string::npos) continue;
            bool seen = false;  // counted for this sentence already
            // The search covers only this sentence's queued phrases, from firstPending on, because
            // the check is per sentence.
            for (std::size_t q = firstPending; q < pending.size() && !seen; ++q)
                seen = std::string_view(batch).substr(pending[q].offset, pending[q].size) == phrase;
            if (seen) continue;
            pending.push_back({batch.size(), phrase.size(), Tally::hashOf(phrase)});
            batch += phrase;
        }
        // A batch is counted once it holds 4096 phrases; the final count() takes the rest.
        if (pending.size() >= 4096) count();
    }
    count();
    // A phrase is covered when a longer counted phrase starts with it and a
    // space and has the same count. Such a longer phrase can only extend it at
    // one of its own spaces, so each phrase checks its prefixes up to a space.
    const auto& pairs = tally.pairs();
    std::vector<bool> covered(pairs.size(), false);
    for (const auto& [phrase, count] : pairs) {
        const std::string_view p = phrase;
        // For "thanks for the" with count 4, the prefixes "thanks" and "thanks for" are looked up
        // and marked covered if their count is also 4.
        for (std::size_t pos = p.find(' '); pos != std::string_view::npos; pos = p.find(' ', pos + 1))
            if (auto i = tally.indexOf(p.substr(0, pos)); i && pairs[*i].second == count) covered[*i] = true;
    }
    std::vector<Tally::Pair> kept;
    kept.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!covered[i]) kept.push_back(pairs[i]);
    return rankOf(kept);
}

// As Python's isupper: false on empty text or on any lower-case or title-case character, and true
// only with at least one upper-case character. "ABC1" is upper, "123" is not.
bool pyIsUpper16(std::u16string_view text) {
    if (text.empty()) return false;
    bool upper = false;
    for (char32_t c : Common::codePointsFromUtf16(text)) {
        const auto cp = static_cast<UChar32>(c);
        if (u_hasBinaryProperty(cp, UCHAR_LOWERCASE) || u_charType(cp) == U_TITLECASE_LETTER) return false;
        if (u_hasBinaryProperty(cp, UCHAR_UPPERCASE)) upper = true;
    }
    return upper;
}

// Whether the lower case of a word of the word pattern is one of the entries
// (plain ASCII texts in lower case).
bool isOneOfLowered(std::u16string_view w, const std::vector<std::string>& entries) {
    // Sizes compare units with bytes. The entries are ASCII, so a word holding U+2019 never
    // matches.
    for (const auto& e : entries) {
        if (e.size() != w.size()) continue;
        std::size_t i = 0;
        while (i < w.size()) {
            const char16_t u = w[i];
            const char16_t l = u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
            if (l != static_cast<unsigned char>(e[i])) break;
            ++i;
        }
        if (i == w.size()) return true;
    }
    return false;
}

// pyIsUpper for a word of the word pattern (ASCII letters and apostrophes).
bool asciiWordIsUpper(std::u16string_view w) {
    // Apostrophes are neither capital nor small, so "DON'T" is upper and a lone "'" is not.
    bool upper = false;
    for (char16_t u : w) {
        if (u >= u'a' && u <= u'z') return false;
        if (u >= u'A' && u <= u'Z') upper = true;
    }
    return upper;
}

// Calls f(word) for each word of the word pattern in text[from, to).
template <typename F>
void forEachWord(std::u16string_view text, std::size_t from, std::size_t to, F&& f) {
    // A word starts at an ASCII letter and runs on through letters and straight or curly
    // apostrophes. Digits and other characters end it, so "don't" is one word, "abc1def" is two,
    // and "'tis" is read as "tis".
    auto letter = [](char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); };
    std::size_t i = from;
    while (i < to) {
        if (!letter(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < to && (letter(text[j]) || text[j] == u'\'' || text[j] == u'\u2019')) ++j;
        f(text.substr(i, j - i));
        i = j;
    }
}

bool isShoutAcronym(std::u16string_view w) {
    // Compared case-sensitively with the word as written; any word reaching this test is already
    // all capitals.
    static const std::vector<std::u16string> acronyms = [] {
        std::vector<std::u16string> v;
        for (const auto& a : VoiceStats::shoutAcronyms()) v.push_back(u16(a));
        return v;
    }();
    for (const auto& a : acronyms)
        if (a == w) return true;
    return false;
}

// The shouting test of one message. Links and then paths are blanked before
// the words are read; a blank holds no word and a path never reaches across
// a blanked link, so the words are read between them in place.
struct ShoutScanner {
    // Reused from message to message, so the path list and the lowered word keep their capacity.
    std::vector<Span> paths_;
    std::string word8_;

    // message: as written; normalised: its normal form; isSoft(lower-case
    // word): whether the word is written other than in capitals somewhere.
    template <typename IsSoft>
    bool shouts(std::u16string_view message, std::u16string_view normalised, IsSoft&& isSoft) {
        // A shouted word has at least three capitals; two of them need six.
        // A normal form that is the message trimmed holds all its capitals.
        const std::less_equal<const char16_t*> notAfter;
        // std::less_equal gives a total order even for unrelated pointers, so this asks whether
        // normalised lies within the message's memory, as a view from strip16 does.
        const bool inside = notAfter(message.data(), normalised.data()) &&
                            notAfter(normalised.data() + normalised.size(), message.data() + message.size());
        std::size_t capitals = 0;
        for (std::size_t i = 0; i < message.size(); ++i) {
            const char16_t a = message[i];
            capitals += a >= u'A' && a <= u'Z';
            if ((a == u'!' || a == u'?') && i + 1 < message.size()) {
                const char16_t b = message[i + 1];
                if ((a == u'!' && b == u'!') || (a == u'?' && (b == u'?' || b == u'!'))) return true;
            }
        }
        // A normal form held elsewhere may hold different text, so its own capitals are counted
        // instead.
        if (!inside) {
            capitals = 0;
            for (char16_t u : normalised)
                if (u >= u'A' && u <= u'Z') ++capitals;
        }
        // A run of shoutRun words with at least shoutMinLetters capitals each is needed, so this
        // bound holds only while shoutRun is at least 2.
        if (capitals < static_cast<std::size_t>(2 * VoiceStats::shoutMinLetters)) return false;
        const std::u16string_view x = normalised;
        std::int64_t run = 0;
        bool shouting = false;
        auto word = [&](std::u16string_view w) {
            if (shouting) return;
            std::int64_t letters = 0;
            for (char16_t u : w)
                if (u != u'\'' && u != u'\u2019') ++letters;
            // Letters exclude apostrophes, so "DON'T" has four.
            bool shouted = letters >= VoiceStats::shoutMinLetters && asciiWordIsUpper(w) && !isShoutAcronym(w);
            if (shouted) {
                asciiLowerInto(w, word8_);
                // A word also written other than in capitals somewhere in the corpus is not
                // counted as shouted.
                shouted = !isSoft(std::string_view(word8_));
            }
            // Only a non-shouted word resets the run; a link or path between two words does not.
            run = shouted ? run + 1 : 0;
            if (run >= VoiceStats::shoutRun) shouting = true;
        };
        // Paths are found inside the stretch alone, and words are read between them.
        auto gap = [&](std::size_t from, std::size_t to) {
            paths_.clear();
            scanPaths(x, from, to, paths_);
            std::size_t at = from;
            for (const Span& p : paths_) {
                forEachWord(x, at, static_cast<std::size_t>(p.start), word);
                at = static_cast<std::size_t>(p.end);
            }
            forEachWord(x, at, to, word);
        };
        std::size_t at = 0;
        // Links come from the normal form, where the words are read.
        for (const Span& link : scanLinks(x)) {
            gap(at, static_cast<std::size_t>(link.start));
            at = static_cast<std::size_t>(link.end);
        }
        gap(at, x.size());
        return shouting;
    }
};

std::vector<VoiceCount> typoCandidatesOf(const std::vector<std::pair<std::string, std::int64_t>>& counts,
                                         const std::unordered_set<std::string>& shorthand) {
    // Targets are the English words with at least minTypoTargetLen code points.
    std::vector<std::u32string> targets;
    for (const auto& e : VoiceStats::englishWords()) {
        std::u32string cps = Common::toCodePoints(e);
        if (static_cast<std::int64_t>(cps.size()) >= VoiceStats::minTypoTargetLen) targets.push_back(cps);
    }
    std::vector<std::pair<std::string, std::int64_t>> found;
    // A word is a candidate when it is seen often enough and is long enough; when it is not a
    // known English word, dropped-apostrophe form or shorthand; when it holds no straight
    // apostrophe and is not an English word plus a suffix; and when it is one edit from a target.
    for (const auto& [w, c] : counts) {
        if (c < VoiceStats::minTypoCount) continue;
        const std::u32string cps = Common::toCodePoints(w);
        if (static_cast<std::int64_t>(cps.size()) < VoiceStats::minTypoLen) continue;
        if (VoiceStats::english().count(w) || VoiceStats::droppedApostrophe().count(w) || shorthand.count(w)) continue;
        if (w.find('\'') != std::string::npos) continue;
        if (VoiceStats::isInflectionOfEnglish(w)) continue;
        bool near = false;
        for (const auto& t : targets) {
            // withinOne allows one substitution, insertion or deletion, but not a swap: "thw" is
            // near "the", "teh" is not.
            if (VoiceStats::withinOne(w, Common::fromCodePoints(t))) {
                near = true;
                break;
            }
        }
        if (near) found.emplace_back(w, c);
    }
    return VoiceStats::rank(found);
}

}  // namespace

namespace VoiceStats {

const std::vector<std::string>& challengeOpeners() {
    // Sentences are flattened before being matched, so entries are lower-case with straight
    // apostrophes. "why" matches "Why not?" but not "Whyever".
    static const std::vector<std::string> v = {"why", "cant we", "can't we", "shouldnt", "shouldn't", "isnt",
                                               "isn't", "is that", "or", "what about", "worth", "prove me wrong"};
    return v;
}
const std::unordered_set<std::string>& challengeModals() {
    // A question ending in "?" that holds one of these and an addressee counts as a challenge even
    // without an opener.
    static const std::unordered_set<std::string> s = {"should", "could", "can", "cant", "can't"};
    return s;
}
const std::unordered_set<std::string>& challengeAddressees() {
    static const std::unordered_set<std::string> s = {"we", "you"};
    return s;
}
const std::vector<std::string>& decisionOpeners() {
    static const std::vector<std::string> v = {"ok lets", "ok let's", "lets go with", "let's go with",
                                               "lets do",  "let's do", "go with",      "ship it",
                                               "decided",  "we go with", "ok so"};
    return v;
}
const std::vector<std::string>& worthPhrases() {
    static const std::vector<std::string> v = {"worth it",  "worth the", "worth building", "any money",
                                               "make money", "pays for", "roi"};
    return v;
}
const std::vector<std::string>& repeatedTerminal() {
    static const std::vector<std::string> v = {"!!", "??", "?!"};
    return v;
}
const std::unordered_set<std::string>& shoutAcronyms() {
    // Compared exactly as written, in capitals.
    static const std::unordered_set<std::string> s = {"API", "URL", "CLI", "PDF", "DMG", "UI",  "UX",
                                                      "CSS", "HTML", "JSON", "MCP", "ID", "OK",  "PR",
                                                      "CI",  "CD",  "LLM", "GPU", "RAM"};
    return s;
}
const std::vector<std::string>& greetings() {
    // A message's first word is checked against these for greeting_rate; greetingWords is a
    // separate set that limits openers.
    static const std::vector<std::string> v = {"hi", "hello", "hey", "dear"};
    return v;
}
const std::vector<std::string>& signoffs() {
    // Any of a message's last three words may be one of these.
    static const std::vector<std::string> v = {"thanks", "regards", "best", "cheers"};
    return v;
}
const std::unordered_set<std::string>& greetingWords() {
    // A sentence whose first token is one of these yields only that one-word opener.
    static const std::unordered_set<std::string> s = {"hey", "hi", "hello", "yo", "hiya", "morning", "evening", "heya"};
    return s;
}
const std::unordered_set<std::string>& knownShorthand() {
    // Compared with lower-cased words of the word pattern.
    static const std::unordered_set<std::string> s = {
        "u",    "ur",    "smth", "imho",  "lol",   "pls",   "plz",   "thx",   "ty",    "btw",   "idk",
        "imo",  "tbh",   "atm",  "rn",    "wdyt",  "afaik", "asap",  "fyi",   "np",    "nvm",   "lmk",
        "ofc",  "irl",   "omg",  "wtf",   "tmrw",  "tmr",   "esp",   "prob",  "probs", "def",   "ppl",
        "msg",  "msgs",  "etc",  "ok",    "k",     "ya",    "yea",   "yep",   "yup",   "nope",  "gonna",
        "wanna", "gotta", "kinda", "sorta", "cause", "cuz",  "coz",   "tho",   "thru",  "dunno", "lemme",
        "gimme", "bc",   "vs",   "w/",    "b/c",   "w/o",   "rly",   "srsly"};
    return s;
}
const std::vector<std::string>& englishWords() {
    // Serves both as the known-word set behind english() and as the list of typo targets.
    static const std::vector<std::string> v = {
        "a",      "about",  "after",   "again",    "all",     "also",   "am",     "an",       "and",
        "any",    "thought", "are",    "as",       "ask",     "at",     "back",   "be",       "because",
        "been",   "before", "best",    "both",     "but",     "by",     "call",   "can",      "change",
        "check",  "come",   "could",   "day",      "did",     "do",     "does",   "done",     "down",
        "each",   "else",   "end",     "even",     "every",   "few",    "find",   "first",    "for",
        "from",   "get",    "give",    "go",       "going",   "good",   "got",    "had",      "has",
        "have",   "he",     "help",    "her",      "here",    "him",    "his",    "how",      "i",
        "if",     "in",     "into",    "is",       "it",      "its",    "just",   "keep",     "know",
        "last",   "late",   "later",   "less",     "let",     "like",   "long",   "look",     "made",
        "make",   "many",   "may",     "me",       "mean",    "might",  "more",   "most",     "much",
        "must",   "my",     "need",    "never",    "new",     "next",   "no",     "not",      "note",
        "now",    "of",     "off",     "on",       "once",    "one",    "only",   "open",     "or",
        "other",  "our",    "out",     "over",     "own",     "part",   "per",    "put",      "read",
        "real",   "really", "right",   "run",      "said",    "same",   "say",    "see",      "seem",
        "send",   "sent",   "set",     "she",      "should",  "show",   "side",   "so",       "some",
        "something", "soon", "still",  "stop",     "such",    "sure",   "take",   "tell",     "than",
        "thank",  "thanks", "that",    "the",      "their",   "them",   "then",   "there",    "these",
        "they",   "thing",  "think",   "this",     "those",   "though", "three",  "through",  "time",
        "to",     "today",  "tomorrow", "too",     "took",    "top",    "try",    "turn",     "two",
        "under",  "until",  "up",      "us",       "use",     "used",   "very",   "want",     "was",
        "way",    "we",     "week",    "well",     "went",    "were",   "what",   "when",     "where",
        "which",  "while",  "who",     "why",      "will",    "with",   "work",   "would",    "year",
        "yes",    "you",    "your"};
    return v;
}
const std::unordered_set<std::string>& english() {
    static const std::unordered_set<std::string> s(englishWords().begin(), englishWords().end());
    return s;
}

// Each accessor builds its pattern on the first call and returns the same one afterwards.
const icu::RegexPattern& urlRegex() { return urlRe().pattern(); }
const icu::RegexPattern& digitRegex() { return digitRe().pattern(); }
const icu::RegexPattern& pathRegex() { return pathRe().pattern(); }
const icu::RegexPattern& bulletRegex() { return bulletRe().pattern(); }
const icu::RegexPattern& numberedRegex() { return numberedRe().pattern(); }
const icu::RegexPattern& moneyRegex() { return moneyRe().pattern(); }
const icu::RegexPattern& alsoRegex() { return alsoRe().pattern(); }

std::vector<VoiceCount> rank(const std::vector<std::pair<std::string, std::int64_t>>& pairs) { return rankOf(pairs); }

std::vector<std::pair<std::string, std::int64_t>> tally(const std::vector<std::string>& items,
                                                        const std::function<bool(const std::string&)>& keep) {
    Tally t;
    for (const auto& item : items)
        if (!keep || keep(item)) t.add(item);
    return t.vector();
}

std::string flat(const std::string& text) { return u8(flat16(u16(text))); }

std::string opensWith(const std::string& sentence, const std::vector<std::string>& phrases) {
    std::vector<std::u16string> store;
    // store holds the converted phrases only for this call.
    return u8(opensWith16(u16(sentence), toU16(phrases, store)));
}

std::pair<std::int64_t, std::vector<VoiceCount>> phraseHits(const std::vector<std::string>& sentences,
                                                            const std::vector<std::string>& phrases) {
    // owned keeps the UTF-16 copies alive while the views are read.
    std::vector<std::u16string> owned;
    for (const auto& s : sentences) owned.push_back(u16(s));
    std::vector<std::u16string_view> views(owned.begin(), owned.end());
    std::vector<std::u16string> store;
    auto r = phraseHits16(views, toU16(phrases, store));
    return {r.hits, std::move(r.ranked)};
}

std::vector<VoiceCount> openers(const std::vector<std::string>& sentences) {
    std::vector<std::u16string> owned;
    for (const auto& s : sentences) owned.push_back(u16(s));
    return openers16(std::vector<std::u16string_view>(owned.begin(), owned.end()));
}

std::vector<VoiceCount> typoCandidates(const std::vector<std::string>& words,
                                       const std::unordered_set<std::string>& shorthand) {
    return typoCandidatesOf(tally(words, nullptr), shorthand);
}

bool isInflectionOfEnglish(const std::string& word) {
    const std::u32string w = Common::toCodePoints(word);
    // Strips each suffix and looks up the rest: "asks" is "ask" plus "s", "timed" is "time" plus
    // "d", "goes" is "go" plus "es", and "is" counts too, as "i" plus "s".
    for (std::u32string_view suffix : {U"s", U"es", U"ed", U"d", U"ing"}) {
        if (w.size() >= suffix.size() && std::u32string_view(w).substr(w.size() - suffix.size()) == suffix &&
            english().count(Common::fromCodePoints(std::u32string_view(w).substr(0, w.size() - suffix.size()))))
            return true;
    }
    return false;
}

bool withinOne(const std::string& a8, const std::string& b8) {
    // Equal texts are not within one. Same length allows exactly one differing code point.
    // Otherwise the lengths must differ by one, and skipping one code point of the longer must
    // give the shorter: "somthing" matches "something" after the common "som".
    if (a8 == b8) return false;
    const std::u32string a = Common::toCodePoints(a8), b = Common::toCodePoints(b8);
    if (a.size() == b.size()) {
        std::size_t diff = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && ++diff > 1) return false;
        return diff == 1;
    }
    const std::u32string& longer = a.size() > b.size() ? a : b;
    const std::u32string& shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1) return false;
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    return std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(i), shorter.end(),
                      longer.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

bool pyIsUpper(const std::string& text) { return pyIsUpper16(u16(text)); }

std::unordered_set<std::string> softCased(const std::vector<std::string>& messages) {
    // Collects the lower case of every word that is not all capitals in some message's normal
    // form.
    std::unordered_set<std::string> soft;
    for (const auto& m : messages) {
        const std::u16string x = normalise16(u16(m));
        for (auto w : words16(x))
            if (!pyIsUpper16(w)) soft.insert(lowerUtf8(u8(w)));
    }
    return soft;
}

bool isShouting(const std::string& message, const std::unordered_set<std::string>& soft) {
    const std::u16string m = u16(message);
    ShoutScanner scanner;
    // The soft set is keyed by lower-cased words, as ShoutScanner asks.
    return scanner.shouts(m, normalise16(m), [&](std::string_view w) { return soft.count(std::string(w)) > 0; });
}

VoiceProfileStats profileStats(const std::vector<std::string>& messages) {
    VoiceProfileStats st;
    const std::size_t m = messages.size();

    // The messages are converted once, straight into the joined text; each
    // message is a view into it (a matcher sees nothing outside its view).
    std::size_t total = 0;
    // One unit per message for its separating newline, which is one more than needed.
    for (const auto& x : messages) total += x.size() + 1;
    // A text is never longer in units than in bytes; the buffer is written
    // once, by the decoding (no clearing first).
    LargeBuffer<char16_t> buffer(total);
    std::size_t used = 0;
    std::vector<std::pair<std::size_t, std::size_t>> bounds;
    bounds.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
        // The newline between messages keeps the words and paths of neighbouring messages apart.
        if (i) buffer.data()[used++] = u'\n';
        const std::size_t from = used;
        // decodeUtf16 answers the number of units it wrote.
        used += decodeUtf16(messages[i], buffer.data() + used);
        bounds.emplace_back(from, used - from);
    }
    const std::u16string_view joined(buffer.data(), used);
    std::vector<std::u16string_view> msgs;
    msgs.reserve(m);
    for (const auto& [from, size] : bounds) msgs.emplace_back(joined.data() + from, size);

    // Texts with no "<" and no "[Image" lose nothing in normalising but their
    // outer whitespace: view that instead of copying the corpus.
    std::u16string normalisedJoined;
    std::u16string_view t;
    // A "<" or "[Image" in the text is one in the bytes of a message (ASCII
    // decodes to itself and nothing else decodes to ASCII), where the
    // library's byte search finds it fastest.
    bool nothingRemoved = true;
    for (const auto& x : messages)
        if (x.find('<') != std::string::npos || x.find("[Image") != std::string::npos) {
            nothingRemoved = false;
            break;
        }
    if (nothingRemoved) {
        // Only the outer whitespace of the whole corpus goes; the edges of inner messages stay as
        // written.
        t = strip16(joined);
    } else {
        normalisedJoined = normalise16(joined);
        t = normalisedJoined;
    }
    const auto S = sentences16(t);

    // One pass over the words of the corpus: a tally of the lower-cased words
    // (every word measure of the style vector and every word list is read
    // from it) and which of them are written other than in capitals. When
    // normalising removed nothing, a message's words are the corpus words
    // that lie inside it (the joining newlines hold no letters), so its
    // greeting and sign-off are found in the same pass.
    Tally wordTally;
    std::vector<std::uint8_t> writtenSoft;  // per tally entry
    std::size_t nWords = 0, greets = 0, signs = 0;
    std::string lower;
    {
        // msg follows which message the current word lies in; inMsg counts that message's words,
        // first is its first word, and last is a ring of its last three.
        std::size_t msg = 0, inMsg = 0;
        std::u16string_view first, last[3];
        auto closeMessage = [&] {
            if (inMsg == 0) return;
            if (isOneOfLowered(first, greetings())) ++greets;
            for (std::size_t k = 0; k < std::min<std::size_t>(inMsg, 3); ++k)
                if (isOneOfLowered(last[k], signoffs())) {
                    ++signs;
                    break;
                }
            inMsg = 0;
        };
        // Positions are measured from joined's start, which equals t's memory only when t is a
        // view of joined.
        const char16_t* base = joined.data();
        forEachWord(t, 0, t.size(), [&](std::u16string_view w) {
            ++nWords;
            asciiLowerInto(w, lower);
            const std::size_t k = wordTally.add(lower);
            // A new entry's index equals writtenSoft.size(), so the flag array grows in step with
            // the tally.
            if (k == writtenSoft.size()) writtenSoft.push_back(0);
            // One occurrence that is not all capitals marks the word soft for good.
            if (!writtenSoft[k] && !asciiWordIsUpper(w)) writtenSoft[k] = 1;
            if (!nothingRemoved) return;
            const auto pos = static_cast<std::size_t>(w.data() - base);
            // The while loop steps over messages without words, which count as neither greeting
            // nor sign-off.
            if (pos >= bounds[msg].first + bounds[msg].second) {
                closeMessage();
                while (pos >= bounds[msg].first + bounds[msg].second) ++msg;
            }
            if (inMsg == 0) first = w;
            // last[inMsg % 3] overwrites the oldest of the three; closeMessage checks min(inMsg,
            // 3) entries, in any order.
            last[inMsg % 3] = w;
            ++inMsg;
        });
        closeMessage();
    }

    WordMeasures wordMeasures;
    // Each distinct lower-cased word is added once, with its count.
    for (const auto& [word, count] : wordTally.pairs()) wordMeasures.add(u16(word), static_cast<std::size_t>(count));
    const MarkCounts marks = countMarks(t);
    st.vector = styleOf(S, wordMeasures, marks);

    const double md = static_cast<double>(m), sd = static_cast<double>(S.size()), nd = static_cast<double>(nWords);
    // Each rate is 0 when its denominator is zero.
    auto perMessage = [&](double x) { return m ? x / md : 0.0; };
    auto perSentence = [&](double x) { return S.empty() ? 0.0 : x / sd; };
    auto per100Words = [&](double x) { return nWords == 0 ? 0.0 : x / nd * 100; };

    st.nMessages = static_cast<std::int64_t>(m);
    st.wordsPerMessage = perMessage(nd);

    // The shorthand and dropped-apostrophe tallies are the word tally's
    // entries in those sets, in the same first-seen order.
    std::vector<Tally::Pair> shorthandPairs, droppedPairs;
    for (const auto& p : wordTally.pairs()) {
        const std::string word(p.first);
        // Each word is made a string once for the two set lookups; the pairs keep the tally's
        // first-seen order.
        if (knownShorthand().count(word)) shorthandPairs.push_back(p);
        if (droppedApostrophe().count(word)) droppedPairs.push_back(p);
    }
    st.shorthand = rankOf(shorthandPairs);
    std::unordered_set<std::string> shorthandTokens;
    // Passed to typoCandidatesOf so that a shorthand word is not also reported as a typo.
    for (const auto& c : st.shorthand) shorthandTokens.insert(c.token);

    // Sentences that challenge, decide or ask about worth.
    static const PhraseList challengeList(challengeOpeners()), decisionList(decisionOpeners()),
        worthList(worthPhrases());
    static const std::vector<std::u16string> addressees = [] {
        std::vector<std::u16string> v;
        for (const auto& a : challengeAddressees()) v.push_back(u16(a));
        return v;
    }();
    static const std::vector<std::u16string> modals = [] {
        std::vector<std::u16string> v;
        for (const auto& a : challengeModals()) v.push_back(u16(a));
        return v;
    }();
    // Each sentence is flattened once for all three.
    Tally challengeTally, decisionTally;
    std::size_t challenges = 0, worth = 0;
    std::u16string f;
    std::string hit8;
    for (std::size_t i = 0; i < S.size(); ++i) {
        // f is reused across sentences; fs is a view into it.
        flat16Into(S[i], f);
        const auto fs = strip16(f);
        bool challenges_ = false;
        if (const auto hit = challengeList.opening(fs); !hit.empty()) {
            hit8 = u8(hit);
            challengeTally.add(hit8);
            challenges_ = true;
        }
        if (const auto hit = decisionList.opening(fs); !hit.empty()) {
            hit8 = u8(hit);
            decisionTally.add(hit8);
        }
        // A question that did not open with a challenge phrase still challenges when it holds an
        // addressee and a modal: "should we ship it?" has "should" and "we".
        if (!challenges_ && !fs.empty() && fs.back() == u'?') {
            bool addressee = false, modal = false;
            forEachWord(fs, 0, fs.size(), [&](std::u16string_view w) {
                addressee = addressee || isOneOf16(w, addressees);
                modal = modal || isOneOf16(w, modals);
            });
            challenges_ = addressee && modal;
        }
        if (challenges_) ++challenges;
        // Worth phrases are looked for anywhere in the flattened sentence, not only at its start.
        if (worthList.occursIn(f)) ++worth;
    }
    st.challengeShare = perSentence(static_cast<double>(challenges));
    st.challengeOpeners = rankOf(challengeTally.pairs());
    st.decisionPhrases = rankOf(decisionTally.pairs());
    std::int64_t decided = 0;
    // Each sentence adds at most one decision hit, so the sum is the number of deciding sentences.
    for (const auto& c : st.decisionPhrases) decided += c.count;
    st.decisionShare = perSentence(static_cast<double>(decided));
    st.worthShare = perSentence(static_cast<double>(worth));

    st.droppedApostropheForms = rankOf(droppedPairs);
    st.openers = openers16(S);
    st.typoCandidates = typoCandidatesOf(wordTally.vector(), shorthandTokens);

    // Per-message measures. Each message is normalised once and the form
    // reused. When normalising removed something, the greetings, sign-offs
    // and soft-cased words come from each message's own words.
    std::vector<std::u16string_view> normalised;
    normalised.reserve(m);
    // A deque keeps each normal form in place as more are added, so the views in normalised stay
    // valid.
    std::deque<std::u16string> changed;  // the normal forms that differ from a trimmed message
    Tally messageSoft;                   // lower-cased words written other than in capitals
    if (nothingRemoved) {
        for (const auto& msg : msgs) normalised.push_back(strip16(msg));
    } else {
        std::vector<std::u16string_view> words;
        for (const auto& msg : msgs) {
            // A message without "<" or "[Image" loses only its outer whitespace, so it is trimmed
            // as a view.
            if (msg.find(u'<') == std::u16string_view::npos && msg.find(u"[Image") == std::u16string_view::npos) {
                normalised.push_back(strip16(msg));
            } else {
                changed.push_back(normalise16(msg));
                normalised.push_back(changed.back());
            }
            words16Into(normalised.back(), words);
            if (words.empty()) continue;
            if (isOneOfLowered(words.front(), greetings())) ++greets;
            // Starts three words before the end, or at 0 for shorter messages; one sign-off counts
            // once.
            for (std::size_t i = words.size() > 3 ? words.size() - 3 : 0; i < words.size(); ++i)
                if (isOneOfLowered(words[i], signoffs())) {
                    ++signs;
                    break;
                }
            for (auto w : words)
                if (!asciiWordIsUpper(w)) {
                    asciiLowerInto(w, lower);
                    messageSoft.add(lower);
                }
        }
    }
    // With the corpus view, softness comes from the word tally's flags; otherwise from
    // messageSoft.
    auto isSoft = [&](std::string_view w) {
        if (!nothingRemoved) return messageSoft.indexOf(w).has_value();
        const auto k = wordTally.indexOf(w);
        return k && writtenSoft[*k] != 0;
    };
    st.greetingRate = perMessage(static_cast<double>(greets));
    st.signoffRate = perMessage(static_cast<double>(signs));

    // Links of the whole normal text; their count gives url_rate.
    const std::vector<Span> links = scanLinks(t);
    st.digitRate = per100Words(static_cast<double>(marks.digitRuns));
    st.urlRate = per100Words(static_cast<double>(links.size()));
    // Paths are counted with links blanked out. A path holds no space, so it
    // never reaches across a blanked link: counting between the links, each
    // stretch on its own, finds the same paths without a copy of the text.
    {
        std::size_t paths = 0, from = 0;
        for (const Span& link : links) {
            paths += countPaths(t, from, static_cast<std::size_t>(link.start));
            from = static_cast<std::size_t>(link.end);
        }
        paths += countPaths(t, from, t.size());
        st.pathRate = per100Words(static_cast<double>(paths));
    }
    st.arrowRate = per100Words(static_cast<double>(marks.arrows));
    st.parenRate = per100Words(static_cast<double>(marks.parens));
    st.semicolonRate = per100Words(static_cast<double>(marks.semicolons));
    st.moneyRate = per100Words(static_cast<double>(scanMoney(t).size()));

    ShoutScanner shout;
    std::size_t bullets = 0, lists = 0, shouts = 0, stacks = 0;
    // Bullets, numbered lists and "also" are counted on each message as written (its view into
    // joined); shouting uses both the written and the normal form.
    for (std::size_t i = 0; i < m; ++i) {
        const std::u16string_view msg = msgs[i];
        if (hasBulletOrHeading(msg)) ++bullets;
        // Two markers make a numbered list, and counting stops there.
        if (countNumberedMarkers(msg, 2) >= 2) ++lists;
        const auto stack = static_cast<std::size_t>(alsoStackMin);
        // alsoStackMin uses of "also" in one message make a stack.
        if (countAlso(msg, stack) >= stack) ++stacks;
        if (shout.shouts(msg, normalised[i], isSoft)) ++shouts;
    }
    st.bulletOrHeadingRate = perMessage(static_cast<double>(bullets));
    st.numberedListShare = perMessage(static_cast<double>(lists));
    // Shouting messages as a percentage of all messages.
    st.shoutRate = perMessage(static_cast<double>(shouts)) * 100;
    st.alsoStackShare = perMessage(static_cast<double>(stacks));
    return st;
}

}  // namespace VoiceStats

}  // namespace VoiceEngine
