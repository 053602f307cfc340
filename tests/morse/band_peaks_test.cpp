#include "morse/band_peaks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// A clean band spectrum: a strong tone at bin 60 and a weaker bump `below_db` under it at
/// `offset` bins, each with a small main lobe, over a floor far below both.
std::vector<double> band_with(int offset, double below_db) {
    std::vector<double> power(400, 1e-12);
    const auto lobe = [&](int bin, double peak) {
        power[static_cast<std::size_t>(bin)] = peak;
        power[static_cast<std::size_t>(bin - 1)] = 0.3 * peak;
        power[static_cast<std::size_t>(bin + 1)] = 0.3 * peak;
    };
    lobe(60, 1.0);
    lobe(60 + offset, std::pow(10.0, -below_db / 10.0));
    return power;
}

struct WeakerPeak {
    const char* what;
    int offset;
    double below_db;
    bool is_a_tone;
};

void PrintTo(const WeakerPeak& peak, std::ostream* out) {
    *out << peak.what;
}

class DistinctPeaks : public testing::TestWithParam<WeakerPeak> {};

// In clean audio nothing stands under a keyed tone's sidebands, so only their level tells them
// from a station: unixcw's hard keying put one 376 Hz (24 bins) away, some 50 dB down, and it
// was decoded as a second station, its garbled copy of a beacon printed as sure.
TEST_P(DistinctPeaks, TellsAStationFromTheSidebandsOfAStrongerOne) {
    const WeakerPeak& weaker = GetParam();

    const std::vector<orvane::morse::BandPeak> peaks =
        orvane::morse::distinct_peaks(band_with(weaker.offset, weaker.below_db), 4.5, 3);

    ASSERT_FALSE(peaks.empty());
    EXPECT_NEAR(peaks.front().bin, 60.0, 0.5);
    EXPECT_EQ(peaks.size(), weaker.is_a_tone ? 2u : 1u) << weaker.what;
}

INSTANTIATE_TEST_SUITE_P(
    CleanAudio, DistinctPeaks,
    testing::Values(WeakerPeak{"a station 10 dB down, 150 Hz away", 10, 10.0, true},
                    WeakerPeak{"a sideband 20 dB down, 150 Hz away", 10, 20.0, false},
                    WeakerPeak{"a station 30 dB down, 380 Hz away", 24, 30.0, true},
                    WeakerPeak{"a sideband 50 dB down, 380 Hz away", 24, 50.0, false},
                    WeakerPeak{"a sideband 50 dB down, 1.5 kHz away", 100, 50.0, false}),
    [](const testing::TestParamInfo<WeakerPeak>& peak) {
        return std::to_string(peak.param.offset) + "BinsAway" +
               std::to_string(static_cast<int>(peak.param.below_db)) + "dBDown";
    });

} // namespace
