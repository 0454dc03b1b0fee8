#pragma once
// The text pass of a Word part as first written: every element of the part read
// up front, every paragraph grouped, then cleaned. Kept here as the reference
// that the module's paragraph-at-a-time pass must match exactly.

#include <algorithm>

#include "Alignment.h"
#include "DocxInternal.h"
#include "common/Unicode.h"
#include "documents/Documents.h"
#include "documents/XmlText.h"
#include "engine/Clean.h"

namespace ParvelleDocuments::Reference {

// Sets each finding's line and column from its index in `text` (findings sorted by index).
inline void placeFindings(std::string_view text, std::vector<ParvelleEngine::Finding>& findings) {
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

struct Item {
    std::int64_t node = -1;   // index of the text element, or -1 for a stand-in
    char32_t standIn = 0;     // '\t' or '\n'
};

struct Unit {
    std::vector<Item> items;
    bool hasNode = false;
};

inline bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// Groups the elements into paragraphs by the tags around them.
class StructureScan {
public:
    explicit StructureScan(std::string_view xml) : xml_(xml) {}

    // Reads the tags in [from, to), then places element `node` in its paragraph.
    void advance(std::size_t from, std::size_t to) {
        std::size_t p = xml_.find('<', from);
        while (p != std::string_view::npos && p < to) {
            std::size_t gt = xml_.find('>', p);
            if (gt == std::string_view::npos || gt >= to) gt = to;  // a tag cut short ends the region
            tag(p, gt);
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

    std::vector<Unit> take() { return std::move(units_); }

private:
    void tag(std::size_t lt, std::size_t gt) {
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
                if (!paragraphs_.empty()) paragraphs_.pop_back();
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
    }

    void standIn(char32_t c) { unitOf(paragraphs_.back()).items.push_back({-1, c}); }

    // Paragraphs are numbered 0, 1, 2 ... as they open, so a vector indexes them.
    Unit& unitOf(std::int64_t paragraph) {
        const auto p = static_cast<std::size_t>(paragraph);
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
    int runDepth_ = 0;
    std::vector<Unit> units_;
    std::vector<std::size_t> unitByParagraph_;
};


inline PartTextPass wholePartTextPass(std::string_view xml, const ParvelleEngine::CleanOptions& options, bool rewriteXml) {
    PartTextPass pass;
    const std::vector<TextNodeSpan> nodes = findTextNodes(xml);
    // Each element's text: a view into the XML, or its decoded copy when it holds references.
    std::vector<std::string_view> texts(nodes.size());
    std::vector<std::string> decodedStore;
    std::vector<std::int64_t> start(nodes.size() + 1, 0);
    StructureScan scan(xml);
    std::size_t last = 0, textBytes = 0;
    std::size_t decodedCount = 0;
    for (const auto& node : nodes)
        if (!node.softHyphen && node.rawText(xml).find('&') != std::string_view::npos) ++decodedCount;
    decodedStore.reserve(decodedCount);  // never reallocated: the views below stay valid
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        scan.advance(last, nodes[k].begin);
        scan.addNode(static_cast<std::int64_t>(k));
        last = nodes[k].end;
        const std::string_view raw = nodes[k].rawText(xml);
        if (nodes[k].softHyphen) {
            texts[k] = softHyphenText;
        } else if (raw.find('&') != std::string_view::npos) {
            decodedStore.push_back(xmlUnescape(raw));
            texts[k] = decodedStore.back();
        } else {
            texts[k] = raw;
        }
        start[k + 1] = start[k] + static_cast<std::int64_t>(Common::codePointCount(texts[k]));
        textBytes += texts[k].size();
    }
    pass.text.reserve(textBytes);
    for (const auto& t : texts) pass.text += t;
    // The new text of the elements the clean changed, by element index.
    std::vector<std::string> written(nodes.size());
    std::vector<bool> isWritten(nodes.size(), false);

    std::string joined;
    std::vector<std::int64_t> itemStart;
    std::vector<ParvelleEngine::Finding> found;
    for (const Unit& unit : scan.take()) {
        if (!unit.hasNode) continue;
        joined.clear();
        itemStart.clear();
        std::int64_t scalars = 0;
        for (const Item& item : unit.items) {
            itemStart.push_back(scalars);
            if (item.node >= 0) {
                const auto k = static_cast<std::size_t>(item.node);
                joined += texts[k];
                scalars += start[k + 1] - start[k];
            } else {
                Common::appendUtf8(joined, item.standIn);
                ++scalars;
            }
        }
        ParvelleEngine::CleanResult r = ParvelleEngine::clean(joined, options);
        for (ParvelleEngine::Finding f : r.findings) {
            const auto it = std::upper_bound(itemStart.begin(), itemStart.end(), f.index);
            const std::size_t i = static_cast<std::size_t>(it - itemStart.begin()) - 1;
            const Item& item = unit.items[i];
            if (item.node < 0) continue;  // a stand-in is a tab or line feed: never a finding
            f.index = start[static_cast<std::size_t>(item.node)] + (f.index - itemStart[i]);
            found.push_back(std::move(f));
        }
        if (r.text == joined) continue;
        std::vector<detail::Segment> segments;
        segments.reserve(unit.items.size());
        for (const Item& item : unit.items) {
            if (item.node >= 0) segments.push_back({Common::toCodePoints(texts[static_cast<std::size_t>(item.node)]), false});
            else segments.push_back({std::u32string(1, item.standIn), true});
        }
        const auto spread = detail::distribute(segments, Common::toCodePoints(r.text));
        for (std::size_t i = 0; i < unit.items.size(); ++i) {
            if (unit.items[i].node < 0) continue;
            const auto k = static_cast<std::size_t>(unit.items[i].node);
            std::string text = Common::fromCodePoints(spread[i]);
            if (!bytesEqual(text, texts[k])) {
                written[k] = std::move(text);
                isWritten[k] = true;
            }
        }
    }
    // Paragraphs come in document order unless one is nested in another (a text
    // box): the findings are then already in order and need no sort.
    const auto byIndex = [](const ParvelleEngine::Finding& a, const ParvelleEngine::Finding& b) { return a.index < b.index; };
    if (!std::is_sorted(found.begin(), found.end(), byIndex)) std::stable_sort(found.begin(), found.end(), byIndex);
    placeFindings(pass.text, found);
    pass.findings = ParvelleEngine::FindingList(found);

    if (rewriteXml) pass.xml.reserve(xml.size() + xml.size() / 16);
    pass.cleanedText.reserve(textBytes);
    last = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const bool changed = isWritten[k];
        if (!changed) {
            pass.cleanedText += texts[k];
        } else {
            pass.cleanedText += written[k];
            ++pass.changedNodes;
        }
        if (!rewriteXml) continue;
        pass.xml.append(xml.substr(last, nodes[k].begin - last));
        if (changed) appendRewrittenNode(pass.xml, xml, nodes[k], written[k]);
        else pass.xml.append(xml.substr(nodes[k].begin, nodes[k].end - nodes[k].begin));
        last = nodes[k].end;
    }
    if (rewriteXml) pass.xml.append(xml.substr(last));
    return pass;
}


}  // namespace ParvelleDocuments::Reference
