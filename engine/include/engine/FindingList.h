#pragma once
// The findings of a clean, held compactly: a few bytes per finding instead of
// a record with two strings. A finding's name follows from its code point and
// its replacement from its code point and kind, so neither is stored (unless a
// caller gave other ones); positions are stored as steps from the finding
// before. Reading a finding makes the full record (Finding) as a value.
//
// Lists share their storage: a copy, a part of a list and a list made of other
// lists (with their positions moved) cost no copy of the findings. A list that
// shares its storage copies it before it is changed.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Finding.h"

namespace ParvelleEngine {

// How positions move when a list's findings are read through another list:
// the index by `index`, the line by `line`, and the column of a finding that
// stands on line `columnLine` (before the move) by `column`.
struct FindingShift {
    std::int64_t index = 0;
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::int64_t columnLine = 1;
    bool operator==(const FindingShift&) const = default;
};

// A finding as stored, before its name and replacement are made: `own` when
// those are the engine's own (nameOf(cp), replacementOf(cp, kind)).
struct FindingRecord {
    std::int64_t index = 0;
    std::int64_t line = 1;
    std::int64_t col = 1;
    char32_t cp = 0;
    Kind kind = Kind::invisible;
    Flag flag = Flag::default_;
    Action action = Action::removed;
    bool own = true;
};

// The replacement the engine gives a finding of this code point and kind:
// a space, a line feed, the plain form of a punctuation mark or of a
// look-alike; nothing for every other kind.
std::optional<std::string_view> replacementOf(char32_t cp, Kind kind);

class FindingList {
public:
    class const_iterator;
    using value_type = Finding;
    using size_type = std::size_t;

    FindingList();
    FindingList(std::initializer_list<Finding> findings);
    explicit FindingList(const std::vector<Finding>& findings);
    FindingList(const FindingList&);
    FindingList(FindingList&&) noexcept;
    FindingList& operator=(const FindingList&);
    FindingList& operator=(FindingList&&) noexcept;
    ~FindingList();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Finding operator[](std::size_t i) const;
    Finding at(std::size_t i) const;
    Finding front() const { return (*this)[0]; }
    Finding back() const { return (*this)[size_ - 1]; }
    FindingRecord record(std::size_t i) const;

    const_iterator begin() const;
    const_iterator end() const;

    void push_back(const Finding& finding);
    // A finding whose name and replacement are the engine's own.
    void appendFound(std::int64_t index, std::int64_t line, std::int64_t col, char32_t cp, Kind kind, Flag flag,
                     Action action);
    // The other list's findings after these, moved by `shift`, without copying them.
    void append(const FindingList& other, const FindingShift& shift = {});
    void clear();
    // Room for about this many findings more.
    void reserve(std::size_t findings);

    // Findings [from, to) of this list, moved by `shift`, without copying them.
    FindingList slice(std::size_t from, std::size_t to, const FindingShift& shift = {}) const;

    std::vector<Finding> toVector() const;
    // Whether the two lists read any findings from the same storage.
    bool sharesStorage(const FindingList& other) const;
    // The bytes the list's own storage takes (shared storage counted in full).
    std::size_t storageBytes() const;

    friend bool operator==(const FindingList& a, const FindingList& b);
    friend bool operator==(const FindingList& a, const std::vector<Finding>& b);

private:
    struct Store;
    struct Segment;
    struct Decoder;
    Store& ownStore();
    const Segment& segmentOf(std::size_t i, std::size_t& local) const;

    std::vector<Segment> segments_;
    std::size_t size_ = 0;

    friend class const_iterator;
};

// Reads the findings one after another (each step decodes one).
class FindingList::const_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Finding;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Finding;

    const_iterator();
    const_iterator(const const_iterator&);
    const_iterator& operator=(const const_iterator&);
    ~const_iterator();

    Finding operator*() const;
    const FindingRecord& record() const { return current_; }
    const_iterator& operator++();
    const_iterator operator++(int);
    bool operator==(const const_iterator& o) const { return position_ == o.position_; }

private:
    friend class FindingList;
    const_iterator(const FindingList* list, std::size_t position);
    void load();

    const FindingList* list_ = nullptr;
    std::size_t position_ = 0;
    std::size_t segment_ = 0;
    std::unique_ptr<Decoder> decoder_;
    FindingRecord current_;
};

// Counts the findings per action, each exactly once.
CleanSummary summarize(const FindingList& findings);

}  // namespace ParvelleEngine
