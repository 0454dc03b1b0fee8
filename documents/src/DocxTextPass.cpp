// The text of one Word XML part, cleaned paragraph by paragraph.
//
// The text elements of a paragraph ("w:t", the deleted text of a tracked change
// and the soft hyphens) are read as one text, with a tab for every <w:tab/> and
// a line feed for every <w:br/> and <w:cr/> of its runs, and that
// text is cleaned in one engine call: the passes that look at line ends, runs of
// blanks and line starts then act at real paragraph and line boundaries only, and
// look-alike letters and joiners are judged in the context a reader sees. The
// cleaned paragraph is spread back over its elements (Alignment.h); the findings
// are those of the same engine calls, so the report matches what is written.
//
// The part is read in one pass: whenever no paragraph is open, the paragraphs
// read so far (with any text boxes nested in them) are complete, so they are
// cleaned and written out, and only one such stretch is held at a time.

#include <algorithm>
#include <cstring>
#include <span>

#include "Alignment.h"
#include "common/Memory.h"
#include "DocxInternal.h"
#include "Utf8.h"
#include "common/Unicode.h"
#include "documents/Documents.h"
#include "documents/XmlText.h"
#include "engine/Clean.h"

namespace ParvelleDocuments {

namespace {

struct Item {
    std::int64_t node = -1;   // index of the text element, or -1 for a stand-in
    char32_t standIn = 0;     // '\t' or '\n'
};

struct Unit {
    std::vector<Item> items;
    bool hasNode = false;
    bool standIns = false;
};

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// The tags that shape paragraphs, as the scan meets them.
enum class Tag : std::uint8_t { paragraphOpen, paragraphClose, runOpen, runClose, tab, lineBreak };

// Reads the part once, front to back: the text elements (as TextNodeCursor
// finds them) and, between them, the tags that open and close paragraphs and
// runs and the tab and break elements. A tag ends at its ">", or where an element
// begins inside it; the tags after the last element are never reported.
class PartScanner {
public:
    explicit PartScanner(std::string_view xml) : xml_(xml), nodes_(xml) {}

    // The next element, with the tags read since the previous one in `tags`.
    bool next(TextNodeSpan& node, std::vector<Tag>& tags) {
        tags.clear();
        const char* const s = xml_.data();
        const std::size_t n = xml_.size();
        std::size_t i = pos_;
        for (;;) {
            i = findLt(i);
            if (i >= n) break;
            if (elementAt(i, node)) {
                pos_ = node.end;
                return true;
            }
            std::size_t j = detail::findEither(xml_, i + 1, '>', '<');
            while (j < n && s[j] != '>') {
                if (elementAt(j, node)) {
                    classify(i, j, tags);
                    pos_ = node.end;
                    return true;
                }
                j = detail::findEither(xml_, j + 1, '>', '<');
            }
            if (j >= n) break;  // a tag cut short, and no element after it
            classify(i, j, tags);
            i = j + 1;
        }
        pos_ = n;
        return false;
    }

private:
    std::size_t findLt(std::size_t from) const {
        const std::size_t n = xml_.size();
        // Tags mostly follow one another: look at a few bytes before searching.
        const std::size_t near = std::min(n, from + 16);
        for (std::size_t i = from; i < near; ++i)
            if (xml_[i] == '<') return i;
        if (near >= n) return n;
        const void* at = std::memchr(xml_.data() + near, '<', n - near);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - xml_.data()) : n;
    }

    bool elementAt(std::size_t at, TextNodeSpan& node) {
        return TextNodeCursor::mayBeginAt(xml_, at) && nodes_.matchAt(at, node);
    }

    // The tag from the "<" at lt to gt (its ">", or where it was cut short).
    void classify(std::size_t lt, std::size_t gt, std::vector<Tag>& tags) const {
        const char* const s = xml_.data();
        std::size_t q = lt + 1;
        bool closing = false;
        if (q < gt && s[q] == '/') {
            closing = true;
            ++q;
        }
        if (q + 3 > gt || s[q] != 'w' || s[q + 1] != ':') return;
        std::size_t e = q + 2;
        while (e < gt && !isNameEnd(s[e])) ++e;
        const std::string_view name(s + q + 2, e - q - 2);  // after "w:"
        const bool selfClosing = s[gt - 1] == '/';
        if (name == "p") {
            if (closing) tags.push_back(Tag::paragraphClose);
            else if (!selfClosing) tags.push_back(Tag::paragraphOpen);
        } else if (name == "r") {
            if (closing) tags.push_back(Tag::runClose);
            else if (!selfClosing) tags.push_back(Tag::runOpen);
        } else if (!closing) {
            if (name == "tab") tags.push_back(Tag::tab);
            else if (name == "br" || name == "cr") tags.push_back(Tag::lineBreak);
        }
    }

    std::string_view xml_;
    TextNodeCursor nodes_;
    std::size_t pos_ = 0;
};

// Groups the elements into paragraphs by the tags around them.
class Structure {
public:
    // Applies one tag; true when it closed the last open paragraph (every unit
    // made so far is then complete).
    bool apply(Tag tag) {
        switch (tag) {
        case Tag::paragraphOpen: paragraphs_.push_back(nextParagraph_++); break;
        case Tag::paragraphClose:
            if (!paragraphs_.empty()) {
                paragraphs_.pop_back();
                return paragraphs_.empty();
            }
            break;
        case Tag::runOpen: ++runDepth_; break;
        case Tag::runClose:
            if (runDepth_ > 0) --runDepth_;
            break;
        case Tag::tab: standIn(U'\t'); break;
        case Tag::lineBreak: standIn(U'\n'); break;
        }
        return false;
    }

    void addNode(std::int64_t node) {
        Unit& u = paragraphs_.empty() ? newUnit() : unitOf(paragraphs_.back());
        u.items.push_back({node, 0});
        u.hasNode = true;
    }

    // Whether a paragraph is open: while none is, every unit made so far is complete.
    bool insideParagraph() const { return !paragraphs_.empty(); }

    // The units made so far; handed over when no paragraph is open, so no later
    // element or stand-in can join them.
    std::span<const Unit> units() const { return {units_.data(), used_}; }
    void clearUnits() {
        used_ = 0;
        unitByParagraph_.clear();
        firstParagraph_ = nextParagraph_;
    }

private:
    void standIn(char32_t c) {
        if (runDepth_ == 0 || paragraphs_.empty()) return;
        Unit& u = unitOf(paragraphs_.back());
        u.items.push_back({-1, c});
        u.standIns = true;
    }

    // The units' storage is kept from stretch to stretch.
    Unit& newUnit() {
        if (used_ == units_.size()) units_.emplace_back();
        Unit& u = units_[used_++];
        u.items.clear();
        u.hasNode = false;
        u.standIns = false;
        return u;
    }

    // Paragraphs are numbered 0, 1, 2 ... as they open, so a vector indexes those
    // opened since the units were last handed over.
    Unit& unitOf(std::int64_t paragraph) {
        const auto p = static_cast<std::size_t>(paragraph - firstParagraph_);
        if (p >= unitByParagraph_.size()) unitByParagraph_.resize(p + 1, noUnit);
        std::size_t& slot = unitByParagraph_[p];
        if (slot == noUnit) {
            slot = used_;
            return newUnit();
        }
        return units_[slot];
    }

    static constexpr std::size_t noUnit = static_cast<std::size_t>(-1);

    std::vector<std::int64_t> paragraphs_;
    std::int64_t nextParagraph_ = 0;
    std::int64_t firstParagraph_ = 0;
    int runDepth_ = 0;
    std::vector<Unit> units_;
    std::size_t used_ = 0;
    std::vector<std::size_t> unitByParagraph_;
};

}  // namespace

namespace {

// Whether a text is all ASCII, eight bytes at a time.
bool isAscii(std::string_view s) {
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        any |= word;
    }
    for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & highs) == 0;
}

// Where rewritten XML goes: a string, a byte buffer, a compressor, or nowhere.
class XmlSink {
public:
    XmlSink(std::string* text, std::vector<std::uint8_t>* bytes, DeflateStream* packer = nullptr)
        : text_(text), bytes_(bytes), packer_(packer) {}
    bool wanted() const { return text_ || bytes_ || packer_; }
    void reserve(std::size_t n) {
        if (text_) text_->reserve(n);
        if (bytes_) bytes_->reserve(bytes_->size() + n);
    }
    void append(std::string_view s) {
        if (text_) text_->append(s);
        if (bytes_) bytes_->insert(bytes_->end(), s.begin(), s.end());
        if (packer_) packer_->write(s);
    }
    void appendNode(std::string_view xml, const TextNodeSpan& node, std::string_view newText) {
        if (text_) appendRewrittenNode(*text_, xml, node, newText);
        if (bytes_ || packer_) {
            scratch_.clear();
            appendRewrittenNode(scratch_, xml, node, newText);
            if (bytes_) bytes_->insert(bytes_->end(), scratch_.begin(), scratch_.end());
            if (packer_) packer_->write(scratch_);
        }
    }

private:
    std::string* text_;
    std::vector<std::uint8_t>* bytes_;
    DeflateStream* packer_;
    std::string scratch_;
};

// One stretch of the part: the elements read since the last stretch was written.
class PartPass {
public:
    // With `cleanedInto` (an analysis, which changes nothing), the cleaned text is
    // appended there instead, and the pass's cleanedText is its text.
    PartPass(std::string_view xml, const ParvelleEngine::CleanOptions& options, XmlSink sink,
             std::string* cleanedInto = nullptr)
        : xml_(xml), options_(options), sink_(sink), cleanedInto_(cleanedInto) {}

    PartTextPass run() {
        if (sink_.wanted()) sink_.reserve(xml_.size() + xml_.size() / 16);
        PartScanner scanner(xml_);
        TextNodeSpan node;
        while (scanner.next(node, tags_)) {
            for (const Tag tag : tags_)
                if (structure_.apply(tag)) flush();
            if (!structure_.insideParagraph()) flush();
            structure_.addNode(static_cast<std::int64_t>(nodes_.size()));
            read(node);
        }
        flush();
        if (sink_.wanted()) sink_.append(xml_.substr(xmlDone_));
        pass_.length = scalarsBefore_;
        pass_.lineBreaks = line_ - 1;
        pass_.lastLineLength = scalarsBefore_ - lineStart_;
        return std::move(pass_);
    }

private:
    void read(const TextNodeSpan& node) {
        if (nodes_.empty()) {
            stretchText_ = pass_.text.size();
            starts_.assign(1, scalarsBefore_);
        }
        nodes_.push_back(node);
        const std::string_view raw = node.rawText(xml_);
        const std::size_t at = pass_.text.size();
        if (node.softHyphen) pass_.text += softHyphenText;
        else if (raw.find('&') != std::string_view::npos) pass_.text += xmlUnescape(raw);
        else pass_.text += raw;
        textEnd_.push_back(pass_.text.size());
        const std::string_view added = std::string_view(pass_.text).substr(at);
        // An ASCII text has a scalar for each byte, and is well-formed.
        const bool ascii = isAscii(added);
        const std::size_t scalars = ascii ? added.size() : Common::codePointCount(added);
        starts_.push_back(starts_.back() + static_cast<std::int64_t>(scalars));
        ascii_.push_back(ascii ? 1 : 0);
    }

    // The text of element k of the stretch, in pass_.text.
    std::size_t textBegin(std::size_t k) const { return k == 0 ? stretchText_ : textEnd_[k - 1]; }
    std::string_view text(std::size_t k) const {
        return std::string_view(pass_.text).substr(textBegin(k), textEnd_[k] - textBegin(k));
    }

    // The scalar offset of element k in the part's text (k up to the count of elements).
    std::int64_t scalarStart(std::size_t k) const { return starts_[k]; }

    // Cleans the units read so far and writes their elements out, in order.
    void flush() {
        const std::size_t n = nodes_.size();
        if (n == 0) {
            structure_.clearUnits();
            return;
        }
        state_.assign(n, NodeState::kept);
        written_.clear();
        const std::string_view stretch = std::string_view(pass_.text).substr(stretchText_);
        const std::int64_t scalars = starts_[n];
        beginPlacing(stretch);
        // One paragraph's findings come in order and go straight into the part's
        // list. Paragraphs nested in one another (a text box) interleave theirs:
        // each paragraph's are kept apart, then merged in order.
        std::size_t units = 0;
        for (const Unit& unit : structure_.units()) units += unit.hasNode ? 1 : 0;
        if (units > unitFindings_.size()) unitFindings_.resize(units);
        std::size_t u = 0;
        for (const Unit& unit : structure_.units())
            if (unit.hasNode) cleanUnit(unit, units == 1 ? nullptr : &unitFindings_[u++]);
        if (units > 1) mergeUnitFindings(units);
        endPlacing();

        // Kept elements follow one another in the text: each such row goes out in one piece.
        std::string& cleaned = cleanedInto_ ? *cleanedInto_ : pass_.cleanedText;
        std::size_t keptFrom = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (state_[k] == NodeState::kept) continue;
            cleaned.append(pass_.text, textBegin(keptFrom), textBegin(k) - textBegin(keptFrom));
            keptFrom = k + 1;
            if (state_[k] == NodeState::carried) continue;
            const std::string_view written = writtenText(k);
            cleaned += written;
            if (state_[k] != NodeState::rewritten || !sink_.wanted()) continue;
            ++pass_.changedNodes;
            // The XML up to a rewritten element goes out in one piece; the rest
            // waits, unchanged, for the next rewritten element or the end.
            sink_.append(xml_.substr(xmlDone_, nodes_[k].begin - xmlDone_));
            sink_.appendNode(xml_, nodes_[k], written);
            xmlDone_ = nodes_[k].end;
        }
        cleaned.append(pass_.text, textBegin(keptFrom), pass_.text.size() - textBegin(keptFrom));
        // The stretch's texts are copied while they are still in the cache.
        if (cleanedInto_) pass_.cleanedText.append(pass_.text, stretchText_, std::string::npos);

        scalarsBefore_ = scalars;
        if (nodes_.back().end >= estimateAfter) reserveAhead(nodes_.back().end);
        nodes_.clear();
        textEnd_.clear();
        starts_.clear();
        ascii_.clear();
        structure_.clearUnits();
    }

    // Sizes the texts and findings for the whole part from what the stretches read
    // so far held, again whenever one is nearly full: growing by doubling would
    // touch up to twice the memory, and a reserve far past what is written costs
    // memory too once the heap hands out reused pages.
    static constexpr std::size_t estimateAfter = 64 * 1024;
    void reserveAhead(std::size_t xmlRead) {
        const double scale = static_cast<double>(xml_.size()) / static_cast<double>(xmlRead);
        const auto fit = [&](auto& v) {
            if (reserved_ && v.capacity() - v.size() > v.size() / 32) return;
            const auto want = static_cast<std::size_t>(static_cast<double>(v.size()) * scale * 1.1) + 64;
            if (want <= v.capacity()) return;
            v.reserve(want);
            Common::adviseHugePages(v);
        };
        fit(pass_.text);
        fit(pass_.cleanedText);
        reserved_ = true;
    }

    // Lines and columns of the stretch's findings, as they come in order: lines
    // start after a line feed of the part's text, and columns count scalars from 1.
    void beginPlacing(std::string_view stretch) {
        placing_ = stretch;
        placedByte_ = 0;
        placedIndex_ = scalarsBefore_;
        lineFeeds_ = std::memchr(stretch.data(), '\n', stretch.size()) != nullptr;
    }
    void stepPlacing() {
        const auto b = static_cast<unsigned char>(placing_[placedByte_]);
        placedByte_ += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        ++placedIndex_;
        if (b == '\n') {
            ++line_;
            lineStart_ = placedIndex_;
        }
    }
    void place(std::int64_t index, std::int64_t& line, std::int64_t& col) {
        if (lineFeeds_)
            while (placedIndex_ < index && placedByte_ < placing_.size()) stepPlacing();
        line = line_;
        col = index - lineStart_ + 1;
    }
    void endPlacing() {
        if (lineFeeds_)
            while (placedByte_ < placing_.size()) stepPlacing();
    }
    // A finding at `index` of the part, placed and kept.
    void keep(std::int64_t index, char32_t cp, ParvelleEngine::Kind kind, ParvelleEngine::Flag flag,
              ParvelleEngine::Action action) {
        std::int64_t line = 1, col = 1;
        place(index, line, col);
        pass_.findings.appendFound(index, line, col, cp, kind, flag, action);
    }

    // The findings of several paragraphs of the stretch, each list in order,
    // merged into one order and kept.
    void mergeUnitFindings(std::size_t units) {
        using Cursor = std::pair<ParvelleEngine::FindingList::const_iterator, ParvelleEngine::FindingList::const_iterator>;
        std::vector<Cursor> cursors;
        for (std::size_t u = 0; u < units; ++u)
            if (!unitFindings_[u].empty()) cursors.emplace_back(unitFindings_[u].begin(), unitFindings_[u].end());
        const auto later = [&](std::size_t a, std::size_t b) {
            return cursors[a].first.record().index > cursors[b].first.record().index;
        };
        std::vector<std::size_t> heap;
        for (std::size_t c = 0; c < cursors.size(); ++c) heap.push_back(c);
        std::make_heap(heap.begin(), heap.end(), later);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            auto& [it, end] = cursors[heap.back()];
            const ParvelleEngine::FindingRecord& r = it.record();
            keep(r.index, r.cp, r.kind, r.flag, r.action);
            if (++it == end) heap.pop_back();
            else std::push_heap(heap.begin(), heap.end(), later);
        }
        for (std::size_t u = 0; u < units; ++u) unitFindings_[u].clear();
    }

    // Where a paragraph's findings go, as the engine finds them: their index in
    // the paragraph's joined text made the part's (a stand-in is never a finding),
    // then into the part's list or, when given, the paragraph's own.
    class UnitSink final : public ParvelleEngine::FindingSink {
    public:
        UnitSink(PartPass& pass, const Unit& unit, bool inPlace, ParvelleEngine::FindingList* own)
            : pass_(pass), unit_(unit), inPlace_(inPlace), own_(own),
              start_(inPlace ? pass.scalarStart(static_cast<std::size_t>(unit.items.front().node)) : 0) {}
        void found(std::int64_t index, std::int64_t, std::int64_t, char32_t cp, ParvelleEngine::Kind kind,
                   ParvelleEngine::Flag flag, ParvelleEngine::Action action) override {
            std::int64_t at = start_ + index;
            if (!inPlace_) {
                const auto& starts = pass_.itemStart_;
                const auto it = std::upper_bound(starts.begin(), starts.end(), index);
                const std::size_t i = static_cast<std::size_t>(it - starts.begin()) - 1;
                const Item& item = unit_.items[i];
                if (item.node < 0) return;
                at = pass_.scalarStart(static_cast<std::size_t>(item.node)) + (index - starts[i]);
            }
            if (own_) own_->appendFound(at, 1, at + 1, cp, kind, flag, action);
            else pass_.keep(at, cp, kind, flag, action);
        }

    private:
        PartPass& pass_;
        const Unit& unit_;
        bool inPlace_;
        ParvelleEngine::FindingList* own_;
        std::int64_t start_;
    };

    void cleanUnit(const Unit& unit, ParvelleEngine::FindingList* own) {
        const auto first = static_cast<std::size_t>(unit.items.front().node);
        // A paragraph of elements that follow one another, with no stand-in, is a
        // piece of the part's text already.
        const bool inPlace = !unit.standIns && consecutive(unit);
        std::string_view joined;
        if (inPlace) {
            const auto last = static_cast<std::size_t>(unit.items.back().node);
            joined = std::string_view(pass_.text).substr(textBegin(first), textEnd_[last] - textBegin(first));
        } else {
            joined_.clear();
            itemStart_.clear();
            std::int64_t scalars = 0;
            itemByte_.clear();
            for (const Item& item : unit.items) {
                itemStart_.push_back(scalars);
                itemByte_.push_back(joined_.size());
                if (item.node >= 0) {
                    const auto k = static_cast<std::size_t>(item.node);
                    joined_ += text(k);
                    scalars += scalarStart(k + 1) - scalarStart(k);
                } else {
                    Common::appendUtf8(joined_, item.standIn);
                    ++scalars;
                }
            }
            joined = joined_;
        }
        ParvelleEngine::CleanResult& r = result_;
        // A long paragraph may hold a finding in every byte: room for that much is
        // taken up front (it costs nothing until written), so that the list is not
        // copied as it grows while the paragraph's clean holds its most memory.
        if (joined.size() >= Common::largeBufferBytes) (own ? *own : pass_.findings).reserve(joined.size());
        UnitSink sink(*this, unit, inPlace, own);
        ParvelleEngine::cleanInto(joined, options_, r, scratch_, &sink);
        if (r.text == joined) return;
        // Without the XML, only the joined cleaned text is wanted: a paragraph in
        // place gives it whole, so it need not be spread over its elements.
        if (!sink_.wanted() && inPlace) {
            write(first, r.text, NodeState::carriesParagraph);
            for (std::size_t i = 1; i < unit.items.size(); ++i) state_[static_cast<std::size_t>(unit.items[i].node)] = NodeState::carried;
            return;
        }
        // Ill-formed text is spread as the code points it decodes to (each bad
        // sequence a U+FFFD), so its elements are written back repaired. The
        // paragraph is well-formed when its elements are (stand-ins are ASCII),
        // and an ASCII element is.
        bool wellFormed = true;
        for (const Item& item : unit.items) {
            const auto k = static_cast<std::size_t>(item.node);
            if (item.node >= 0 && !ascii_[k] && !detail::isValidUtf8(text(k))) {
                wellFormed = false;
                break;
            }
        }
        if (!wellFormed) {
            spreadDecoded(unit, r.text);
            return;
        }
        // Well-formed, the paragraph is handled as UTF-8 (the engine writes
        // well-formed text): the unchanged stretches at either end are found on
        // the bytes, and they often settle where the cleaned text goes.
        const std::size_t m = unit.items.size();
        itemByte_.resize(m + 1);
        if (inPlace) {
            const std::size_t base = textBegin(first);
            for (std::size_t i = 0; i < m; ++i) itemByte_[i] = textBegin(static_cast<std::size_t>(unit.items[i].node)) - base;
        }
        itemByte_[m] = joined.size();
        const auto [prefix, suffix] = detail::commonEnds(joined, r.text);
        if (!sink_.wanted() && !inPlace && consecutive(unit) && writeAroundStandIns(unit, joined, r.text, prefix, suffix)) return;
        if (writeWithinOneElement(unit, joined, r.text, prefix, suffix)) return;
        isVirtual_.resize(m);
        for (std::size_t i = 0; i < m; ++i) isVirtual_[i] = unit.items[i].node < 0 ? 1 : 0;
        detail::distributeUtf8(joined, itemByte_, isVirtual_, r.text, prefix, suffix, shares_);
        // Each element's shares, in order; an element given none is emptied.
        const auto bySegment = [](const detail::Share& a, const detail::Share& b) { return a.segment < b.segment; };
        if (!std::is_sorted(shares_.begin(), shares_.end(), bySegment)) std::stable_sort(shares_.begin(), shares_.end(), bySegment);
        const std::string_view cleaned = r.text;
        std::size_t q = 0;
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t from = q;
            while (q < shares_.size() && shares_[q].segment == i) ++q;
            if (unit.items[i].node < 0) continue;
            const auto k = static_cast<std::size_t>(unit.items[i].node);
            if (q == from + 1 && bytesEqual(cleaned.substr(shares_[from].begin, shares_[from].end - shares_[from].begin), text(k))) continue;
            const std::size_t at = written_.size();
            for (std::size_t x = from; x < q; ++x) written_.append(cleaned, shares_[x].begin, shares_[x].end - shares_[x].begin);
            if (bytesEqual(std::string_view(written_).substr(at), text(k))) written_.resize(at);
            else placeWritten(k, at, NodeState::rewritten);
        }
    }

    // The alignment over the paragraph's code points, for text that is not well-formed UTF-8.
    void spreadDecoded(const Unit& unit, std::string_view cleaned) {
        // The paragraph's elements and its cleaned text as code points, in buffers
        // kept from paragraph to paragraph.
        const std::size_t m = unit.items.size();
        while (segments_.size() > m) {
            spareSegments_.push_back(std::move(segments_.back().text));
            segments_.pop_back();
        }
        while (segments_.size() < m) {
            auto& added = segments_.emplace_back();
            if (!spareSegments_.empty()) {
                added.text = std::move(spareSegments_.back());
                spareSegments_.pop_back();
            }
        }
        for (std::size_t i = 0; i < m; ++i) {
            const Item& item = unit.items[i];
            detail::Segment& segment = segments_[i];
            segment.text.clear();
            segment.isVirtual = item.node < 0;
            if (item.node >= 0) Common::appendCodePoints(segment.text, text(static_cast<std::size_t>(item.node)));
            else segment.text.push_back(item.standIn);
        }
        cleaned32_.clear();
        Common::appendCodePoints(cleaned32_, cleaned);
        const auto spread = detail::distribute(segments_, cleaned32_);
        for (std::size_t i = 0; i < m; ++i) {
            if (unit.items[i].node < 0) continue;
            const auto k = static_cast<std::size_t>(unit.items[i].node);
            // Encoded straight into the written texts, and taken back when unchanged.
            const std::size_t at = written_.size();
            Common::appendUtf8(written_, spread[i]);
            const std::string_view newText = std::string_view(written_).substr(at);
            if (bytesEqual(newText, text(k))) written_.resize(at);
            else placeWritten(k, at, NodeState::rewritten);
        }
    }

    // When everything the clean changed lies inside one element, after at least
    // one unchanged character of it, the alignment gives that element all of the
    // change and leaves the others as they were: only that element is written.
    // False (and nothing written) otherwise. Offsets are bytes of well-formed UTF-8.
    bool writeWithinOneElement(const Unit& unit, std::string_view t, std::string_view c, std::size_t prefix, std::size_t suffix) {
        if (prefix == 0) return false;
        const std::size_t changeEnd = t.size() - suffix;
        // The item holding the last unchanged character before the change.
        std::size_t i = 0;
        while (itemByte_[i + 1] <= prefix - 1) ++i;
        const std::size_t begin = itemByte_[i], end = itemByte_[i + 1];
        if (unit.items[i].node < 0 || changeEnd > end) return false;
        const auto k = static_cast<std::size_t>(unit.items[i].node);
        const std::size_t at = written_.size();
        written_.append(t, begin, prefix - begin);
        written_.append(c, prefix, c.size() - suffix - prefix);
        written_.append(t, changeEnd, end - changeEnd);
        if (bytesEqual(std::string_view(written_).substr(at), text(k))) written_.resize(at);
        else placeWritten(k, at, NodeState::rewritten);
        return true;
    }

    // Whether the elements of the unit follow one another, stand-ins aside.
    static bool consecutive(const Unit& unit) {
        std::int64_t last = -1;
        for (const Item& item : unit.items) {
            if (item.node < 0) continue;
            if (last >= 0 && item.node != last + 1) return false;
            last = item.node;
        }
        return true;
    }

    // Without the XML, a paragraph of elements that follow one another needs only
    // its cleaned text without the stand-ins, as the first element's text. The
    // alignment keeps each stand-in in the stretch at either end that the clean
    // left as it was, and drops each stand-in of the changed middle whose
    // character the cleaned middle lacks (nothing there can match it). When that
    // settles every stand-in, the elements' new texts, joined in order, are the
    // cleaned text less the kept stand-ins: the only characters the alignment
    // keeps in the middle are then the elements' own, so nothing it adds there
    // goes to an element before one that already has later text. False (and
    // nothing written) otherwise. A stand-in is one byte; offsets are bytes of
    // well-formed UTF-8.
    bool writeAroundStandIns(const Unit& unit, std::string_view t, std::string_view c, std::size_t prefix, std::size_t suffix) {
        const std::string_view cleanedMiddle = c.substr(prefix, c.size() - suffix - prefix);
        for (std::size_t i = 0; i < unit.items.size(); ++i) {
            if (unit.items[i].node >= 0) continue;
            const std::size_t at = itemByte_[i];
            if (at >= prefix && at < t.size() - suffix && cleanedMiddle.find(t[at]) != std::string_view::npos) return false;
        }
        // The cleaned text, less the stand-ins: those in the prefix sit where they
        // were, those in the suffix as far from the end as they were.
        const std::size_t from = written_.size();
        std::size_t done = 0;
        for (std::size_t i = 0; i < unit.items.size(); ++i) {
            if (unit.items[i].node >= 0) continue;
            const std::size_t at = itemByte_[i];
            if (at >= prefix && at < t.size() - suffix) continue;  // dropped
            const std::size_t inCleaned = at < prefix ? at : c.size() - (t.size() - at);
            written_.append(c, done, inCleaned - done);
            done = inCleaned + 1;
        }
        written_.append(c, done);
        bool firstNode = true;
        for (const Item& item : unit.items) {
            if (item.node < 0) continue;
            const auto k = static_cast<std::size_t>(item.node);
            if (firstNode) placeWritten(k, from, NodeState::carriesParagraph);
            else state_[k] = NodeState::carried;
            firstNode = false;
        }
        return true;
    }

    enum class NodeState : std::uint8_t { kept, rewritten, carriesParagraph, carried };

    // The new texts of the stretch's elements, kept end to end in one buffer.
    void write(std::size_t k, std::string_view newText, NodeState state) {
        const std::size_t at = written_.size();
        written_ += newText;
        placeWritten(k, at, state);
    }
    // Element k's new text is what written_ holds from `at` to its end.
    void placeWritten(std::size_t k, std::size_t at, NodeState state) {
        if (writtenAt_.size() < nodes_.size()) writtenAt_.resize(nodes_.size());
        writtenAt_[k] = {at, written_.size() - at};
        state_[k] = state;
    }
    std::string_view writtenText(std::size_t k) const {
        return std::string_view(written_).substr(writtenAt_[k].first, writtenAt_[k].second);
    }

    std::string_view xml_;
    const ParvelleEngine::CleanOptions& options_;
    XmlSink sink_;
    std::string* cleanedInto_;
    PartTextPass pass_;
    Structure structure_;
    std::vector<Tag> tags_;
    // The stretch being read: its elements, where their texts end in pass_.text
    // (the first begins at stretchText_), and their scalar offsets as far as counted.
    std::vector<TextNodeSpan> nodes_;
    std::vector<std::size_t> textEnd_;
    std::size_t stretchText_ = 0;
    std::vector<std::int64_t> starts_;
    std::vector<char> ascii_;  // whether element k's text is all ASCII
    std::int64_t scalarsBefore_ = 0;
    // The line the text has reached, and the scalar offset where it starts.
    std::int64_t line_ = 1;
    std::int64_t lineStart_ = 0;
    // What became of each element of the stretch, and the new texts.
    std::vector<NodeState> state_;
    std::string written_;
    std::vector<std::pair<std::size_t, std::size_t>> writtenAt_;
    std::size_t xmlDone_ = 0;  // the XML before this offset is written
    bool reserved_ = false;
    std::string joined_;
    std::vector<std::int64_t> itemStart_;
    // The alignment's input, kept from paragraph to paragraph (with the texts of
    // segments a shorter paragraph did not need, for their capacity).
    std::vector<detail::Segment> segments_;
    std::vector<std::u32string> spareSegments_;
    std::u32string cleaned32_;
    // Where each item of the paragraph starts in its joined text, in bytes (the
    // last entry is the length), and the spread's input and output.
    std::vector<std::size_t> itemByte_;
    std::vector<char> isVirtual_;
    std::vector<detail::Share> shares_;
    // The engine's buffers, kept from paragraph to paragraph.
    ParvelleEngine::CleanResult result_;
    ParvelleEngine::CleanScratch scratch_;
    // The findings of each paragraph of a stretch of several, and where their
    // lines and columns are counted to.
    std::vector<ParvelleEngine::FindingList> unitFindings_;
    std::string_view placing_;
    std::size_t placedByte_ = 0;
    std::int64_t placedIndex_ = 0;
    bool lineFeeds_ = false;
};

}  // namespace

PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, bool rewriteXml) {
    PartTextPass pass;
    std::string out;
    pass = PartPass(xml, options, XmlSink(rewriteXml ? &out : nullptr, nullptr)).run();
    pass.xml = std::move(out);
    return pass;
}

PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options,
                               std::vector<std::uint8_t>& xmlOut) {
    return PartPass(xml, options, XmlSink(nullptr, &xmlOut)).run();
}

PartTextPass cleanDocxPartTextInto(std::string_view xml, const ParvelleEngine::CleanOptions& options, std::string& cleanedOut) {
    return PartPass(xml, options, XmlSink(nullptr, nullptr), &cleanedOut).run();
}

PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, DeflateStream& xmlOut) {
    return PartPass(xml, options, XmlSink(nullptr, nullptr, &xmlOut)).run();
}

}  // namespace ParvelleDocuments
