// The waterfall's logic without a window: colours, the ring of rows, the plot's scale and the
// tone a click chooses.
#include "ui/waterfall_history.hpp"
#include "ui/waterfall_scale.hpp"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace orvane::ui;

namespace {

constexpr double BinHz = 15.625;
constexpr double FirstHz = 187.5;
constexpr int Bins = 162;

/// A spectrum at `time_s` of noise around -60 dB with a tone of `tone_db` at `tone_hz`.
orvane::morse::BandSpectrum spectrum(double time_s, std::mt19937& rng, double tone_hz = 0.0,
                                     double tone_db = -20.0) {
    orvane::morse::BandSpectrum s;
    s.time_s = time_s;
    s.first_bin_hz = FirstHz;
    s.bin_hz = BinHz;
    std::exponential_distribution<float> noise(1.0f);
    s.power.resize(Bins);
    for (float& p : s.power) {
        p = 1e-6f * noise(rng);
    }
    if (tone_hz > 0.0) {
        const auto bin = static_cast<std::size_t>(std::lround((tone_hz - FirstHz) / BinHz));
        s.power[bin] = static_cast<float>(std::pow(10.0, tone_db / 10.0));
        s.tone_hz = tone_hz;
        s.tone_present = true;
    }
    return s;
}

int brightness(QRgb colour) {
    return qRed(colour) + qGreen(colour) + qBlue(colour);
}

TEST(WaterfallColour, RunsFromBlackAtTheFloorToWhiteAtTheTop) {
    EXPECT_EQ(waterfall_colour(-10.0), qRgb(0, 0, 0));
    EXPECT_EQ(waterfall_colour(0.0), qRgb(0, 0, 0));
    EXPECT_EQ(waterfall_colour(WaterfallRangeDb), qRgb(255, 255, 255));
    EXPECT_EQ(waterfall_colour(WaterfallRangeDb + 30.0), qRgb(255, 255, 255));
    for (double db = 1.0; db <= WaterfallRangeDb; db += 1.0) {
        EXPECT_GT(brightness(waterfall_colour(db)), brightness(waterfall_colour(db - 1.0))) << db;
    }
}

TEST(WaterfallHistory, KeepsTheNewestRowsAndTheirTones) {
    std::mt19937 rng(1);
    WaterfallHistory history(100, Bins, FirstHz, BinHz);
    for (int i = 0; i < 250; ++i) {
        history.add(spectrum(i * 0.032, rng, i % 2 == 0 ? 1000.0 : 0.0));
    }
    EXPECT_EQ(history.filled(), 100);
    EXPECT_NEAR(history.rows_per_second(), 31.25, 1e-6);
    EXPECT_DOUBLE_EQ(history.newest_time_s(), 249 * 0.032);
    // Row 249 had no tone, 248 had one; the picture holds the same, from newest_row() down.
    EXPECT_FALSE(history.tone_at(0));
    ASSERT_TRUE(history.tone_at(1));
    EXPECT_DOUBLE_EQ(*history.tone_at(1), 1000.0);
    EXPECT_FALSE(history.tone_at(100)); // gone from the ring
    const int tone_bin = static_cast<int>(std::lround((1000.0 - FirstHz) / BinHz));
    EXPECT_NEAR(history.level_db(1, tone_bin), -20.0, 1e-3);
    const int row = (history.newest_row() + 1) % history.rows();
    EXPECT_GT(brightness(history.image().pixel(tone_bin, row)),
              brightness(history.image().pixel(tone_bin + 20, row)));
}

TEST(WaterfallHistory, DropsLabelsOlderThanItsRowsAndClearsForANewStream) {
    std::mt19937 rng(2);
    WaterfallHistory history(100, Bins, FirstHz, BinHz);
    history.add(spectrum(0.0, rng));
    history.add_label({0.5, 800.0, QStringLiteral("T1AAAAAAAA")});
    history.add_label({0.2, 800.0, QStringLiteral("T1BBBBBBBB")});
    ASSERT_EQ(history.labels().size(), 2u);
    EXPECT_EQ(history.labels().front().line, QStringLiteral("T1BBBBBBBB")); // oldest first
    for (int i = 1; i < 110; ++i) {
        history.add(spectrum(i * 0.032, rng));
    }
    ASSERT_EQ(history.labels().size(), 1u); // 0.2 s fell out of the last 100 rows
    history.clear();
    EXPECT_EQ(history.filled(), 0);
    EXPECT_TRUE(history.labels().empty());
}

TEST(WaterfallScale, MapsFrequencyAcrossAndAgeDown) {
    const WaterfallScale scale(QRectF(50, 10, 1000, 500), 200.0, 2700.0, 50.0);
    EXPECT_DOUBLE_EQ(scale.x_of(200.0), 50.0);
    EXPECT_DOUBLE_EQ(scale.x_of(2700.0), 1050.0);
    EXPECT_DOUBLE_EQ(scale.hz_of(scale.x_of(1234.0)), 1234.0);
    EXPECT_DOUBLE_EQ(scale.y_of(0.0), 10.0);
    EXPECT_DOUBLE_EQ(scale.y_of(50.0), 510.0);
    EXPECT_DOUBLE_EQ(scale.age_of(scale.y_of(12.5)), 12.5);
}

TEST(ToneForClick, FollowsADriftingTraceToWhereItIsNow) {
    std::mt19937 rng(3);
    WaterfallHistory history(1000, Bins, FirstHz, BinHz);
    // 900 Hz falling at 3 Hz/s for 30 s, keyed on and off every 4 rows; a steady 1500 Hz.
    for (int i = 0; i < 940; ++i) {
        const double t = i * 0.032;
        orvane::morse::BandSpectrum s = spectrum(t, rng, (i / 4) % 2 == 0 ? 900.0 - 3.0 * t : 0.0);
        s.power[static_cast<std::size_t>(std::lround((1500.0 - FirstHz) / BinHz))] = 1e-3f;
        history.add(s);
    }
    // Clicked 20 Hz beside the trace 20 s ago, where it was near 870 Hz; now it is near 810 Hz.
    const int twenty_seconds = 625;
    EXPECT_NEAR(tone_for_click(history, 890.0, twenty_seconds), 900.0 - 3.0 * 30.0, BinHz);
    EXPECT_NEAR(tone_for_click(history, 1480.0, 10), 1500.0, BinHz);
    // Far from any trace the clicked frequency itself is taken.
    EXPECT_DOUBLE_EQ(tone_for_click(history, 2200.0, 100), 2200.0);
}

TEST(ToneForClick, OnAnEmptyHistoryTakesTheClickedFrequency) {
    const WaterfallHistory history(100, Bins, FirstHz, BinHz);
    EXPECT_DOUBLE_EQ(tone_for_click(history, 700.0, 5), 700.0);
}

} // namespace
