// The text of one Word XML part, cleaned paragraph by paragraph.
//
// The "w:t" elements of a paragraph are read as one text, with a tab for every
// <w:tab/> and a line feed for every <w:br/> and <w:cr/> of its runs, and that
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
#include <deque>

#include "Alignment.h"
#include "LargeBuffer.h"
#include "DocxInternal.h"
#include "common/Unicode.h"
#include "documents/Documents.h"
#include "documents/XmlText.h"
#include "engine/Clean.h"

namespace ParvelleDocuments {

namespace {

struct Item {
    std::int64_t node = -1;   // index of the "w:t" element, or -1 for a stand-in
    char32_t standIn = 0;     // '\t' or '\n'
};

struct Unit {
    std::vector<Item> items;
    bool hasNode = false;
};

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// Groups the elements into paragraphs by the tags around them.
class StructureScan {
public:
    explicit StructureScan(std::string_view xml) : xml_(xml) {}

    // Reads the tags in [from, to). `closed()` is called whenever the last open
    // paragraph closes: every unit made so far is then complete.
    template <class Closed>
    void advance(std::size_t from, std::size_t to, Closed&& closed) {
        std::size_t p = xml_.find('<', from);
        while (p != std::string_view::npos && p < to) {
            std::size_t gt = xml_.find('>', p);
            if (gt == std::string_view::npos || gt >= to) gt = to;  // a tag cut short ends the region
            if (tag(p, gt)) closed();
            p = xml_.find('<', gt);
        }
    }

    void addNode(std::int64_t node) {
        if (paragraphs_.empty()) {
            Unit u;
            u.items.push_back({node, 0});
            u.hasNode = true;
            units_.push_back(std::move(u));
            return;
        }
        Unit& u = unitOf(paragraphs_.back());
        u.items.push_back({node, 0});
        u.hasNode = true;
    }

    // Whether a paragraph is open: while none is, every unit made so far is complete.
    bool insideParagraph() const { return !paragraphs_.empty(); }

    // Hands over the units made so far; used when no paragraph is open, so no
    // later element or stand-in can join them.
    std::vector<Unit>& units() { return units_; }
    void clearUnits() {
        units_.clear();
        unitByParagraph_.clear();
        firstParagraph_ = nextParagraph_;
    }

private:
    // Reads one tag; true when it closed the last open paragraph.
    bool tag(std::size_t lt, std::size_t gt) {
        std::size_t q = lt + 1;
        bool closing = false;
        if (q < gt && xml_[q] == '/') {
            closing = true;
            ++q;
        }
        std::size_t e = q;
        while (e < gt && !isNameEnd(xml_[e])) ++e;
        const std::string_view name = xml_.substr(q, e - q);
        const bool selfClosing = gt > lt && gt < xml_.size() && xml_[gt - 1] == '/';
        if (name == "w:p") {
            if (closing) {
                if (!paragraphs_.empty()) {
                    paragraphs_.pop_back();
                    return paragraphs_.empty();
                }
            } else if (!selfClosing) {
                paragraphs_.push_back(nextParagraph_++);
            }
        } else if (name == "w:r") {
            if (closing) {
                if (runDepth_ > 0) --runDepth_;
            } else if (!selfClosing) {
                ++runDepth_;
            }
        } else if (!closing && runDepth_ > 0 && !paragraphs_.empty()) {
            if (name == "w:tab") standIn(U'\t');
            else if (name == "w:br" || name == "w:cr") standIn(U'\n');
        }
        return false;
    }

    void standIn(char32_t c) { unitOf(paragraphs_.back()).items.push_back({-1, c}); }

    // Paragraphs are numbered 0, 1, 2 ... as they open, so a vector indexes those
    // opened since the units were last handed over.
    Unit& unitOf(std::int64_t paragraph) {
        const auto p = static_cast<std::size_t>(paragraph - firstParagraph_);
        if (p >= unitByParagraph_.size()) unitByParagraph_.resize(p + 1, noUnit);
        std::size_t& slot = unitByParagraph_[p];
        if (slot == noUnit) {
            slot = units_.size();
            units_.emplace_back();
        }
        return units_[slot];
    }

    static constexpr std::size_t noUnit = static_cast<std::size_t>(-1);

    std::string_view xml_;
    std::vector<std::int64_t> paragraphs_;
    std::int64_t nextParagraph_ = 0;
    std::int64_t firstParagraph_ = 0;
    int runDepth_ = 0;
    std::vector<Unit> units_;
    std::vector<std::size_t> unitByParagraph_;
};

}  // namespace

// Sets each finding's line and column from its index in `text` (findings sorted by index).
void placeFindings(std::string_view text, std::vector<ParvelleEngine::Finding>& findings) {
    std::int64_t index = 0, line = 1, col = 1;
    std::size_t at = 0;
    for (auto& f : findings) {
        while (index < f.index && at < text.size()) {
            const auto b = static_cast<unsigned char>(text[at]);
            std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (b == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
            at += len;
            ++index;
        }
        f.line = line;
        f.col = col;
    }
}

namespace {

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
    PartPass(std::string_view xml, const ParvelleEngine::CleanOptions& options, XmlSink sink)
        : xml_(xml), options_(options), sink_(sink), scan_(xml) {}

    PartTextPass run() {
        TextNodeSpan node;
        if (sink_.wanted()) sink_.reserve(xml_.size() + xml_.size() / 16);
        // The texts are about as long as the elements' character data (references
        // only shorten it): sized once, a long text is never copied as it grows,
        // and no outgrown buffers are left behind in the heap.
        std::size_t rawBytes = 0;
        for (TextNodeCursor count(xml_); count.next(node);) rawBytes += node.textEnd - node.openEnd;
        pass_.text.reserve(rawBytes);
        pass_.cleanedText.reserve(rawBytes + rawBytes / 64);
        detail::adviseLargeBuffer(pass_.text.data(), pass_.text.capacity());
        detail::adviseLargeBuffer(pass_.cleanedText.data(), pass_.cleanedText.capacity());
        TextNodeCursor cursor(xml_);
        std::size_t last = 0;
        while (cursor.next(node)) {
            scan_.advance(last, node.begin, [this] { flush(); });
            if (!scan_.insideParagraph()) flush();
            scan_.addNode(static_cast<std::int64_t>(nodes_.size()));
            read(node);
            last = node.end;
        }
        flush();
        if (sink_.wanted()) sink_.append(xml_.substr(xmlDone_));
        placeFindings(pass_.text, pass_.findings);
        return std::move(pass_);
    }

private:
    void read(const TextNodeSpan& node) {
        nodes_.push_back(node);
        const std::string_view raw = node.rawText(xml_);
        std::string_view text = raw;
        if (raw.find('&') != std::string_view::npos) {
            decoded_.push_back(xmlUnescape(raw));  // a deque: earlier views stay valid
            text = decoded_.back();
        }
        texts_.push_back(text);
        if (start_.empty()) start_.push_back(scalarsBefore_);
        start_.push_back(start_.back() + static_cast<std::int64_t>(Common::codePointCount(text)));
        pass_.text += text;
    }

    // Cleans the units read so far and writes their elements out, in order.
    void flush() {
        if (nodes_.empty()) {
            scan_.clearUnits();
            return;
        }
        const std::size_t n = nodes_.size();
        written_.assign(n, std::string());
        state_.assign(n, NodeState::kept);
        const std::size_t firstFinding = pass_.findings.size();
        for (const Unit& unit : scan_.units())
            if (unit.hasNode) cleanUnit(unit);
        // Paragraphs come in document order unless one is nested in another (a text
        // box): the findings are then already in order and need no sort.
        const auto byIndex = [](const ParvelleEngine::Finding& a, const ParvelleEngine::Finding& b) { return a.index < b.index; };
        const auto from = pass_.findings.begin() + static_cast<std::ptrdiff_t>(firstFinding);
        if (!std::is_sorted(from, pass_.findings.end(), byIndex)) std::stable_sort(from, pass_.findings.end(), byIndex);

        for (std::size_t k = 0; k < n; ++k) {
            switch (state_[k]) {
            case NodeState::kept: pass_.cleanedText += texts_[k]; break;
            case NodeState::rewritten:
                pass_.cleanedText += written_[k];
                if (sink_.wanted()) ++pass_.changedNodes;
                break;
            case NodeState::carriesParagraph: pass_.cleanedText += written_[k]; break;
            case NodeState::carried: break;
            }
            // The XML up to a rewritten element goes out in one piece; the rest
            // waits, unchanged, for the next rewritten element or the end.
            if (!sink_.wanted() || state_[k] != NodeState::rewritten) continue;
            sink_.append(xml_.substr(xmlDone_, nodes_[k].begin - xmlDone_));
            sink_.appendNode(xml_, nodes_[k], written_[k]);
            xmlDone_ = nodes_[k].end;
        }
        scalarsBefore_ = start_.back();
        nodes_.clear();
        texts_.clear();
        decoded_.clear();
        start_.clear();
        scan_.clearUnits();
    }

    void cleanUnit(const Unit& unit) {
        joined_.clear();
        itemStart_.clear();
        std::int64_t scalars = 0;
        bool standIns = false;
        for (const Item& item : unit.items) {
            itemStart_.push_back(scalars);
            if (item.node >= 0) {
                const auto k = static_cast<std::size_t>(item.node);
                joined_ += texts_[k];
                scalars += start_[k + 1] - start_[k];
            } else {
                Common::appendUtf8(joined_, item.standIn);
                ++scalars;
                standIns = true;
            }
        }
        ParvelleEngine::CleanResult r = ParvelleEngine::clean(joined_, options_);
        for (auto& f : r.findings) {
            const auto it = std::upper_bound(itemStart_.begin(), itemStart_.end(), f.index);
            const std::size_t i = static_cast<std::size_t>(it - itemStart_.begin()) - 1;
            const Item& item = unit.items[i];
            if (item.node < 0) continue;  // a stand-in is a tab or line feed: never a finding
            f.index = start_[static_cast<std::size_t>(item.node)] + (f.index - itemStart_[i]);
            pass_.findings.push_back(std::move(f));
        }
        if (r.text == joined_) return;
        // Without the XML, only the joined cleaned text is wanted: a paragraph with
        // no stand-ins whose elements follow one another gives it whole, so it need
        // not be spread over its elements.
        if (!sink_.wanted() && !standIns && consecutive(unit)) {
            const auto first = static_cast<std::size_t>(unit.items.front().node);
            written_[first] = std::move(r.text);
            state_[first] = NodeState::carriesParagraph;
            for (std::size_t i = 1; i < unit.items.size(); ++i) state_[static_cast<std::size_t>(unit.items[i].node)] = NodeState::carried;
            return;
        }
        std::vector<detail::Segment> segments;
        segments.reserve(unit.items.size());
        for (const Item& item : unit.items) {
            if (item.node >= 0) segments.push_back({Common::toCodePoints(texts_[static_cast<std::size_t>(item.node)]), false});
            else segments.push_back({std::u32string(1, item.standIn), true});
        }
        const auto spread = detail::distribute(segments, Common::toCodePoints(r.text));
        for (std::size_t i = 0; i < unit.items.size(); ++i) {
            if (unit.items[i].node < 0) continue;
            const auto k = static_cast<std::size_t>(unit.items[i].node);
            std::string text = Common::fromCodePoints(spread[i]);
            if (!bytesEqual(text, texts_[k])) {
                written_[k] = std::move(text);
                state_[k] = NodeState::rewritten;
            }
        }
    }

    static bool consecutive(const Unit& unit) {
        for (std::size_t i = 1; i < unit.items.size(); ++i)
            if (unit.items[i].node != unit.items[i - 1].node + 1) return false;
        return true;
    }

    enum class NodeState : std::uint8_t { kept, rewritten, carriesParagraph, carried };

    std::string_view xml_;
    const ParvelleEngine::CleanOptions& options_;
    XmlSink sink_;
    StructureScan scan_;
    PartTextPass pass_;
    // The stretch being read: its elements, their texts and the scalar offset of each in the part's text.
    std::vector<TextNodeSpan> nodes_;
    std::vector<std::string_view> texts_;
    std::deque<std::string> decoded_;
    std::vector<std::int64_t> start_;
    std::int64_t scalarsBefore_ = 0;
    // The new text of each element of the stretch, by index, and what became of it.
    std::vector<std::string> written_;
    std::vector<NodeState> state_;
    std::size_t xmlDone_ = 0;  // the XML before this offset is written
    std::string joined_;
    std::vector<std::int64_t> itemStart_;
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

PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, DeflateStream& xmlOut) {
    return PartPass(xml, options, XmlSink(nullptr, nullptr, &xmlOut)).run();
}

}  // namespace ParvelleDocuments
