/*
 * Checks that a spool gives back what was written to it, in order and in blocks, that it stops as
 * soon as the receiving function returns false, and that an empty one calls that function not at
 * all.
 */
#include "output/spool_file.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace orvane::output {
namespace {

TEST(SpoolFile, HandsOnEverythingInOrder) {
    SpoolFile spool;
    ASSERT_EQ(spool.error(), 0);
    std::string written;
    for (int n = 0; n < 300; ++n) {
        // Number and changing letter make each piece different, so lost or swapped pieces show.
        const std::string piece =
            std::to_string(n) + std::string(997, static_cast<char>('a' + n % 26));
        ASSERT_TRUE(spool.write(piece));
        written += piece;
    }
    std::string read;
    int blocks = 0;
    EXPECT_TRUE(spool.copy_out([&](std::string_view block) {
        read += block;
        ++blocks;
        return true;
    }));
    // Compared inside EXPECT_TRUE, so a failure does not print both strings of about 300 KB.
    EXPECT_TRUE(read == written);
    EXPECT_GT(blocks, 1) << "handed on in blocks, not whole";
}

TEST(SpoolFile, StopsWhenTheTakerFails) {
    SpoolFile spool;
    ASSERT_TRUE(spool.write(std::string(300000, 'x')));
    int blocks = 0;
    EXPECT_FALSE(spool.copy_out([&](std::string_view) { return ++blocks < 2; }));
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(spool.error(), 0) << "the spool itself is fine";
}

TEST(SpoolFile, EmptyHandsOnNothing) {
    SpoolFile spool;
    EXPECT_TRUE(spool.copy_out([](std::string_view) {
        ADD_FAILURE() << "no block expected";
        return true;
    }));
}

} // namespace
} // namespace orvane::output
