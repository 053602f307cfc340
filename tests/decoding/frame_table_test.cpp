/*
 * Checks how a frame table fills and what a reset leaves behind: the count returns to zero while
 * the slots keep their lines, and append returns false when the slot it reaches already holds the
 * same line.
 */
#include "decoding/frame_table.hpp"

#include <gtest/gtest.h>
#include <string>

namespace orvane {
namespace {

TEST(TLM_Table, StartsEmpty) {
    const TLM_Table table;
    EXPECT_EQ(table.FrameCount(), 0);
    EXPECT_EQ(table.filled_slots(), 0);
}

TEST(TLM_Table, AppendCountsUpAndReusesSlotsAfterReset) {
    TLM_Table table;
    EXPECT_TRUE(table.append("T1KCAJXA05"));
    EXPECT_TRUE(table.append("T1KCAJXA06"));
    EXPECT_EQ(table.FrameCount(), 2);
    table.reset();
    EXPECT_EQ(table.FrameCount(), 0);
    EXPECT_EQ(table.line(2), "T1KCAJXA06");
    EXPECT_FALSE(table.append("T1KCAJXA05"));
    EXPECT_EQ(table.line(1), "T1KCAJXA05");
    EXPECT_EQ(table.filled_slots(), 2);
}

TEST(TLM_Table, SlotsSwitchBetweenAsciiAndWiderLines) {
    TLM_Table table;
    // C3 A9 is one character, so this line has ten characters in 11 bytes, and the one below ten
    // in 13. The literals are split because the A that follows would be read as another hex digit
    // of the escape.
    const std::string wide = "T1K\xc3\xa9"
                             "AJXA05";
    const std::string wider = "T1K\xef\xbf\xbd"
                              "AJXA0\xc3\xa9";
    EXPECT_TRUE(table.append(wide));
    EXPECT_TRUE(table.append("T1KCAJXA06"));
    table.reset();
    EXPECT_FALSE(table.append(wide));
    EXPECT_TRUE(table.append(wider));
    EXPECT_EQ(table.line(2), wider);
    table.reset();
    EXPECT_TRUE(table.append("T1KCAJXA07"));
    EXPECT_TRUE(table.append("T1KCAJXA08"));
    table.reset();
    EXPECT_TRUE(table.append(wider));
    EXPECT_TRUE(table.append(wide));
    EXPECT_EQ(table.line(1), wider);
    EXPECT_EQ(table.line(2), wide);
    // The prefix "CW beacon: " takes 11 bytes and the line another 11, which makes the 22 compared
    // here.
    EXPECT_EQ(table.slot(2).Text.substr(0, 22), "CW beacon: " + wide.substr(0, 11));
}

} // namespace
} // namespace orvane
