#include "engine/Normalization.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Blocks.h"
#include "NormalizationData.h"
#include "common/Unicode.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine {

namespace {

// Hangul syllable arithmetic.
constexpr char32_t hangulSBase = 0xAC00;
constexpr char32_t hangulLBase = 0x1100;
constexpr char32_t hangulVBase = 0x1161;
constexpr char32_t hangulTBase = 0x11A7;  // one before the first trailing consonant
constexpr char32_t hangulLCount = 19;
constexpr char32_t hangulVCount = 21;
constexpr char32_t hangulTCount = 28;
constexpr char32_t hangulNCount = hangulVCount * hangulTCount;  // 588
constexpr char32_t hangulSCount = hangulLCount * hangulNCount;  // 11172

// No code point below these has a canonical / compatibility decomposition or a class.
constexpr char32_t firstCanonicalDecomposition = 0x00C0;
constexpr char32_t firstCompatibilityDecomposition = 0x00A0;
constexpr char32_t firstNonZeroClass = 0x0300;

const Normalization::DecompositionEntry* findDecomposition(
    std::span<const Normalization::DecompositionEntry> table, char32_t cp) {
    auto it = std::lower_bound(table.begin(), table.end(), cp,
                               [](const Normalization::DecompositionEntry& e, char32_t value) {
                                   return e.cp < value;
                               });
    if (it != table.end() && it->cp == cp) {
        return &*it;
    }
    return nullptr;
}

void appendSlice(std::u32string& out, const Normalization::DecompositionEntry& entry) {
    const auto slice = Normalization::decompositionPool.subspan(entry.offset, entry.length);
    out.append(slice.begin(), slice.end());
}

// Stable sort of the non-starters out[from, to) by combining class.
void orderMarks(std::u32string& out, std::size_t from, std::size_t to) {
    if (to - from < 2) {
        return;
    }
    bool sorted = true;
    for (std::size_t i = from + 1; i < to && sorted; ++i) {
        sorted = combiningClass(out[i - 1]) <= combiningClass(out[i]);
    }
    if (sorted) {
        return;
    }
    std::vector<std::pair<std::uint8_t, char32_t>> marks;
    marks.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        marks.emplace_back(combiningClass(out[i]), out[i]);
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = from; i < to; ++i) {
        out[i] = marks[i - from].second;
    }
}

// Appends the full decomposition of one scalar to out.
void decomposeOne(char32_t cp, bool compatibility, std::u32string& out) {
    if (cp < (compatibility ? firstCompatibilityDecomposition : firstCanonicalDecomposition)) {
        out.push_back(cp);
        return;
    }
    if (cp >= hangulSBase && cp < hangulSBase + hangulSCount) {
        const char32_t s = cp - hangulSBase;
        out.push_back(hangulLBase + s / hangulNCount);
        out.push_back(hangulVBase + (s % hangulNCount) / hangulTCount);
        if (s % hangulTCount != 0) {
            out.push_back(hangulTBase + s % hangulTCount);
        }
        return;
    }
    const Normalization::DecompositionEntry* entry = nullptr;
    if (compatibility) {
        entry = findDecomposition(Normalization::compatibilityDecompositions, cp);
    }
    if (entry == nullptr) {
        entry = findDecomposition(Normalization::canonicalDecompositions, cp);
    }
    if (entry != nullptr) {
        appendSlice(out, *entry);
    } else {
        out.push_back(cp);
    }
}

// Code points that a normalisation form passes through untouched in every
// context: no decomposition of the form's kind, class 0, never the second half
// of a composition (table or Hangul), not a Hangul syllable, a scalar. A text of
// these alone is in the form already, and the form of a text is the forms of its
// pieces cut before any of them. One bit per code point, built once per form.
class PlainSet {
public:
    explicit PlainSet(bool compatibility) : bits_((0x110000 + 63) / 64, ~std::uint64_t{0}) {
        for (const auto& row : Normalization::cccRanges) {
            for (char32_t cp = row.lower; cp <= row.upper; ++cp) clear(cp);
        }
        for (const auto& e : Normalization::canonicalDecompositions) clear(e.cp);
        if (compatibility) {
            for (const auto& e : Normalization::compatibilityDecompositions) clear(e.cp);
        }
        for (const auto& e : Normalization::compositeEntries) clear(e.second);
        for (char32_t cp = hangulVBase; cp < hangulVBase + hangulVCount; ++cp) clear(cp);
        for (char32_t cp = hangulTBase + 1; cp < hangulTBase + hangulTCount; ++cp) clear(cp);
        for (char32_t cp = hangulSBase; cp < hangulSBase + hangulSCount; ++cp) clear(cp);
        for (char32_t cp = 0xD800; cp <= 0xDFFF; ++cp) clear(cp);
        while (contains(allBelow_)) ++allBelow_;
    }

    // Every code point below this one is plain.
    char32_t allBelow() const { return allBelow_; }

    bool contains(char32_t cp) const {
        return cp < 0x110000 && ((bits_[cp >> 6] >> (cp & 63)) & 1u) != 0;
    }

private:
    void clear(char32_t cp) { bits_[cp >> 6] &= ~(std::uint64_t{1} << (cp & 63)); }

    std::vector<std::uint64_t> bits_;
    char32_t allBelow_ = 0;
};

const PlainSet& plainSet(bool compatibility) {
    static const PlainSet canonical(false);
    static const PlainSet compatible(true);
    return compatibility ? compatible : canonical;
}

// The first index from `i` on whose code point is not plain, or the end; the
// code points below the first that is not plain go eight at a time.
std::size_t firstNotPlain(std::u32string_view cps, std::size_t i, const PlainSet& plain) {
    const char32_t below = plain.allBelow();
    const std::size_t n = cps.size();
    const char32_t* p = cps.data();
    for (;;) {
        while (i + 8 <= n && !Blocks::anyOutside(p + i, 0, below)) i += 8;
        if (i >= n) return n;
        if (!plain.contains(p[i])) return i;
        ++i;
    }
}

// The smallest second code point of any primary composite: below it no table lookup is needed.
char32_t smallestCompositeSecond() {
    static const char32_t smallest = [] {
        char32_t s = 0x10FFFF;
        for (const auto& e : Normalization::compositeEntries) {
            s = std::min(s, e.second);
        }
        return s;
    }();
    return smallest;
}

// Where normalised code points go: a code-point string or UTF-8 text.
struct CodePointSink {
    std::u32string& out;
    void put(char32_t cp) { out.push_back(cp); }
};

struct Utf8Sink {
    std::string& out;
    void put(char32_t cp) {
        if (Common::isScalar(cp)) {
            Common::appendUtf8(out, cp);
        }
    }
};

// Canonical composition as one left-to-right pass. Only the code points from the
// current starter on can still change, so everything before it goes to the sink
// at once and the working buffer stays small on ordinary text.
template <typename Sink>
class Composer {
public:
    explicit Composer(Sink sink)
        : sink_(sink), composites_(Normalization::primaryComposites()),
          smallestSecond_(smallestCompositeSecond()) {}

    void push(char32_t cp) {
        const int cc = combiningClass(cp);
        const bool mayCompose =
            haveStarter_ && (cc == 0 ? lastClass_ == -1 : (lastClass_ == -1 || lastClass_ < cc));
        if (mayCompose && tryCompose(cp)) {
            return;
        }
        if (cc == 0) {
            flush();
            pending_.push_back(cp);
            haveStarter_ = true;
            lastClass_ = -1;
        } else if (!haveStarter_) {
            sink_.put(cp);  // a mark before any starter never composes
        } else {
            pending_.push_back(cp);
            lastClass_ = cc;
        }
    }

    // A code point of the plain set: a starter that composes with nothing.
    void pushPlain(char32_t cp) {
        flush();
        pending_.push_back(cp);
        haveStarter_ = true;
        lastClass_ = -1;
    }

    void finish() { flush(); }

private:
    bool tryCompose(char32_t cp) {
        char32_t& starter = pending_.front();
        const char32_t s = starter;
        if (s - hangulLBase < hangulLCount && cp - hangulVBase < hangulVCount) {
            starter = hangulSBase + ((s - hangulLBase) * hangulVCount + (cp - hangulVBase)) * hangulTCount;
            return true;
        }
        if (s - hangulSBase < hangulSCount && (s - hangulSBase) % hangulTCount == 0 &&
            cp - (hangulTBase + 1) < hangulTCount - 1) {
            starter = s + (cp - hangulTBase);
            return true;
        }
        if (cp >= smallestSecond_) {
            auto it = composites_.find(Normalization::compositeKey(s, cp));
            if (it != composites_.end()) {
                starter = it->second;
                return true;
            }
        }
        return false;
    }

    void flush() {
        for (char32_t cp : pending_) {
            sink_.put(cp);
        }
        pending_.clear();
    }

    Sink sink_;
    const std::unordered_map<std::uint64_t, char32_t>& composites_;
    char32_t smallestSecond_;
    std::u32string pending_;  // the current starter and the marks kept after it
    bool haveStarter_ = false;
    int lastClass_ = -1;  // class of the last mark kept after the starter; -1: none
};

// Full decomposition with canonical ordering, feeding each code point to next.
// Non-starters are held until the run ends, then sorted stably by class.
template <typename Next>
class Decomposer {
public:
    Decomposer(bool compatibility, Next& next)
        : compatibility_(compatibility), next_(next), plain_(plainSet(compatibility)) {}

    void push(char32_t cp) {
        if (!Common::isScalar(cp)) {
            return;
        }
        if (marks_.empty() && plain_.contains(cp)) {
            next_.pushPlain(cp);
            return;
        }
        piece_.clear();
        decomposeOne(cp, compatibility_, piece_);
        for (char32_t d : piece_) {
            if (combiningClass(d) != 0) {
                marks_.push_back(d);
            } else {
                releaseMarks();
                next_.push(d);
            }
        }
    }

    void finish() { releaseMarks(); }

private:
    void releaseMarks() {
        if (marks_.empty()) {
            return;
        }
        orderMarks(marks_, 0, marks_.size());
        for (char32_t m : marks_) {
            next_.push(m);
        }
        marks_.clear();
    }

    bool compatibility_;
    Next& next_;
    const PlainSet& plain_;
    std::u32string piece_;
    std::u32string marks_;
};

// Collects pushed code points (decomposition alone).
struct Collector {
    std::u32string& out;
    void push(char32_t cp) { out.push_back(cp); }
    void pushPlain(char32_t cp) { out.push_back(cp); }
};

template <typename Next>
void feed(std::u32string_view cps, Next& next) {
    for (char32_t cp : cps) {
        next.push(cp);
    }
}

// Decodes UTF-8 piece by piece (cut only before a byte that starts a sequence, so
// ill-formed bytes become exactly the U+FFFD that decoding the whole text gives).
template <typename Next>
void feedUtf8(std::string_view text, Next& next) {
    constexpr std::size_t piece = 4096;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + piece);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        for (char32_t cp : Common::toCodePoints(text.substr(at, end - at))) {
            next.push(cp);
        }
        at = end;
    }
}

std::string normalizeUtf8(std::string_view text, bool compatibility) {
    std::string out;
    out.reserve(text.size());
    Composer<Utf8Sink> composer(Utf8Sink{out});
    Decomposer<Composer<Utf8Sink>> decomposer(compatibility, composer);
    feedUtf8(text, decomposer);
    decomposer.finish();
    composer.finish();
    return out;
}

std::u32string normalize(std::u32string_view cps, bool compatibility) {
    std::u32string out;
    // Room for some growth (compatibility forms expand): a large text that
    // outgrows its reservation is copied whole into a buffer twice the size.
    // Reserved room that is never written costs no memory in a large buffer.
    out.reserve(cps.size() + cps.size() / 4);
    Composer<CodePointSink> composer(CodePointSink{out});
    Decomposer<Composer<CodePointSink>> decomposer(compatibility, composer);
    feed(cps, decomposer);
    decomposer.finish();
    composer.finish();
    return out;
}

// Writes the normalised code points over the ones already read. The output never
// overtakes the reading position: what would (when a form lengthens the text)
// waits in a queue until reading has moved on, or is appended at the end.
class InPlaceWriter {
public:
    // Everything before `start` stays as it is.
    InPlaceWriter(std::u32string& buf, std::size_t start) : buf_(buf), readPos_(start), write_(start) {}
    void readUpTo(std::size_t pos) {
        readPos_ = pos;
        if (head_ < queue_.size()) drain();
    }
    void put(char32_t cp) {
        if (head_ == queue_.size() && write_ < readPos_) {
            buf_[write_++] = cp;
            return;
        }
        queue_.push_back(cp);
        drain();
    }
    // The input [from, to), read now, goes out as it is: moved down to the write
    // position at once, or queued after what waits.
    void putRun(std::size_t from, std::size_t to) {
        if (head_ == queue_.size()) {
            // Nothing waits, so the output is no longer than the input read: write_ <= from.
            if (write_ != from) {
                std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(from), buf_.begin() + static_cast<std::ptrdiff_t>(to),
                          buf_.begin() + static_cast<std::ptrdiff_t>(write_));
            }
            write_ += to - from;
            readPos_ = to;
            return;
        }
        queue_.append(buf_, from, to - from);  // before any of it is written over
        readUpTo(to);
    }
    void finish() {
        readUpTo(buf_.size());
        buf_.resize(write_);
        buf_.append(queue_, head_, std::u32string::npos);
        queue_.clear();
        head_ = 0;
    }

private:
    void drain() {
        while (head_ < queue_.size() && write_ < readPos_) buf_[write_++] = queue_[head_++];
        if (head_ == queue_.size()) {
            queue_.clear();
            head_ = 0;
        } else if (head_ >= 4096 && head_ * 2 >= queue_.size()) {
            queue_.erase(0, head_);
            head_ = 0;
        }
    }

    std::u32string& buf_;
    std::size_t readPos_ = 0;
    std::size_t write_ = 0;
    std::u32string queue_;
    std::size_t head_ = 0;
};

struct InPlaceSink {
    InPlaceWriter* writer;
    void put(char32_t cp) { writer->put(cp); }
};

bool normalizeInPlace(std::u32string& cps, bool compatibility, std::size_t plainPrefix = 0) {
    // Runs of plain code points are left where they are (or moved down as a
    // block); only the stretches between them go through the normaliser, each
    // with the plain code point before it, which a mark may compose with.
    const PlainSet& plain = plainSet(compatibility);
    const std::size_t n = cps.size();
    const std::size_t first = firstNotPlain(cps, std::min(plainPrefix, n), plain);
    if (first == n) return false;
    const std::size_t start = first > 0 ? first - 1 : 0;
    InPlaceWriter writer(cps, start);
    Composer<InPlaceSink> composer(InPlaceSink{&writer});
    Decomposer<Composer<InPlaceSink>> decomposer(compatibility, composer);
    std::size_t r = start;
    while (r < n) {
        if (plain.contains(cps[r])) {
            const std::size_t end = firstNotPlain(cps, r + 1, plain);
            if (end - r >= 2) {
                // Everything before the run is final; the run but its last code point too.
                decomposer.finish();
                composer.finish();
                writer.putRun(r, end - 1);
                r = end - 1;
            }
        }
        const char32_t cp = cps[r];
        writer.readUpTo(r + 1);  // cps[r] is read: its slot may be written
        decomposer.push(cp);
        ++r;
    }
    decomposer.finish();
    composer.finish();
    writer.finish();
    return true;
}

std::u32string decompose(std::u32string_view cps, bool compatibility) {
    std::u32string out;
    out.reserve(cps.size());
    Collector collector{out};
    Decomposer<Collector> decomposer(compatibility, collector);
    feed(cps, decomposer);
    decomposer.finish();
    return out;
}

}  // namespace

std::uint8_t combiningClass(char32_t cp) {
    if (cp < firstNonZeroClass) {
        return 0;
    }
    const auto& rows = Normalization::cccRanges;
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(rows.size()) - 1;
    while (low <= high) {
        const std::ptrdiff_t mid = (low + high) / 2;
        const auto& row = rows[static_cast<std::size_t>(mid)];
        if (cp < row.lower) {
            high = mid - 1;
        } else if (cp <= row.upper) {
            return row.combiningClass;
        } else {
            low = mid + 1;
        }
    }
    return 0;
}

std::u32string canonicalCompose(std::u32string_view cps) {
    std::u32string out;
    // Room for some growth (compatibility forms expand): a large text that
    // outgrows its reservation is copied whole into a buffer twice the size.
    // Reserved room that is never written costs no memory in a large buffer.
    out.reserve(cps.size() + cps.size() / 4);
    Composer<CodePointSink> composer(CodePointSink{out});
    feed(cps, composer);
    composer.finish();
    return out;
}

std::string compose(std::u32string_view decomposed) {
    std::string out;
    out.reserve(decomposed.size());
    Composer<Utf8Sink> composer(Utf8Sink{out});
    feed(decomposed, composer);
    composer.finish();
    return out;
}

std::u32string nfd(std::u32string_view cps) { return decompose(cps, false); }
std::u32string nfkd(std::u32string_view cps) { return decompose(cps, true); }

std::u32string nfc(std::u32string_view cps) { return normalize(cps, false); }
std::u32string nfkc(std::u32string_view cps) { return normalize(cps, true); }
void nfcInPlace(std::u32string& cps) { normalizeInPlace(cps, false); }
void nfkcInPlace(std::u32string& cps) { normalizeInPlace(cps, true); }

namespace Detail {

std::size_t normalizedPrefix(std::u32string_view cps, bool compatibility) {
    return firstNotPlain(cps, 0, plainSet(compatibility));
}

FormChange formChangeOf(char32_t cp, bool compatibility) {
    // U+00A0 decomposes to U+0020 alone, a starter that composes with nothing;
    // with plain code points around it, the form is the text with the space
    // in its place.
    if (plainSet(compatibility).contains(cp)) return FormChange::none;
    return compatibility && cp == 0x00A0 ? FormChange::noBreakSpaces : FormChange::more;
}

bool normalizeInPlace(std::u32string& cps, bool compatibility, std::size_t plainPrefix) {
    return ParvelleEngine::normalizeInPlace(cps, compatibility, plainPrefix);
}

}  // namespace Detail

std::string nfc(std::string_view text) { return normalizeUtf8(text, false); }
std::string nfkc(std::string_view text) { return normalizeUtf8(text, true); }

}  // namespace ParvelleEngine
