// The rate and place of a spinning transmitter's nulls, fitted to how the marks of one line
// rise and fall: it lets the word-gap check take a key-up run with a null in it for the null.

#include "morse/spin_nulls.hpp"
#include "tests/case_name.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

namespace {

constexpr double Unit = 24.0;        ///< frames a dot, 20 WPM
constexpr double FramesPerS = 400.0; ///< baseband frames a second
constexpr double Level = 150.0;      ///< window SNR of the marks, about +6 dB in 2500 Hz

/// Keyed runs of 60 marks, dits and dahs in turn with one- and three-dot gaps between them
/// (a line's worth), their peaks the level times `gain` at the run's strongest point, with
/// the scatter noise gives a window's excess at that level.
std::vector<orvane::morse::KeyedRun> runs_under(double (*gain)(double, double), double rate) {
    std::mt19937 rng(11);
    std::normal_distribution<double> scatter(0.0, std::sqrt(2.0 * Level));
    std::vector<orvane::morse::KeyedRun> runs;
    double at = 0.0;
    for (int i = 0; i < 60; ++i) {
        const double length = (i % 3 == 1 ? 3.0 : 1.0) * Unit;
        double strongest = 0.0;
        for (double t = at; t < at + length; t += 1.0) {
            strongest = std::max(strongest, gain(t, rate));
        }
        runs.push_back({at, at + length, std::max(0.0, Level * strongest + scatter(rng))});
        at += length + (i % 4 == 3 ? 3.0 : 1.0) * Unit;
    }
    return runs;
}

/// A spin's -20 dB nulls `rate` times a second, the first 0.1 s in.
double spin(double t, double rate) {
    const double s = std::sin(std::numbers::pi * rate * (t / FramesPerS - 0.1));
    return s * s + 0.01 * (1.0 - s * s);
}

double steady(double, double) {
    return 1.0;
}

/// Marks faded at places without a steady rate, as noise or another station's keying leaves.
double scattered(double t, double) {
    for (const double dip : {0.3, 0.9, 1.1, 2.6, 3.0, 4.7, 6.1}) {
        if (std::abs(t / FramesPerS - dip) < 0.15) {
            return 0.05;
        }
    }
    return 1.0;
}

struct NullCase {
    const char* name;
    double (*gain)(double, double);
    double rate; ///< nulls a second; 0 where none recur
};

void PrintTo(const NullCase& c, std::ostream* os) {
    *os << c.name;
}

class PeriodicNulls : public testing::TestWithParam<NullCase> {};

TEST_P(PeriodicNulls, FitsOnlyNullsThatRecurAtASteadyRate) {
    const NullCase& c = GetParam();
    const std::optional<orvane::morse::PeriodicNulls> nulls =
        orvane::morse::periodic_nulls(runs_under(c.gain, c.rate));
    ASSERT_EQ(nulls.has_value(), c.rate > 0.0);
    if (!nulls) {
        return;
    }
    EXPECT_NEAR(nulls->period, FramesPerS / c.rate, 0.02 * FramesPerS / c.rate);
    // The nulls fitted fall within half a dot of the true ones, across the whole line.
    for (double null = 0.1 * FramesPerS; null < 7.0 * FramesPerS; null += FramesPerS / c.rate) {
        EXPECT_TRUE(nulls->within(null - 0.5 * Unit, null + 0.5 * Unit)) << null;
    }
}

INSTANTIATE_TEST_SUITE_P(Fades, PeriodicNulls,
                         testing::Values(NullCase{"TwiceASecond", spin, 2.0},
                                         NullCase{"OnceASecond", spin, 1.0},
                                         NullCase{"EveryTwoAndAHalfSeconds", spin, 0.4},
                                         NullCase{"SteadyLevel", steady, 0.0},
                                         NullCase{"FadesWithoutARate", scattered, 0.0}),
                         orvane::test::CaseName());

TEST(PeriodicNulls, NoRunsNoNulls) {
    EXPECT_FALSE(orvane::morse::periodic_nulls({}));
}

TEST(PeriodicNulls, ANullLiesWithinTheFramesBetweenTheFirstAndTheNextPeriods) {
    const orvane::morse::PeriodicNulls nulls{100.0, 200.0};
    EXPECT_TRUE(nulls.within(90.0, 110.0));
    EXPECT_TRUE(nulls.within(-110.0, -90.0));
    EXPECT_TRUE(nulls.within(499.0, 501.0));
    EXPECT_FALSE(nulls.within(110.0, 290.0));
    EXPECT_FALSE(nulls.within(301.0, 499.0));
}

} // namespace
