#include "decoding/frame_table.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(TLM_Table, StartsEmpty) {
    const TLM_Table table;
    EXPECT_EQ(table.FrameCount(), 0);
    EXPECT_EQ(table.filled_slots(), 0);
}

TEST(TLM_Table, AppendCountsUpAndReusesSlotsAfterReset) {
    TLM_Table table;
    table.append().Text = "one";
    table.append().Text = "two";
    EXPECT_EQ(table.FrameCount(), 2);
    table.reset();
    EXPECT_EQ(table.FrameCount(), 0);
    EXPECT_EQ(table.slot(2).Text, "two");
    EXPECT_EQ(table.append().Text, "one");
    EXPECT_EQ(table.filled_slots(), 2);
}

} // namespace
} // namespace orvane
