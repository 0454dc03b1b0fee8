#include "Alignment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/Unicode.h"

namespace ParvelleDocuments::detail {

namespace {

enum class Op : std::uint8_t { equal, del, ins };

// Buffers kept across calls on a thread, so that a document's many paragraphs
// do not allocate their diff's working memory one by one.
struct Scratch {
    std::vector<std::int64_t> v;
    std::vector<std::int32_t> trace;
    std::vector<char32_t> otherA, otherB;
    std::vector<std::uint32_t> keptA, keptB, fit;
    std::vector<Op> ops;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Hands back a buffer that a long paragraph grew, so that a thread keeps only a small one.
template <typename Buffer>
void keepSmall(Buffer& buffer) {
    constexpr std::size_t bytes = std::size_t{1} << 18;
    if (buffer.capacity() * sizeof(typename Buffer::value_type) > bytes) Buffer().swap(buffer);
}

void trimScratch() {
    Scratch& work = scratch();
    keepSmall(work.v);
    keepSmall(work.trace);
    keepSmall(work.otherA);
    keepSmall(work.otherB);
    keepSmall(work.keptA);
    keepSmall(work.keptB);
    keepSmall(work.fit);
    keepSmall(work.ops);
}

// Myers' O(ND) shortest edit script with a cap on D, written to `ops`; false when the cap is hit.
bool myers(const char32_t* a, std::size_t n, const char32_t* b, std::size_t m, std::size_t maxD, std::vector<Op>& ops) {
    const auto N = static_cast<std::int64_t>(n), M = static_cast<std::int64_t>(m);
    const std::int64_t limit = std::min<std::int64_t>(N + M, static_cast<std::int64_t>(maxD));
    const std::int64_t off = limit + 1;
    Scratch& work = scratch();
    std::vector<std::int64_t>& v = work.v;
    v.assign(static_cast<std::size_t>(2 * limit + 3), 0);
    // Row d of the trace holds v for k in [-d-1, d+1]: 2d+3 values from index d*d + 2d.
    std::vector<std::int32_t>& trace = work.trace;
    trace.clear();
    auto rowStart = [](std::int64_t d) { return static_cast<std::size_t>(d * d + 2 * d); };
    std::int64_t found = -1;
    for (std::int64_t d = 0; d <= limit && found < 0; ++d) {
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x;
            if (k == -d || (k != d && v[static_cast<std::size_t>(off + k - 1)] < v[static_cast<std::size_t>(off + k + 1)]))
                x = v[static_cast<std::size_t>(off + k + 1)];
            else
                x = v[static_cast<std::size_t>(off + k - 1)] + 1;
            std::int64_t y = x - k;
            while (x < N && y < M && a[x] == b[y]) ++x, ++y;
            v[static_cast<std::size_t>(off + k)] = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
        trace.insert(trace.end(), v.begin() + static_cast<std::ptrdiff_t>(off - d - 1),
                     v.begin() + static_cast<std::ptrdiff_t>(off + d + 2));  // values fit: the cap keeps texts small
    }
    if (found < 0) return false;

    // The script is written from its end: D edits and (N + M - D) / 2 kept characters.
    ops.resize(static_cast<std::size_t>(found + (N + M - found) / 2));
    std::size_t w = ops.size();
    std::int64_t x = N, y = M;
    const auto keepBack = [&](std::int64_t count) {
        std::fill(ops.begin() + static_cast<std::ptrdiff_t>(w - static_cast<std::size_t>(count)),
                  ops.begin() + static_cast<std::ptrdiff_t>(w), Op::equal);
        w -= static_cast<std::size_t>(count);
        x -= count;
        y -= count;
    };
    for (std::int64_t d = found; d > 0; --d) {
        const std::int32_t* prev = trace.data() + rowStart(d - 1);  // covers k in [-(d-1)-1, (d-1)+1]
        auto at = [&](std::int64_t k) { return static_cast<std::int64_t>(prev[k + d]); };
        const std::int64_t k = x - y;
        std::int64_t prevK;
        if (k == -d || (k != d && at(k - 1) < at(k + 1))) prevK = k + 1;
        else prevK = k - 1;
        const std::int64_t prevX = at(prevK);
        const std::int64_t prevY = prevX - prevK;
        keepBack(std::max<std::int64_t>(0, std::min(x - prevX, y - prevY)));
        if (prevK == k + 1) {
            ops[--w] = Op::ins;
            --y;
        } else {
            ops[--w] = Op::del;
            --x;
        }
    }
    keepBack(std::max<std::int64_t>(0, std::min(x, y)));
    return true;
}

// A linear walk that resynchronises after each difference on the nearest point
// where two characters agree (or both texts end).
void resync(const char32_t* a, std::size_t n, const char32_t* b, std::size_t m, std::vector<Op>& ops) {
    ops.clear();
    std::size_t i = 0, j = 0;
    // Strict agreement: two characters in a row (or the ends); lenient: one.
    auto good = [&](std::size_t x, std::size_t y, bool strict) {
        if (x == n && y == m) return true;
        if (x >= n || y >= m || a[x] != b[y]) return false;
        return !strict || x + 1 == n || y + 1 == m || a[x + 1] == b[y + 1];
    };
    std::size_t window = 16;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ops.push_back(Op::equal);
            ++i, ++j;
            window = 16;
            continue;
        }
        bool found = false;
        for (bool strict : {true, false}) {
            for (std::size_t d = 1; d <= window && !found; ++d) {
                for (std::size_t da = d + 1; da-- > 0;) {
                    const std::size_t db = d - da;
                    if (i + da > n || j + db > m || !good(i + da, j + db, strict)) continue;
                    ops.insert(ops.end(), da, Op::del);
                    ops.insert(ops.end(), db, Op::ins);
                    i += da, j += db;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        if (found) continue;
        // No agreement nearby: pair one character with one and search less far next time.
        window = 4;
        if (i < n) ops.push_back(Op::del), ++i;
        if (j < m) ops.push_back(Op::ins), ++j;
    }
}

// The characters of a text: ASCII in a bitmap, the few others sorted.
class CharSet {
public:
    CharSet(const char32_t* p, std::size_t k, std::vector<char32_t>& buffer) : other_(buffer) {
        other_.clear();
        for (std::size_t i = 0; i < k; ++i) {
            if (p[i] < 128) ascii_[p[i] >> 6] |= std::uint64_t{1} << (p[i] & 63);
            else other_.push_back(p[i]);
        }
        std::sort(other_.begin(), other_.end());
        other_.erase(std::unique(other_.begin(), other_.end()), other_.end());
    }
    bool has(char32_t c) const {
        if (c < 128) return (ascii_[c >> 6] >> (c & 63)) & 1;
        return std::binary_search(other_.begin(), other_.end(), c);
    }

private:
    std::uint64_t ascii_[2] = {0, 0};
    std::vector<char32_t>& other_;
};

// The edit script when the matching is the only one possible, which is most
// edits of a paragraph: characters removed (a zero-width space, one of two
// blanks), or replaced by ones found nowhere else in the stretch (a no-break
// space turned into a space). Characters of one text that never occur in the
// other cannot be matched. When what is left of the shorter text is a
// subsequence of what is left of the longer one, matching it whole is a longest
// common subsequence; when it fits in one way only (its leftmost and rightmost
// fits agree, and every fit lies between them), that matching is the only one,
// so every shortest edit script keeps exactly those characters and the spread
// depends on nothing else. Nothing when that does not hold or the diff would
// give up first.
bool uniqueScript(const char32_t* a, std::size_t n, const char32_t* b, std::size_t m, std::size_t maxD,
                  std::vector<Op>& ops) {
    if (n == 0 || m == 0) {  // only removals or only additions: every method agrees
        ops.assign(n, Op::del);
        ops.insert(ops.end(), m, Op::ins);
        return true;
    }
    Scratch& work = scratch();
    const CharSet inA(a, n, work.otherA), inB(b, m, work.otherB);
    // The positions of the characters of each text that the other has.
    std::vector<std::uint32_t>& keptA = work.keptA;
    std::vector<std::uint32_t>& keptB = work.keptB;
    keptA.clear();
    keptB.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (inB.has(a[i])) keptA.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t j = 0; j < m; ++j)
        if (inA.has(b[j])) keptB.push_back(static_cast<std::uint32_t>(j));
    const bool aShorter = keptA.size() <= keptB.size();
    const char32_t* shortText = aShorter ? a : b;
    const char32_t* longText = aShorter ? b : a;
    const std::vector<std::uint32_t>& shortKept = aShorter ? keptA : keptB;
    const std::vector<std::uint32_t>& longKept = aShorter ? keptB : keptA;
    const std::size_t common = shortKept.size();
    if ((n - common) + (m - common) > maxD) return false;
    // Leftmost fit of the shorter into the longer: fit[k] indexes longKept.
    std::vector<std::uint32_t>& fit = work.fit;
    fit.resize(common);
    std::size_t at = 0;
    for (std::size_t k = 0; k < common; ++k) {
        const char32_t c = shortText[shortKept[k]];
        while (at < longKept.size() && longText[longKept[at]] != c) ++at;
        if (at == longKept.size()) return false;
        fit[k] = static_cast<std::uint32_t>(at++);
    }
    // The rightmost fit must be the same one.
    at = longKept.size();
    for (std::size_t k = common; k-- > 0;) {
        const char32_t c = shortText[shortKept[k]];
        while (longText[longKept[at - 1]] != c) --at;  // the leftmost fit shows a match exists
        if (--at != fit[k]) return false;
    }
    ops.clear();
    ops.reserve(n + m - common);
    std::size_t i = 0, j = 0;
    for (std::size_t k = 0; k < common; ++k) {
        const std::size_t ai = aShorter ? shortKept[k] : longKept[fit[k]];
        const std::size_t bj = aShorter ? longKept[fit[k]] : shortKept[k];
        ops.insert(ops.end(), ai - i, Op::del);
        ops.insert(ops.end(), bj - j, Op::ins);
        ops.push_back(Op::equal);
        i = ai + 1, j = bj + 1;
    }
    ops.insert(ops.end(), n - i, Op::del);
    ops.insert(ops.end(), m - j, Op::ins);
    return true;
}

// The edit script of the middle of two texts: a forced one, else the diff's, else
// the walk's. It lives in the thread's scratch until the next call.
const std::vector<Op>& middleScript(const char32_t* a, std::size_t n, const char32_t* b, std::size_t m, bool shortcut) {
    // Bound the diff's work to a few tens of millions of steps and its trace to a
    // few megabytes per paragraph; past that the linear walk takes over.
    const std::size_t maxD = std::clamp<std::size_t>(40000000 / (n + m + 1), 16, 1500);
    const bool small = n + m < (std::size_t{1} << 30);
    std::vector<Op>& ops = scratch().ops;
    // A paragraph with few edits is fastest through the diff itself, whose work
    // then grows little beyond the length; the forced matching pays off where the
    // diff would run through many rounds.
    constexpr std::size_t fewEdits = 48;
    if (shortcut && small) {
        if (maxD > fewEdits && myers(a, n, b, m, fewEdits, ops)) return ops;
        if (uniqueScript(a, n, b, m, maxD, ops)) return ops;
    }
    if (small && myers(a, n, b, m, maxD, ops)) return ops;
    resync(a, n, b, m, ops);
    return ops;
}

std::vector<std::u32string> spreadByDiff(const std::vector<Segment>& segments, const std::u32string& cleaned);

}  // namespace

std::vector<std::u32string> distribute(const std::vector<Segment>& segments, const std::u32string& cleaned) {
    std::vector<std::u32string> out(segments.size());
    if (segments.empty()) return out;
    // Where each segment starts in the joined text; the last entry is its length.
    thread_local std::vector<std::size_t> start;
    thread_local std::u32string t;
    start.resize(segments.size() + 1);
    std::size_t total = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        start[s] = total;
        total += segments[s].text.size();
        out[s].reserve(segments[s].text.size());
    }
    start[segments.size()] = total;
    t.clear();
    t.reserve(total);
    for (const Segment& segment : segments) t += segment.text;

    // Common prefix and suffix are matched directly; only the middle is diffed.
    std::size_t prefix = 0;
    while (prefix < t.size() && prefix < cleaned.size() && t[prefix] == cleaned[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < t.size() - prefix && suffix < cleaned.size() - prefix &&
           t[t.size() - 1 - suffix] == cleaned[cleaned.size() - 1 - suffix])
        ++suffix;
    const std::size_t n = t.size() - prefix - suffix, m = cleaned.size() - prefix - suffix;
    static const std::vector<Op> noEdits;
    const std::vector<Op>& middle = n + m > 0 ? middleScript(t.data() + prefix, n, cleaned.data() + prefix, m, true) : noEdits;

    auto isReal = [&](std::size_t s) { return !segments[s].isVirtual; };
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t lastReal = none;   // the segment of the last kept character of a real segment
    std::size_t gapTarget = none;  // the first real segment that lost a character since the last kept one
    std::u32string pending;        // what was added since the last kept character
    std::size_t i = 0, j = 0;
    std::size_t seg = 0;
    // The segment holding position `at` of the joined text; asked in increasing order.
    auto ownerOf = [&](std::size_t at) {
        while (start[seg + 1] <= at) ++seg;
        return seg;
    };
    // The first real segment holding a character at or after `from`, else the first real one.
    auto nextRealFrom = [&](std::size_t from) -> std::size_t {
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (start[s + 1] > from && start[s + 1] > start[s] && isReal(s)) return s;
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (isReal(s)) return s;
        return 0;
    };
    auto flush = [&]() {
        if (!pending.empty()) {
            const std::size_t target = gapTarget != none ? gapTarget : lastReal != none ? lastReal : nextRealFrom(i);
            out[target] += pending;
            pending.clear();
        }
        gapTarget = none;
    };
    // `count` kept characters from i: each stays in its segment (a kept character
    // is the same in both texts), copied a segment's stretch at a time.
    auto keep = [&](std::size_t count) {
        if (count == 0) return;
        flush();
        const std::size_t end = i + count;
        while (i < end) {
            const std::size_t s = ownerOf(i);
            const std::size_t stop = std::min(end, start[s + 1]);
            out[s].append(t, i, stop - i);
            if (isReal(s)) lastReal = s;
            j += stop - i;
            i = stop;
        }
    };
    keep(prefix);
    for (std::size_t k = 0; k < middle.size(); ++k) {
        switch (middle[k]) {
        case Op::equal: {
            std::size_t run = 1;
            while (k + run < middle.size() && middle[k + run] == Op::equal) ++run;
            keep(run);
            k += run - 1;
            break;
        }
        case Op::del: {
            const std::size_t s = ownerOf(i);
            if (isReal(s) && gapTarget == none) gapTarget = s;
            ++i;
            break;
        }
        case Op::ins:
            pending += cleaned[j];
            ++j;
            break;
        }
    }
    keep(suffix);
    flush();
    keepSmall(t);
    keepSmall(start);
    trimScratch();
    return out;
}

std::vector<std::u32string> distributeByDiff(const std::vector<Segment>& segments, const std::u32string& cleaned) {
    return spreadByDiff(segments, cleaned);
}

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

std::size_t utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

std::pair<std::size_t, std::size_t> commonEnds(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t prefix = 0;
    while (prefix + 8 <= limit && load8(a.data() + prefix) == load8(b.data() + prefix)) prefix += 8;
    while (prefix < limit && a[prefix] == b[prefix]) ++prefix;
    // Back to the start of the character the texts differ in: bytes before it
    // are whole characters of both.
    while (prefix > 0 && prefix < a.size() && isContinuation(a[prefix])) --prefix;
    const std::size_t room = limit - prefix;
    const char* const aEnd = a.data() + a.size();
    const char* const bEnd = b.data() + b.size();
    std::size_t suffix = 0;
    while (suffix + 8 <= room && load8(aEnd - suffix - 8) == load8(bEnd - suffix - 8)) suffix += 8;
    while (suffix < room && aEnd[-1 - static_cast<std::ptrdiff_t>(suffix)] == bEnd[-1 - static_cast<std::ptrdiff_t>(suffix)]) ++suffix;
    // On to the start of a character.
    while (suffix > 0 && isContinuation(aEnd[-static_cast<std::ptrdiff_t>(suffix)])) --suffix;
    return {prefix, suffix};
}

void distributeUtf8(std::string_view text, std::span<const std::size_t> start, std::span<const char> isVirtual,
                    std::string_view cleaned, std::size_t prefix, std::size_t suffix, std::vector<Share>& shares) {
    shares.clear();
    const std::size_t count = isVirtual.size();
    if (count == 0) return;
    // The middle as code points, for the edit script.
    thread_local std::u32string a, b;
    a.clear();
    b.clear();
    Common::appendCodePoints(a, text.substr(prefix, text.size() - suffix - prefix));
    Common::appendCodePoints(b, cleaned.substr(prefix, cleaned.size() - suffix - prefix));
    static const std::vector<Op> noEdits;
    const std::vector<Op>& middle = a.size() + b.size() > 0 ? middleScript(a.data(), a.size(), b.data(), b.size(), true) : noEdits;

    // The walk of distribute, over bytes: i in the text, j in the cleaned text.
    auto isReal = [&](std::size_t s) { return isVirtual[s] == 0; };
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t lastReal = none;
    std::size_t gapTarget = none;
    std::size_t pendingFrom = 0;  // what was added since the last kept character: [pendingFrom, j)
    std::size_t i = 0, j = 0;
    std::size_t seg = 0;
    auto ownerOf = [&](std::size_t at) {
        while (start[seg + 1] <= at) ++seg;
        return seg;
    };
    auto nextRealFrom = [&](std::size_t from) -> std::size_t {
        for (std::size_t s = 0; s < count; ++s)
            if (start[s + 1] > from && start[s + 1] > start[s] && isReal(s)) return s;
        for (std::size_t s = 0; s < count; ++s)
            if (isReal(s)) return s;
        return 0;
    };
    auto give = [&](std::size_t s, std::size_t from, std::size_t to) {
        if (!shares.empty() && shares.back().segment == s && shares.back().end == from) shares.back().end = to;
        else shares.push_back({s, from, to});
    };
    auto flush = [&]() {
        if (j > pendingFrom) {
            const std::size_t target = gapTarget != none ? gapTarget : lastReal != none ? lastReal : nextRealFrom(i);
            give(target, pendingFrom, j);
            pendingFrom = j;
        }
        gapTarget = none;
    };
    auto keep = [&](std::size_t bytes) {
        if (bytes == 0) return;
        flush();
        const std::size_t end = i + bytes;
        while (i < end) {
            const std::size_t s = ownerOf(i);
            const std::size_t stop = std::min(end, start[s + 1]);
            give(s, j, j + (stop - i));
            if (isReal(s)) lastReal = s;
            j += stop - i;
            i = stop;
        }
        pendingFrom = j;
    };
    keep(prefix);
    std::size_t ia = 0, jb = 0;
    for (std::size_t k = 0; k < middle.size(); ++k) {
        switch (middle[k]) {
        case Op::equal: {
            std::size_t bytes = 0;
            for (; k < middle.size() && middle[k] == Op::equal; ++k, ++ia, ++jb) bytes += utf8Length(a[ia]);
            --k;
            keep(bytes);
            break;
        }
        case Op::del: {
            const std::size_t s = ownerOf(i);
            if (isReal(s) && gapTarget == none) gapTarget = s;
            i += utf8Length(a[ia++]);
            break;
        }
        case Op::ins: j += utf8Length(b[jb++]); break;
        }
    }
    keep(suffix);
    flush();
    keepSmall(a);
    keepSmall(b);
    trimScratch();
}

namespace {

// The plain form of distribute: every character's segment listed, every edit
// taken from the diff (or the walk), one character at a time.
std::vector<std::u32string> spreadByDiff(const std::vector<Segment>& segments, const std::u32string& cleaned) {
    std::u32string t;
    std::vector<std::size_t> owner;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        t += segments[s].text;
        owner.insert(owner.end(), segments[s].text.size(), s);
    }
    std::vector<std::u32string> out(segments.size());
    if (segments.empty()) return out;

    // Common prefix and suffix are matched directly; only the middle is diffed.
    std::size_t prefix = 0;
    while (prefix < t.size() && prefix < cleaned.size() && t[prefix] == cleaned[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < t.size() - prefix && suffix < cleaned.size() - prefix &&
           t[t.size() - 1 - suffix] == cleaned[cleaned.size() - 1 - suffix])
        ++suffix;
    const std::size_t n = t.size() - prefix - suffix, m = cleaned.size() - prefix - suffix;
    std::vector<Op> ops(prefix, Op::equal);
    if (n + m > 0) {
        const std::vector<Op>& middle = middleScript(t.data() + prefix, n, cleaned.data() + prefix, m, false);
        ops.insert(ops.end(), middle.begin(), middle.end());
    }
    ops.insert(ops.end(), suffix, Op::equal);

    auto isReal = [&](std::size_t s) { return !segments[s].isVirtual; };
    // Segment indices; `none` while unset.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t lastReal = none;
    std::size_t gapTarget = none;
    std::u32string pending;
    std::size_t i = 0, j = 0;
    auto nextRealFrom = [&](std::size_t from) -> std::size_t {
        for (std::size_t k = from; k < owner.size(); ++k)
            if (isReal(owner[k])) return owner[k];
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (isReal(s)) return s;
        return 0;
    };
    auto flush = [&]() {
        if (!pending.empty()) {
            const std::size_t target = gapTarget != none ? gapTarget : lastReal != none ? lastReal : nextRealFrom(i);
            out[target] += pending;
            pending.clear();
        }
        gapTarget = none;
    };
    for (Op op : ops) {
        switch (op) {
        case Op::equal:
            flush();
            if (isReal(owner[i])) {
                out[owner[i]] += cleaned[j];
                lastReal = owner[i];
            } else {
                out[owner[i]] += t[i];
            }
            ++i, ++j;
            break;
        case Op::del:
            if (isReal(owner[i]) && gapTarget == none) gapTarget = owner[i];
            ++i;
            break;
        case Op::ins:
            pending += cleaned[j];
            ++j;
            break;
        }
    }
    flush();
    trimScratch();
    return out;
}

}  // namespace

}  // namespace ParvelleDocuments::detail
