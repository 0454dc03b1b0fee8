#include "engine/Normalization.h"

#include <algorithm>
#include <utility>
#include <vector>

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

std::u32string decompose(std::u32string_view cps, bool compatibility) {
    std::u32string out;
    out.reserve(cps.size());
    const char32_t first =
        compatibility ? firstCompatibilityDecomposition : firstCanonicalDecomposition;
    for (char32_t cp : cps) {
        if (!Common::isScalar(cp)) {
            continue;
        }
        if (cp < first) {
            out.push_back(cp);
            continue;
        }
        if (cp >= hangulSBase && cp < hangulSBase + hangulSCount) {
            const char32_t s = cp - hangulSBase;
            out.push_back(hangulLBase + s / hangulNCount);
            out.push_back(hangulVBase + (s % hangulNCount) / hangulTCount);
            if (s % hangulTCount != 0) {
                out.push_back(hangulTBase + s % hangulTCount);
            }
            continue;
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
    // Canonical ordering: every run of non-starters sorted by class, stably.
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool mark = combiningClass(out[i]) != 0;
        if (mark && !inRun) {
            runStart = i;
            inRun = true;
        } else if (!mark && inRun) {
            orderMarks(out, runStart, i);
            inRun = false;
        }
    }
    if (inRun) {
        orderMarks(out, runStart, out.size());
    }
    return out;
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
    const auto& composites = Normalization::primaryComposites();
    const char32_t smallestSecond = smallestCompositeSecond();
    std::u32string out;
    out.reserve(cps.size());
    bool haveStarter = false;
    std::size_t starter = 0;
    int lastClass = -1;  // class of the last mark appended after the starter; -1: none
    for (char32_t cp : cps) {
        const int cc = combiningClass(cp);
        const bool mayCompose = haveStarter && (cc == 0 ? lastClass == -1
                                                        : (lastClass == -1 || lastClass < cc));
        if (mayCompose) {
            const char32_t s = out[starter];
            if (s - hangulLBase < hangulLCount && cp - hangulVBase < hangulVCount) {
                out[starter] = hangulSBase +
                               ((s - hangulLBase) * hangulVCount + (cp - hangulVBase)) * hangulTCount;
                continue;
            }
            if (s - hangulSBase < hangulSCount && (s - hangulSBase) % hangulTCount == 0 &&
                cp - (hangulTBase + 1) < hangulTCount - 1) {
                out[starter] = s + (cp - hangulTBase);
                continue;
            }
            if (cp >= smallestSecond) {
                auto it = composites.find(Normalization::compositeKey(s, cp));
                if (it != composites.end()) {
                    out[starter] = it->second;
                    continue;
                }
            }
        }
        out.push_back(cp);
        if (cc == 0) {
            haveStarter = true;
            starter = out.size() - 1;
            lastClass = -1;
        } else {
            lastClass = cc;
        }
    }
    return out;
}

std::string compose(std::u32string_view decomposed) {
    const std::u32string composed = canonicalCompose(decomposed);
    std::string out;
    out.reserve(composed.size());
    for (char32_t cp : composed) {
        if (Common::isScalar(cp)) {
            Common::appendUtf8(out, cp);
        }
    }
    return out;
}

std::u32string nfd(std::u32string_view cps) { return decompose(cps, false); }
std::u32string nfkd(std::u32string_view cps) { return decompose(cps, true); }

std::u32string nfc(std::u32string_view cps) { return canonicalCompose(nfd(cps)); }
std::u32string nfkc(std::u32string_view cps) { return canonicalCompose(nfkd(cps)); }

std::string nfc(std::string_view text) { return compose(nfd(Common::toCodePoints(text))); }
std::string nfkc(std::string_view text) { return compose(nfkd(Common::toCodePoints(text))); }

}  // namespace ParvelleEngine
