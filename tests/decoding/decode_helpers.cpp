/*
 * Splits frame texts into lines and decodes single beacons for other tests, reporting malformed
 * input as a test failure without ending the test.
 */
#include "tests/decoding/decode_helpers.hpp"

#include <gtest/gtest.h>

namespace orvane::test {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // EXPECT_NE records the failure and goes on, so the branch below has to end the loop: npos
        // + 2 would wrap around to 1 and start again near the front of the text.
        EXPECT_NE(end, std::string::npos) << "line without CR LF in: " << text;
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TLM_Record decode_one(const std::string& beacon) {
    TLM_Table table;
    Decode_Beacon(beacon, table);
    EXPECT_EQ(table.FrameCount(), 1) << "not a frame: " << beacon;
    return table.FrameCount() == 1 ? table.slot(1) : TLM_Record{};
}

} // namespace orvane::test
