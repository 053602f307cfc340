/*
 * Compares FrameTextWriter, which is built once for a line end, with write_frame_text, which is
 * given the line end on each call. Both must write the same bytes for the same line, and each test
 * runs once with LF and once with CR LF. The lines cover single changed characters, pairs in the
 * last two places, characters of several bytes and random text.
 */
#include "decoding/frame_text.hpp"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace orvane {
namespace {

std::string written(const FrameTextWriter& writer, std::string_view line) {
    std::array<char, FrameTextCapacity> out{};
    // The braces build the string from pointer and length, so the zero-filled rest of the buffer
    // stays out and a zero byte within the text would still show up in the comparison.
    return {out.data(), writer.write(line, out.data())};
}

std::string reference(std::string_view line, std::string_view line_end) {
    std::array<char, FrameTextCapacity> out{};
    return {out.data(), write_frame_text(line, line_end, out.data())};
}

class FrameTextWriterTest : public testing::TestWithParam<std::string_view> {};

TEST_P(FrameTextWriterTest, EveryAsciiCharacterAtEveryPositionGivesTheFramesText) {
    const FrameTextWriter writer(GetParam());
    // Positions count from 1, so the leading T1 is left alone. With 127 characters at each of 8
    // positions this makes 1016 lines.
    for (std::size_t position = 3; position <= 10; ++position) {
        for (int c = 1; c < 128; ++c) {
            std::string line = "T1KCAJXA05";
            line[position - 1] = static_cast<char>(c);
            EXPECT_EQ(written(writer, line), reference(line, GetParam()))
                << "position " << position << ", character " << c;
        }
    }
}

TEST_P(FrameTextWriterTest, EveryUptimeGivesTheFramesText) {
    const FrameTextWriter writer(GetParam());
    // Ten digits, 26 capitals and a # make 37 characters, so the two loops try 1369 pairs.
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
    for (const char high : digits) {
        for (const char low : digits) {
            const std::string line = std::string("T1KCAJXA") + high + low;
            EXPECT_EQ(written(writer, line), reference(line, GetParam())) << line;
        }
    }
}

TEST_P(FrameTextWriterTest, LinesBeyondAsciiGiveTheFramesText) {
    const FrameTextWriter writer(GetParam());
    // Each line has ten characters, but they take 11, 12 and 16 bytes, so a byte offset no longer
    // equals a character position.
    for (const std::string_view line : {"T1\xc3\xa9"
                                        "CAJXA05",
                                        "T1KCAJXA0\xef\xbf\xbd",
                                        "T1\xf0\x9f\x98\x80\xc3\xa9"
                                        "AJXA\xe2\x80\xa8"
                                        "5"}) {
        EXPECT_EQ(written(writer, line), reference(line, GetParam())) << line;
    }
}

TEST_P(FrameTextWriterTest, RandomLinesGiveTheFramesText) {
    const FrameTextWriter writer(GetParam());
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> code(1, 127);
    for (int n = 0; n < 20000; ++n) {
        std::string line = "T1";
        for (int k = 0; k < 8; ++k) {
            line += static_cast<char>(code(rng));
        }
        // ASSERT stops at the first difference, where EXPECT could report thousands of random
        // lines.
        ASSERT_EQ(written(writer, line), reference(line, GetParam())) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, FrameTextWriterTest, testing::Values("\n", "\r\n"),
                         [](const auto& test) { return test.param == "\n" ? "Lf" : "CrLf"; });

} // namespace
} // namespace orvane
