/*
 * Stores lists of text findings as compact byte records in shared Stores, and reads them back
 * through Segments. A Segment is a view onto a record range of one store, plus a FindingShift
 * applied on read and a count of the findings before it. Records are written relative to the one
 * before, so a Decoder must replay from a mark, taken every markEvery records. The const_iterator
 * keeps one Decoder for sequential walks, while operator[] seeks anew on each call. Copying or
 * appending a list shares stores whenever the shifts compose; otherwise the findings are decoded
 * and written again into a store this list owns alone.
 */
#include "engine/FindingList.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "TableAccess.h"
#include "engine/UnicodeData.h"

namespace ParvelleEngine {

// Besides decoding, push_back uses this to decide whether a finding's replacement is the engine's
// own: a finding whose kind is not listed here has none.
std::optional<std::string_view> replacementOf(char32_t cp, Kind kind) {
    switch (kind) {
    case Kind::space: return std::string_view(" ");
    case Kind::lineBreak: return std::string_view("\n");
    case Kind::punct: return TableAccess::punctReplacement(cp);
    case Kind::confusable: return TableAccess::confusableReplacement(cp);
    default: return std::nullopt;
    }
}

namespace {

// A finding is a record of a few bytes. Its first byte:
//   bits 5-7: which of the last seven pairs of code point and kinds (kind, flag
//     and action) it has, most recent first; 7 for another pair, which follows
//     (its code point plus one as a varint, then two bytes of kinds), or a 0
//     varint for a full record
//   bit 4: on the same line as the finding before, its column moved as its
//     index; else the lines moved (varint) and the column follow (varint)
//   bits 0-3: the characters between it and the finding before; 15 for "15 or
//     more", the rest then following as a varint
// A compact record's name and replacement are the engine's own. A full record
// (a finding not after the one before, or with a name or replacement of its
// own) gives index, line and column (zigzag varints), code point (varint),
// kinds (two bytes) and where its name and replacement come from (varints: 0
// the engine's own; else a name of the store's, or 1 for no replacement and
// 2 on for a replacement of the store's). Varints are little-endian groups of
// seven bits.
constexpr std::uint8_t otherPair = 7;
constexpr std::uint8_t sameLine = 0x10;
constexpr std::uint8_t gapMask = 0x0F;
// Slots 0 to 6 fit in the three header bits, leaving 7 (otherPair) to mark a pair written out in
// full.
constexpr std::size_t recentPairs = 7;

// Every this many records the store notes where it stands, so that reading from
// any finding starts at most that many records back.
constexpr std::size_t markEvery = 4096;

// Kind takes bits 0-3 and flag bits 4-7, with action from bit 8. Decoder::record unpacks these
// fields with the same shifts, reading kind and flag as four bits and action as two.
std::uint16_t packKind(Kind kind, Flag flag, Action action) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(kind) | (static_cast<unsigned>(flag) << 4) |
                                      (static_cast<unsigned>(action) << 8));
}

// Example: 300 is written as 0xAC 0x02, the low seven bits with the continuation bit set, then 300
// >> 7 = 2.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads until a byte below 0x80 and leaves `at` just past the varint. The caller must stand on a
// varint that putVarint wrote.
std::uint64_t getVarint(const std::uint8_t* data, std::size_t& at) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = data[at++];
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (b < 0x80) return v;
    }
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so the possibly negative index, line and column of a full
// record stay short as varints.
std::uint64_t zigzag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Unused recent slots hold cp 0 with kinds 0xFFFF.
struct Pair {
    char32_t cp = 0;
    std::uint16_t kinds = 0xFFFF;
    bool operator==(const Pair&) const = default;
};

// Where a reader stands: the byte of the next record, the finding before it and
// the pairs used last, most recent first.
struct State {
    std::size_t byte = 0;
    // Starts at -1, so a first finding at index 0 has a gap of 0.
    std::int64_t index = -1;
    std::int64_t line = 1;
    std::int64_t col = 0;
    std::array<Pair, recentPairs> recent{};

    const Pair& current() const { return recent[0]; }
    // The slot of the pair among the recent ones, or otherPair.
    std::uint8_t slotOf(const Pair& p) const {
        // A linear scan of the seven slots, returning the first match.
        for (std::uint8_t k = 0; k < recentPairs; ++k)
            if (recent[k] == p) return k;
        return otherPair;
    }
    // The pair becomes the most recent one.
    void use(const Pair& p, std::uint8_t slot) {
        // Moves the pair to the front. Example: use(C, 2) on [A, B, C, ...] gives [C, A, B, ...],
        // and a new pair drops slot 6. The writer and the reader call this with the same slot,
        // which keeps their recent arrays identical.
        const std::size_t from = slot == otherPair ? recentPairs - 1 : slot;
        for (std::size_t k = from; k > 0; --k) recent[k] = recent[k - 1];
        recent[0] = p;
    }
};

// The column shift of `first` followed by `second`, when one shift says it.
std::optional<FindingShift> compose(const FindingShift& first, const FindingShift& second) {
    // A column move applies only to findings on columnLine, measured before the line shift. The
    // second shift's columnLine is therefore measured after the first's line move and must be
    // turned back into stored lines.
    if (second == FindingShift{}) return first;
    if (first == FindingShift{}) return second;
    FindingShift both{first.index + second.index, first.line + second.line, first.column, first.columnLine};
    if (second.column == 0) return both;
    const std::int64_t secondLine = second.columnLine - first.line;  // as stored
    if (first.column == 0) {
        both.column = second.column;
        both.columnLine = secondLine;
        return both;
    }
    if (secondLine != first.columnLine) return std::nullopt;
    both.column += second.column;
    return both;
}

}  // namespace

// The bytes are append-only. Full records index names (from 1) and replacements (from 2) by
// position. `last` is the writer's state after the latest record, which the next compact record is
// coded against.
struct FindingList::Store {
    std::vector<std::uint8_t> bytes;
    std::vector<State> marks;  // the state before record k * markEvery
    std::vector<std::string> names;
    std::vector<std::string> replacements;
    std::size_t count = 0;
    State last;

    void reset() {
        bytes.clear();
        marks.clear();
        names.clear();
        replacements.clear();
        count = 0;
        last = State{};
    }

    // Snapshots the state before every markEvery-th record, so marks[2] describes the state just
    // before record 8192.
    void begin() {
        if (count % markEvery == 0) {
            marks.push_back(last);
            marks.back().byte = bytes.size();
        }
        ++count;
    }

    void compact(std::int64_t index, std::int64_t line, std::int64_t col, const Pair& pair) {
        begin();
        const std::uint64_t gap = static_cast<std::uint64_t>(index - last.index - 1);
        const std::uint8_t slot = last.slotOf(pair);
        const bool onLine = line == last.line && col == last.col + (index - last.index);
        // A gap of 15 or more stores 15 here, with the remainder after it, so a gap of 20 writes
        // 15 and then a varint of 5.
        bytes.push_back(static_cast<std::uint8_t>((slot << 5) | (onLine ? sameLine : 0) | (gap < gapMask ? gap : gapMask)));
        if (slot == otherPair) {
            // The code point is stored plus one so that a 0 varint still means a full record;
            // Decoder::read expects exactly this field order.
            putVarint(bytes, static_cast<std::uint64_t>(pair.cp) + 1);
            bytes.push_back(static_cast<std::uint8_t>(pair.kinds));
            bytes.push_back(static_cast<std::uint8_t>(pair.kinds >> 8));
        }
        if (gap >= gapMask) putVarint(bytes, gap - gapMask);
        if (!onLine) {
            putVarint(bytes, static_cast<std::uint64_t>(line - last.line));
            putVarint(bytes, static_cast<std::uint64_t>(col));
        }
        last.use(pair, slot);
        last.index = index;
        last.line = line;
        last.col = col;
        last.byte = bytes.size();
    }

    // nameRef 0 means the engine's own name and k means names[k-1]. replacementRef 0 means the
    // engine's own, 1 means none and k >= 2 means replacements[k-2].
    void full(const Finding& f, std::uint16_t kinds, std::uint64_t nameRef, std::uint64_t replacementRef) {
        begin();
        bytes.push_back(static_cast<std::uint8_t>(otherPair << 5));
        putVarint(bytes, 0);
        putVarint(bytes, zigzag(f.index));
        putVarint(bytes, zigzag(f.line));
        putVarint(bytes, zigzag(f.col));
        putVarint(bytes, f.cp);
        bytes.push_back(static_cast<std::uint8_t>(kinds));
        bytes.push_back(static_cast<std::uint8_t>(kinds >> 8));
        putVarint(bytes, nameRef);
        putVarint(bytes, replacementRef);
        // Even a full record enters the recent pairs, so a compact record after it can name its
        // pair by slot.
        last.use(Pair{static_cast<char32_t>(f.cp), kinds}, last.slotOf(Pair{static_cast<char32_t>(f.cp), kinds}));
        last.index = f.index;
        last.line = f.line;
        last.col = f.col;
        last.byte = bytes.size();
    }

    // Compact fields are unsigned: the gap needs a rising index, the line delta a line that does
    // not fall, and the absolute column a non-negative value. Anything else goes to a full record.
    bool fitsCompact(std::int64_t index, std::int64_t line, std::int64_t col) const {
        return index > last.index && line >= last.line && col >= 0;
    }
};

struct FindingList::Segment {
    std::shared_ptr<Store> store;
    std::size_t from = 0;  // records [from, to) of the store
    std::size_t to = 0;
    FindingShift shift;
    // Lets segmentOf find a finding's segment by binary search.
    std::size_t before = 0;  // findings in the segments before this one
};

// Reads the records of one store, one after another, from any of them.
struct FindingList::Decoder {
    const Store* store = nullptr;
    State state;
    // seek and operator++ compare this with a segment's bounds.
    std::size_t next = 0;  // the record the state stands before
    // These apply to the record last read; a compact record resets both to 0.
    std::uint64_t nameRef = 0;
    std::uint64_t replacementRef = 0;

    // Starts from the latest mark at or before the record and replays forward, at most markEvery -
    // 1 records. Example: record 5000 starts from marks[1] and replays 4096 to 4999. An empty
    // store has no marks and starts from a fresh State.
    void seek(const Store& s, std::size_t record) {
        store = &s;
        const std::size_t mark = record / markEvery;
        state = s.marks.empty() ? State{} : s.marks[mark];
        next = mark * markEvery;
        while (next < record) read();
    }

    // Decodes the next record into the state.
    void read() {
        const std::uint8_t* data = store->bytes.data();
        std::size_t at = state.byte;
        const std::uint8_t head = data[at++];
        const std::uint8_t slot = head >> 5;
        Pair pair;
        if (slot != otherPair) {
            pair = state.recent[slot];
        } else {
            const std::uint64_t cp = getVarint(data, at);
            // A full record carries absolute values and no gap or line bytes, so it returns early.
            if (cp == 0) {
                state.index = unzigzag(getVarint(data, at));
                state.line = unzigzag(getVarint(data, at));
                state.col = unzigzag(getVarint(data, at));
                pair.cp = static_cast<char32_t>(getVarint(data, at));
                pair.kinds = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
                at += 2;
                nameRef = getVarint(data, at);
                replacementRef = getVarint(data, at);
                state.use(pair, state.slotOf(pair));
                state.byte = at;
                ++next;
                return;
            }
            pair.cp = static_cast<char32_t>(cp - 1);
            pair.kinds = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
            at += 2;
        }
        std::uint64_t gap = head & gapMask;
        if (gap == gapMask) gap += getVarint(data, at);
        const std::int64_t index = state.index + 1 + static_cast<std::int64_t>(gap);
        // On the same line, the column advances by the index step. Example: from index 10, col 4
        // to index 13 gives col 7.
        if (head & sameLine) {
            state.col += index - state.index;
        } else {
            state.line += static_cast<std::int64_t>(getVarint(data, at));
            state.col = static_cast<std::int64_t>(getVarint(data, at));
        }
        state.index = index;
        // This uses the slot that was read, mirroring the writer's use call, so that later slot
        // numbers resolve to the same pairs.
        state.use(pair, slot);
        nameRef = 0;
        replacementRef = 0;
        state.byte = at;
        ++next;
    }

    // Gives positions and kinds without looking up names or replacements, which makes it cheaper
    // than finding. The column move is tested against the stored line, before the line shift is
    // added.
    FindingRecord record(const FindingShift& shift) const {
        FindingRecord r;
        r.index = state.index + shift.index;
        r.col = state.col + (state.line == shift.columnLine ? shift.column : 0);
        r.line = state.line + shift.line;
        const Pair& pair = state.current();
        r.cp = pair.cp;
        r.kind = static_cast<Kind>(pair.kinds & 0xF);
        r.flag = static_cast<Flag>((pair.kinds >> 4) & 0xF);
        r.action = static_cast<Action>((pair.kinds >> 8) & 0x3);
        r.own = nameRef == 0 && replacementRef == 0;
        return r;
    }

    // replacementRef 1 leaves the replacement empty even where the engine would supply one.
    Finding finding(const FindingShift& shift) const {
        const FindingRecord r = record(shift);
        Finding f;
        f.index = r.index;
        f.line = r.line;
        f.col = r.col;
        f.cp = static_cast<std::uint32_t>(r.cp);
        f.kind = r.kind;
        f.flag = r.flag;
        f.action = r.action;
        if (nameRef == 0) assignNameOf(r.cp, f.name);
        else f.name = store->names[nameRef - 1];
        if (replacementRef == 0) {
            if (const auto own = replacementOf(r.cp, r.kind)) f.replacement.emplace(*own);
        } else if (replacementRef >= 2) {
            f.replacement = store->replacements[replacementRef - 2];
        }
        return f;
    }
};

FindingList::FindingList() = default;
FindingList::FindingList(const FindingList&) = default;
FindingList::FindingList(FindingList&&) noexcept = default;
FindingList& FindingList::operator=(const FindingList&) = default;
FindingList& FindingList::operator=(FindingList&&) noexcept = default;
FindingList::~FindingList() = default;

FindingList::FindingList(std::initializer_list<Finding> findings) {
    for (const auto& f : findings) push_back(f);
}

// Reserves first, since each push usually adds about one byte.
FindingList::FindingList(const std::vector<Finding>& findings) {
    reserve(findings.size());
    for (const auto& f : findings) push_back(f);
}

// Reuses the last store only when this list is its sole owner, the last segment reaches the
// store's end and has no shift. Otherwise a new record would land in storage that another list
// reads, after records that this segment does not cover, or under a shift meant for older
// findings. Failing that, a fresh store and segment are started.
FindingList::Store& FindingList::ownStore() {
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        if (last.store.use_count() == 1 && last.to == last.store->count && last.shift == FindingShift{}) return *last.store;
    }
    Segment& added = segments_.emplace_back();
    added.store = std::make_shared<Store>();
    added.before = size_;
    return *added.store;
}

// Only for findings that use the engine's own name and replacement. If the position cannot be
// coded compactly, a full record with both refs at 0 is written.
void FindingList::appendFound(std::int64_t index, std::int64_t line, std::int64_t col, char32_t cp, Kind kind, Flag flag,
                              Action action) {
    Store& store = ownStore();
    const std::uint16_t kinds = packKind(kind, flag, action);
    if (store.fitsCompact(index, line, col)) {
        store.compact(index, line, col, Pair{cp, kinds});
    } else {
        Finding f;
        f.index = index;
        f.line = line;
        f.col = col;
        f.cp = static_cast<std::uint32_t>(cp);
        store.full(f, kinds, 0, 0);
    }
    // ownStore guarantees that the last segment belongs to the store just written.
    ++segments_.back().to;
    ++size_;
}

void FindingList::push_back(const Finding& f) {
    // The finding is stored compactly only if its name and replacement both equal the engine's
    // own. An engine replacement requires an equal replacement, and no engine replacement requires
    // none.
    const bool ownName = f.name == nameOf(f.cp);
    const auto ownReplacement = replacementOf(f.cp, f.kind);
    const bool ownReplaced = ownReplacement ? f.replacement && *f.replacement == *ownReplacement : !f.replacement;
    if (ownName && ownReplaced) {
        appendFound(f.index, f.line, f.col, f.cp, f.kind, f.flag, f.action);
        return;
    }
    Store& store = ownStore();
    std::uint64_t nameRef = 0, replacementRef = 0;
    if (!ownName) {
        // Overrides are appended each time, without deduplication.
        store.names.push_back(f.name);
        nameRef = store.names.size();
    }
    if (!ownReplaced) {
        if (f.replacement) {
            store.replacements.push_back(*f.replacement);
            replacementRef = store.replacements.size() + 1;
        } else {
            replacementRef = 1;
        }
    }
    store.full(f, packKind(f.kind, f.flag, f.action), nameRef, replacementRef);
    ++segments_.back().to;
    ++size_;
}

// Each segment of `other` whose shift composes with `shift` is shared without copying bytes. Empty
// segments are skipped.
void FindingList::append(const FindingList& other, const FindingShift& shift) {
    for (const Segment& s : other.segments_) {
        if (s.from == s.to) continue;
        if (const auto both = compose(s.shift, shift)) {
            Segment& added = segments_.emplace_back(s);
            added.shift = *both;
            added.before = size_;
            size_ += s.to - s.from;
            continue;
        }
        // Two column moves no one move says: the findings are read and stored anew.
        Decoder d;
        d.seek(*s.store, s.from);
        for (std::size_t k = s.from; k < s.to; ++k) {
            d.read();
            Finding f = d.finding(s.shift);
            // This follows the same order as Decoder::record: the column test uses the line before
            // the line shift is added.
            if (f.line == shift.columnLine) f.col += shift.column;
            f.index += shift.index;
            f.line += shift.line;
            push_back(f);
        }
    }
}

void FindingList::clear() {
    // Only a sole owner of a single unshifted segment may reset the store in place; otherwise
    // dropping the segments releases this list's references and leaves other lists' data
    // untouched.
    if (segments_.size() == 1 && segments_[0].store.use_count() == 1 && segments_[0].shift == FindingShift{}) {
        // Keep the storage for the findings that come next.
        segments_[0].store->reset();
        segments_[0].from = segments_[0].to = 0;
    } else {
        segments_.clear();
    }
    size_ = 0;
}

void FindingList::reserve(std::size_t findings) {
    // A finding like the one before it takes one byte; others take more, and the
    // storage then grows.
    Store& store = ownStore();
    // Example: 1600 findings reserve 1600 + 100 + 64 = 1764 more bytes.
    store.bytes.reserve(store.bytes.size() + findings + findings / 16 + 64);
    store.marks.reserve(store.marks.size() + findings / markEvery + 1);
}

// i must be below size(). upper_bound finds the first segment starting after i, so the one before
// it is the last segment starting at or before i; this passes over empty segments with the same
// start.
const FindingList::Segment& FindingList::segmentOf(std::size_t i, std::size_t& local) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), i,
                               [](std::size_t v, const Segment& s) { return v < s.before; });
    const Segment& s = *(it - 1);
    local = s.from + (i - s.before);
    return s;
}

// Each call seeks from a mark and may replay up to markEvery - 1 records, so sequential reading
// should use the iterator.
FindingRecord FindingList::record(std::size_t i) const {
    std::size_t local = 0;
    const Segment& s = segmentOf(i, local);
    Decoder d;
    d.seek(*s.store, local);
    d.read();
    return d.record(s.shift);
}

Finding FindingList::operator[](std::size_t i) const {
    std::size_t local = 0;
    const Segment& s = segmentOf(i, local);
    Decoder d;
    d.seek(*s.store, local);
    d.read();
    return d.finding(s.shift);
}

Finding FindingList::at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("FindingList::at");
    return (*this)[i];
}

// Cuts [from, to) out of each segment into a temporary list that shares the stores, then appends
// it with the shift, so the stores are shared where the shifts compose and re-encoded where they
// do not. An empty or reversed range gives an empty list.
FindingList FindingList::slice(std::size_t from, std::size_t to, const FindingShift& shift) const {
    FindingList out;
    if (from >= to) return out;
    FindingList part;
    for (const Segment& s : segments_) {
        const std::size_t count = s.to - s.from;
        const std::size_t lo = std::max(from, s.before), hi = std::min(to, s.before + count);
        if (lo >= hi) continue;
        Segment& taken = part.segments_.emplace_back(s);
        taken.from = s.from + (lo - s.before);
        taken.to = s.from + (hi - s.before);
        taken.before = part.size_;
        part.size_ += hi - lo;
    }
    out.append(part, shift);
    return out;
}

std::vector<Finding> FindingList::toVector() const {
    std::vector<Finding> out;
    out.reserve(size_);
    for (const Finding& f : *this) out.push_back(f);
    return out;
}

// True only when two segments use the same store and their record ranges overlap.
bool FindingList::sharesStorage(const FindingList& other) const {
    for (const Segment& a : segments_)
        for (const Segment& b : other.segments_)
            if (a.store == b.store && a.from < b.to && b.from < a.to) return true;
    return false;
}

std::size_t FindingList::storageBytes() const {
    // Counts a store once per run of adjacent segments that use it, comparing against the last
    // store counted.
    std::size_t total = 0;
    const Store* counted = nullptr;
    for (const Segment& s : segments_) {
        if (s.store.get() == counted) continue;
        counted = s.store.get();
        total += s.store->bytes.capacity() + s.store->marks.capacity() * sizeof(State) +
                 s.store->names.capacity() * sizeof(std::string) + s.store->replacements.capacity() * sizeof(std::string);
        for (const auto& n : s.store->names) total += n.capacity();
        for (const auto& r : s.store->replacements) total += r.capacity();
    }
    return total;
}

// Compares decoded findings in order, names and replacements included, not how they are stored.
bool operator==(const FindingList& a, const FindingList& b) {
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
        if (!(*i == *j)) return false;
    return true;
}

bool operator==(const FindingList& a, const std::vector<Finding>& b) {
    if (a.size() != b.size()) return false;
    std::size_t k = 0;
    for (auto i = a.begin(); i != a.end(); ++i, ++k)
        if (!(*i == b[k])) return false;
    return true;
}

FindingList::const_iterator FindingList::begin() const { return const_iterator(this, 0); }
FindingList::const_iterator FindingList::end() const { return const_iterator(this, size_); }

FindingList::const_iterator::const_iterator() = default;
FindingList::const_iterator::~const_iterator() = default;

// The decoder is deep-copied so that the copy advances on its own.
FindingList::const_iterator::const_iterator(const const_iterator& o)
    : list_(o.list_), position_(o.position_), segment_(o.segment_),
      decoder_(o.decoder_ ? std::make_unique<Decoder>(*o.decoder_) : nullptr), current_(o.current_) {}

FindingList::const_iterator& FindingList::const_iterator::operator=(const const_iterator& o) {
    if (this != &o) {
        list_ = o.list_;
        position_ = o.position_;
        segment_ = o.segment_;
        decoder_ = o.decoder_ ? std::make_unique<Decoder>(*o.decoder_) : nullptr;
        current_ = o.current_;
    }
    return *this;
}

// An iterator at size() gets no decoder and loads nothing.
FindingList::const_iterator::const_iterator(const FindingList* list, std::size_t position)
    : list_(list), position_(position) {
    if (position_ < list_->size_) {
        std::size_t local = 0;
        const Segment& s = list_->segmentOf(position_, local);
        segment_ = static_cast<std::size_t>(&s - list_->segments_.data());
        decoder_ = std::make_unique<Decoder>();
        decoder_->seek(*s.store, local);
        load();
    }
}

// Reads the record at the current position (the decoder stands before it).
void FindingList::const_iterator::load() {
    decoder_->read();
    current_ = decoder_->record(list_->segments_[segment_].shift);
}

// Builds a Finding on every dereference, resolving name and replacement each time; current_ holds
// only the cheaper record.
Finding FindingList::const_iterator::operator*() const { return decoder_->finding(list_->segments_[segment_].shift); }

FindingList::const_iterator& FindingList::const_iterator::operator++() {
    ++position_;
    // Reaching the end leaves the decoder untouched.
    if (position_ >= list_->size_) return *this;
    const Segment* s = &list_->segments_[segment_];
    // Inside a segment the same decoder keeps reading; at the segment's end it skips empty
    // segments and seeks to the next one's start.
    if (decoder_->next >= s->to) {
        // The next segment that holds any finding.
        do {
            ++segment_;
            s = &list_->segments_[segment_];
        } while (s->from == s->to);
        decoder_->seek(*s->store, s->from);
    }
    load();
    return *this;
}

FindingList::const_iterator FindingList::const_iterator::operator++(int) {
    const_iterator before(*this);
    ++*this;
    return before;
}

// Reads it.record(), which skips name and replacement lookups. Actions outside the four listed
// cases are not counted.
CleanSummary summarize(const FindingList& findings) {
    CleanSummary s;
    for (auto it = findings.begin(); it != findings.end(); ++it) {
        switch (it.record().action) {
            case Action::removed: ++s.removed; break;
            case Action::replaced: ++s.replaced; break;
            case Action::keptLoadBearing: ++s.keptLoadBearing; break;
            case Action::foundNotTargeted: ++s.foundNotTargeted; break;
        }
    }
    return s;
}

}  // namespace ParvelleEngine
