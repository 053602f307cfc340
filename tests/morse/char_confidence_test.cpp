#include "morse/char_confidence.hpp"

#include <gtest/gtest.h>

namespace orvane::morse {
namespace {

/// A line at a comfortable level whose marks all hold the level the evidence assumed, except
/// the character at `short_char`, which holds `kept` of it; `followed` is the share of the slow
/// level the fast level kept under the first character.
LineFit line_with_short_char(std::size_t short_char, double kept, double followed = 1.0) {
    LineFit fit;
    fit.level = 200.0;
    for (CharFit& c : fit.chars) {
        c.marks = fit.level;
        c.followed = fit.level;
        c.steady = fit.level;
        c.weakest = fit.level;
        c.weakest_looks = 10.0;
    }
    fit.chars[short_char].marks = kept * fit.level;
    fit.chars[short_char].weakest = kept * fit.level;
    fit.chars[0].steady = fit.level / followed;
    return fit;
}

TEST(EvidenceTemperature, ShortMarksOfASteadyLineDiscountOnlyTheirOwnCharacter) {
    const auto temperatures = evidence_temperatures(line_with_short_char(5, 0.6));
    EXPECT_GT(temperatures[5], 1.5 * temperatures[4]);
    EXPECT_DOUBLE_EQ(temperatures[4], temperatures[6]);
    EXPECT_LT(temperatures[4], 1.1);
}

TEST(EvidenceTemperature, ShortMarksWhereTheLevelFollowedAFastFadeDiscountTheWholeLine) {
    const auto temperatures = evidence_temperatures(line_with_short_char(5, 0.6, 0.5));
    for (double t : temperatures) {
        EXPECT_DOUBLE_EQ(t, temperatures[5]);
    }
    EXPECT_GT(temperatures[4], evidence_temperatures(line_with_short_char(5, 0.6))[5]);
}

TEST(EvidenceTemperature, ShortMarksOnAWeakLineDiscountTheWholeLine) {
    LineFit fit = line_with_short_char(5, 0.6);
    const double weak = 5.0;
    for (CharFit& c : fit.chars) {
        c.marks *= weak / fit.level;
        c.followed *= weak / fit.level;
        c.steady *= weak / fit.level;
        c.weakest *= weak / fit.level;
    }
    fit.level = weak;
    const auto temperatures = evidence_temperatures(fit);
    EXPECT_DOUBLE_EQ(temperatures[4], temperatures[5]);
}

} // namespace
} // namespace orvane::morse
