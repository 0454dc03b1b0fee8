// The compact list of findings holds exactly what a plain list of the same
// findings holds, read in order or one by one, cut into parts and joined with
// its positions moved.
#include <gtest/gtest.h>

#include <random>

#include "engine/FindingList.h"
#include "engine/Model.h"
#include "engine/UnicodeData.h"

using namespace ParvelleEngine;

namespace {

// Findings as the engine makes them (ascending, names and replacements its own),
// with now and then one that is not: out of order, a name or replacement of its
// own, a line or column no text would give.
std::vector<Finding> randomFindings(std::mt19937& rng, std::size_t n) {
    const char32_t cps[] = {0x200B, 0x00AD, 0x0001, 0x2014, 0x0430, 0x00A0, 0x2028, 0x202E, 0x1F3F4, 0xE0067};
    std::vector<Finding> out;
    std::int64_t index = -1, line = 1, col = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Finding f;
        const auto step = static_cast<std::int64_t>(rng() % 4 == 0 ? rng() % 100000 : rng() % 3) + 1;
        index += step;
        if (rng() % 5 == 0) {
            line += static_cast<std::int64_t>(rng() % 3) + 1;
            col = static_cast<std::int64_t>(rng() % 50) + 1;
        } else {
            col += step;
        }
        f.index = index;
        f.line = line;
        f.col = col;
        f.cp = cps[rng() % std::size(cps)];
        f.kind = allKinds[rng() % allKinds.size()];
        f.flag = allFlags[rng() % allFlags.size()];
        f.action = allActions[rng() % allActions.size()];
        f.name = nameOf(f.cp);
        if (const auto own = replacementOf(f.cp, f.kind)) f.replacement.emplace(*own);
        switch (rng() % 40) {
        case 0: f.name = "A NAME OF ITS OWN"; break;
        case 1: f.replacement = "??"; break;
        case 2: f.replacement.reset(); break;
        case 3: f.index -= 5; break;
        case 4: f.col = -3; break;
        case 5: f.line = 0; break;
        default: break;
        }
        out.push_back(f);
    }
    return out;
}

std::vector<Finding> shifted(std::vector<Finding> findings, const FindingShift& s) {
    for (auto& f : findings) {
        if (f.line == s.columnLine) f.col += s.column;
        f.index += s.index;
        f.line += s.line;
    }
    return findings;
}

}  // namespace

TEST(FindingList, HoldsWhatAPlainListHolds) {
    std::mt19937 rng(7);
    for (std::size_t n : {0u, 1u, 2u, 255u, 256u, 257u, 1000u, 5000u}) {
        const auto plain = randomFindings(rng, n);
        FindingList list;
        for (const auto& f : plain) list.push_back(f);
        ASSERT_EQ(list.size(), n);
        EXPECT_EQ(list, plain);
        EXPECT_EQ(list.toVector(), plain);
        for (std::size_t i = 0; i < n; i += 1 + rng() % 97) ASSERT_EQ(list[i], plain[i]) << i;
        EXPECT_EQ(summarize(list), summarize(plain));
        // A copy shares the findings and is changed on its own.
        FindingList copy = list;
        copy.push_back(Finding{});
        EXPECT_EQ(list, plain);
        EXPECT_EQ(copy.size(), n + 1);
        EXPECT_EQ(copy.back(), Finding{});
    }
}

TEST(FindingList, PartsAndJoinsMovePositions) {
    std::mt19937 rng(11);
    const auto a = randomFindings(rng, 700), b = randomFindings(rng, 300);
    const FindingList la(a), lb(b);
    const FindingShift move{1000, 7, 42, 1};
    // Two lists joined, the second moved; then parts of the join.
    FindingList joined = la;
    joined.append(lb, move);
    std::vector<Finding> expected = a;
    const auto moved = shifted(b, move);
    expected.insert(expected.end(), moved.begin(), moved.end());
    ASSERT_EQ(joined, expected);
    for (const auto& [from, to] : std::vector<std::pair<std::size_t, std::size_t>>{{0, 1000}, {650, 760}, {700, 1000}, {3, 4}, {5, 5}}) {
        const std::vector<Finding> part(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                        expected.begin() + static_cast<std::ptrdiff_t>(to));
        EXPECT_EQ(joined.slice(from, to), part) << from;
        // A part moved back, and moved again in a way one move cannot say.
        const FindingShift back{-5, -2, -42, 8};
        EXPECT_EQ(joined.slice(from, to, back), shifted(part, back)) << from;
    }
    // Appending after a join stores the new findings apart from the joined ones.
    joined.push_back(a.front());
    EXPECT_EQ(joined.back(), a.front());
    EXPECT_EQ(la, a);
    // Cleared, the list keeps nothing of what it held.
    joined.clear();
    EXPECT_TRUE(joined.empty());
    EXPECT_EQ(joined.begin(), joined.end());
}

TEST(FindingList, EngineFindingsTakeAFewBytesEach) {
    // The same finding over and over, and three taking turns on short lines.
    FindingList same, turns;
    for (int i = 0; i < 100000; ++i) same.appendFound(i, 1, i + 1, 0x00AD, Kind::invisible, Flag::default_, Action::removed);
    for (int i = 0; i < 100000; ++i) {
        const char32_t cp = i % 3 == 0 ? 0x200D : i % 3 == 1 ? 0x202E : 0x0430;
        const Kind kind = i % 3 == 0 ? Kind::glue : i % 3 == 1 ? Kind::bidiOverride : Kind::confusable;
        turns.appendFound(2 * i, 1 + i / 3, 2 * (i % 3) + 1, cp, kind, Flag::default_, Action::removed);
    }
    EXPECT_LE(same.storageBytes(), 2 * same.size());
    EXPECT_LE(turns.storageBytes(), 4 * turns.size());
    EXPECT_EQ(same[77777].name, "SOFT HYPHEN");
    EXPECT_EQ(turns[5].replacement, std::optional<std::string>("a"));
    EXPECT_EQ(turns[5].line, 2);
    EXPECT_EQ(turns[5].col, 5);
}
