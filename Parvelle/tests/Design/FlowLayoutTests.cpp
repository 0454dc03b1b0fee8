// Items centred on their line: a short word beside tall key caps sits in the
// middle of the line, on every line, and the line's height and the wrapping
// stay what they are for items at the top.
#include <gtest/gtest.h>

#include <vector>

#include "Parvelle/Design/FlowLayout.h"

using namespace Parvelle;

TEST(FlowLayout, CentredItemsSitInTheMiddleOfTheirLine) {
    // A word, a row of caps, a word; then a line of its own for a wide item.
    const std::vector<QSize> items{QSize(40, 16), QSize(120, 24), QSize(130, 17), QSize(200, 10)};
    const auto top = FlowLayout::measure(items, 300, 8, 4);
    const auto centred = FlowLayout::measure(items, 300, 8, 4, true);
    EXPECT_EQ(centred.size, top.size);
    ASSERT_EQ(centred.positions.size(), items.size());
    // Line one holds the word and the caps (24 high); line two the second word alone
    // (it does not fit after the caps); line three the wide item.
    EXPECT_EQ(centred.positions, (std::vector<QPoint>{{0, 4}, {48, 0}, {0, 28}, {0, 49}}));
    EXPECT_EQ(top.positions, (std::vector<QPoint>{{0, 0}, {48, 0}, {0, 28}, {0, 49}}));
    EXPECT_EQ(centred.size, QSize(200, 59));
    // Without a width everything is one line, centred on its tallest item.
    const auto oneLine = FlowLayout::measure(items, std::nullopt, 8, 4, true);
    EXPECT_EQ(oneLine.size.height(), 24);
    EXPECT_EQ(oneLine.positions[0].y(), 4);
    EXPECT_EQ(oneLine.positions[3].y(), 7);
}
