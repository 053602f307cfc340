// A spinning satellite's signal fades in and out many times a beacon. The listener must follow
// the level through the nulls, and a character lost in a null must come out unsure, never
// confidently wrong.

#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SpinCase {
    const char* name = "";
    orvane::cwgen::FadingShape shape = orvane::cwgen::FadingShape::Spin;
    double depth_db = 10.0;
    double nulls_per_s = 1.0;
    double snr_db = 3.0;
    int least_exact = 0; ///< lines of the six that must be heard exactly
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinFading : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinFading, ReadsThroughTheNullsAndFlagsWhatTheyTake) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = GetParam().snr_db;
    recipe.seed = 41;
    recipe.fading.shape = GetParam().shape;
    recipe.fading.depth_db = GetParam().depth_db;
    recipe.fading.nulls_per_s = GetParam().nulls_per_s;
    recipe.fading.phase = 1.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(6, 43);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    int exact = 0;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        const orvane::cwgen::PlacedLine* truth = nullptr;
        for (const orvane::cwgen::PlacedLine& placed : recording.lines) {
            if (std::abs(placed.start_s - beacon.time_offset_s) < 0.5) {
                truth = &placed;
            }
        }
        ASSERT_NE(truth, nullptr) << "a line where none was sent: " << beacon.line;
        exact += beacon.line == truth->line ? 1 : 0;
        for (std::size_t i = 0; i < beacon.chars.size(); ++i) {
            if (beacon.line[i] != truth->line[i]) {
                EXPECT_TRUE(beacon.chars[i].uncertain)
                    << beacon.line << " for " << truth->line << ": '" << beacon.line[i] << "' at "
                    << i << " with confidence " << beacon.chars[i].confidence;
            }
        }
    }
    EXPECT_GE(exact, GetParam().least_exact);
}

constexpr auto Spin = orvane::cwgen::FadingShape::Spin;
constexpr auto TwoRay = orvane::cwgen::FadingShape::TwoRay;

INSTANTIATE_TEST_SUITE_P(
    Nulls, SpinFading,
    testing::Values(SpinCase{"Minus10dBOnceASecond", Spin, 10.0, 1.0, 3.0, 5},
                    SpinCase{"Minus10dBTwiceASecond", Spin, 10.0, 2.0, 3.0, 2},
                    // Strong marks in a null are still far above the noise: each one must read
                    // as key-down.
                    SpinCase{"Minus10dBTwiceASecondStrong", Spin, 10.0, 2.0, 9.0, 6},
                    // A mark at the bottom of a -20 dB null still stands 10 dB out of the noise
                    // at +9 dB: the level must follow it down, whether the nulls come slowly,
                    // fast, or from two paths rather than a spin.
                    SpinCase{"Minus20dBSlowStrong", Spin, 20.0, 0.3, 9.0, 3},
                    SpinCase{"Minus20dBOnceASecondStrong", Spin, 20.0, 1.0, 9.0, 5},
                    SpinCase{"Minus20dBFasterStrong", Spin, 20.0, 1.5, 9.0, 5},
                    SpinCase{"Minus20dBTwoPathsStrong", TwoRay, 20.0, 0.7, 9.0, 5},
                    // Nearer the noise a -20 dB null swallows whole characters: what it takes
                    // must be flagged, not guessed with confidence.
                    SpinCase{"Minus20dBSlowWeak", Spin, 20.0, 0.3, 3.0, 3},
                    SpinCase{"Minus20dBTwiceASecondWeaker", Spin, 20.0, 2.0, 0.0, 1}),
    orvane::test::CaseName());

} // namespace
