// The per-window evidence of key-down against key-up: a mark deep in a fade must still read as
// key-down where the fading range allows it, while the gaps beside a strong mark keep its level.

#include "morse/soft_envelope.hpp"
#include "tests/case_name.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

/// A strong mark (window excess 400), a gap, and a mark 20 dB under it, twenty frames each.
std::vector<float> strong_gap_faded() {
    std::vector<float> energy(60, 1.0f);
    for (int k = 0; k < 20; ++k) {
        energy[static_cast<std::size_t>(k)] = 401.0f;
        energy[static_cast<std::size_t>(k + 40)] = 5.0f;
    }
    return energy;
}

struct WindowCase {
    const char* name = "";
    int frame = 0;             ///< the window scored
    double fading_range = 1.0; ///< how far under the level key-down may lie
    bool key_down = false;     ///< whether it must read as key-down
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class FadingRange : public testing::TestWithParam<WindowCase> {};

TEST_P(FadingRange, ScoresEachWindowAtTheLevelItsNeighboursShow) {
    constexpr int Width = 10;
    const std::vector<float> energy = strong_gap_faded();
    const std::vector<float> level(energy.size(), 400.0f);
    const std::vector<float> peak = orvane::morse::nearby_peak(energy, Width);
    const orvane::morse::LlrPrefix prefix = orvane::morse::mark_llr_prefix(
        energy, level, peak, Width, GetParam().fading_range, orvane::morse::FadingFloor / 4.0);
    const auto k = static_cast<std::size_t>(GetParam().frame);
    const double llr = (prefix.llr[k + 1] - prefix.llr[k]) * Width;
    if (GetParam().key_down) {
        EXPECT_GT(llr, 1.0);
    } else {
        // Key-up as plainly as at a steady level: a window's ratio is bounded by the share
        // of stray windows, about log(0.01).
        EXPECT_LT(llr, -4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FadingRange,
                         testing::Values(WindowCase{"FadedMarkAtSteadyLevel", 50, 1.0, false},
                                         WindowCase{"FadedMarkWithinTheRange", 50, 100.0, true},
                                         WindowCase{"GapBesideStrongMarkSteady", 25, 1.0, false},
                                         WindowCase{"GapBesideStrongMarkWithinTheRange", 25, 100.0,
                                                    false},
                                         WindowCase{"StrongMarkWithinTheRange", 10, 100.0, true}),
                         orvane::test::CaseName());

TEST(NearbyPeak, IsTheStrongestExcessWithinReach) {
    const std::vector<float> energy = strong_gap_faded();
    const std::vector<float> peak = orvane::morse::nearby_peak(energy, 10);
    EXPECT_FLOAT_EQ(peak[29], 400.0f);
    EXPECT_FLOAT_EQ(peak[30], 4.0f);
    EXPECT_FLOAT_EQ(peak[59], 4.0f);
}

} // namespace
