// The generator's field variants must be what they claim, or every figure measured on them is
// wrong: these check the keyed lengths, the spread of the jitter and the depth of the fading.

#include "morse/morse_alphabet.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_fading.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/cw_keying.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Seconds in a dot at 20 WPM, from 1.2 / 20.
constexpr double Unit = 0.06;

/// Lengths in units of dots, dashes and key-ups of each kind, with their extremes.
struct Lengths {
    std::vector<double> dots, dashes, element_gaps, character_gaps, word_gaps;
};

// Walks the text and the keyed marks in step: m is never reset, so key_texts must give exactly one
// mark for each dot or dash, in order. For the single line "ET" the mark of E goes to the dots,
// the key-up after it to the character gaps and the mark of T to the dashes.
Lengths measure(const std::vector<std::string>& lines, const orvane::cwgen::KeyedTexts& keyed) {
    Lengths lengths;
    std::size_t m = 0;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (std::size_t c = 0; c < lines[line].size(); ++c) {
            const std::string_view pattern = orvane::cwgen::pattern_of(lines[line][c]);
            for (std::size_t e = 0; e < pattern.size(); ++e, ++m) {
                const orvane::cwgen::Mark& mark = keyed.marks[m];
                (pattern[e] == '-' ? lengths.dashes : lengths.dots)
                    .push_back((mark.to - mark.from) / Unit);
                // The very last mark has no successor to measure a gap to.
                if (m + 1 == keyed.marks.size()) {
                    continue;
                }
                const double gap = (keyed.marks[m + 1].from - mark.to) / Unit;
                // The place of the mark decides the kind of gap: inside a pattern, at the end of a
                // character, or at the end of a line. The length plays no part, so a badly keyed
                // gap is still held against the right expectation.
                if (e + 1 < pattern.size()) {
                    lengths.element_gaps.push_back(gap);
                } else if (c + 1 < lines[line].size()) {
                    lengths.character_gaps.push_back(gap);
                } else {
                    lengths.word_gaps.push_back(gap);
                }
            }
        }
    }
    return lengths;
}

// Needs at least one value, as an empty list would give 0 / 0; the caller asserts that first.
double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values) {
        sum += v;
    }
    return sum / static_cast<double>(values.size());
}

// Standard deviation as a share of the mean, so that dots and word gaps can be held to the same
// jitter figure. For 0.8 and 1.2 the mean is 1 and the result 0.2.
double spread(const std::vector<double>& values) {
    const double m = mean(values);
    double sum = 0.0;
    for (const double v : values) {
        sum += (v - m) * (v - m);
    }
    return std::sqrt(sum / static_cast<double>(values.size())) / m;
}

struct KeyingCase {
    const char* name;
    orvane::cwgen::Keying keying;
    double dot, dash, element_gap, character_gap, word_gap; ///< mean lengths in units
    double jitter;                                          ///< bound of each length's stray
};

void PrintTo(const KeyingCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneratorKeying : public testing::TestWithParam<KeyingCase> {};

TEST_P(GeneratorKeying, KeysTheLengthsAndSpreadItClaims) {
    const KeyingCase& c = GetParam();
    const std::vector<std::string> lines = orvane::cwgen::random_lines(40, 3);
    const Lengths lengths = measure(lines, orvane::cwgen::key_texts(lines, Unit, 1.0, c.keying, 9));

    // An assertion that fails in here leaves only the lambda, so the other kinds of length are
    // still checked.
    const auto check = [&](const std::vector<double>& values, double expected, const char* what) {
        ASSERT_FALSE(values.empty()) << what;
        // The margin is 0.03 units for a dot of 1 and 0.15 for a word gap of 7.
        EXPECT_NEAR(mean(values), expected, 0.02 * expected + 0.01) << what;
        for (const double v : values) {
            // The bound is relative: with a jitter of 0.2 a dash of 3 units may be from 2.4 to
            // 3.6. The 1e-9 leaves room for rounding where the jitter is 0.
            ASSERT_LE(std::abs(v / expected - 1.0), c.jitter + 1e-9) << what << " " << v;
        }
        // For a jitter of 0.2 the expected spread is about 0.115, give or take 0.06. Lengths that
        // merely switched between the two extremes would have a spread near 0.2 and fail.
        if (c.jitter > 0.0) {
            // Uniform in +-j has a relative spread of j/sqrt(3); a fixed pattern would not.
            EXPECT_NEAR(spread(values), c.jitter / std::sqrt(3.0), 0.3 * c.jitter) << what;
        }
    };
    check(lengths.dots, c.dot, "dot");
    check(lengths.dashes, c.dash, "dash");
    check(lengths.element_gaps, c.element_gap, "element gap");
    check(lengths.character_gaps, c.character_gap, "character gap");
    // The smallest sample: 40 lines have only 39 gaps between them.
    check(lengths.word_gaps, c.word_gap, "word gap");
}

// Lets a table row change single fields and keep the defaults of the others. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture anything.
orvane::cwgen::Keying keying(void (*set)(orvane::cwgen::Keying&)) {
    orvane::cwgen::Keying k;
    set(k);
    return k;
}

// Weighting shifts lengths by a fixed amount: at 70 every mark gains 0.4 units and every gap loses
// 0.4, whatever its kind, and at 30 the reverse.
INSTANTIATE_TEST_SUITE_P(
    Variants, GeneratorKeying,
    testing::Values(KeyingCase{"Textbook", {}, 1, 3, 1, 3, 7, 0},
                    KeyingCase{"Jitter20", keying([](auto& k) { k.jitter = 0.2; }), 1, 3, 1, 3, 7,
                               0.2},
                    KeyingCase{"Dah4", keying([](auto& k) { k.dah_units = 4; }), 1, 4, 1, 3, 7, 0},
                    KeyingCase{"Weighting70", keying([](auto& k) { k.weighting = 70; }), 1.4, 3.4,
                               0.6, 2.6, 6.6, 0},
                    KeyingCase{"Weighting30", keying([](auto& k) { k.weighting = 30; }), 0.6, 2.6,
                               1.4, 3.4, 7.4, 0},
                    KeyingCase{"Marks13Spaces062", keying([](auto& k) {
                                   // Scales multiply instead of shifting: a dash becomes 3 * 1.3 =
                                   // 3.9 and a word gap 7 * 0.62 = 4.34.
                                   k.mark_scale = 1.3;
                                   k.space_scale = 0.62;
                               }),
                               1.3, 3.9, 0.62, 1.86, 4.34, 0},
                    KeyingCase{"WordGap55Jitter10", keying([](auto& k) {
                                   // Only the gap between lines shrinks; the character gap stays
                                   // at 3. Jitter then lets a word gap run from 4.95 to 6.05.
                                   k.word_gap_units = 5.5;
                                   k.jitter = 0.1;
                               }),
                               1, 3, 1, 3, 5.5, 0.1}),
    orvane::test::CaseName());

TEST(GeneratorKeying, JitterDiffersFromSeedToSeed) {
    orvane::cwgen::Keying k;
    k.jitter = 0.1;
    const std::vector<std::string> lines = orvane::cwgen::random_lines(2, 3);
    const auto a = orvane::cwgen::key_texts(lines, Unit, 0.0, k, 1);
    const auto b = orvane::cwgen::key_texts(lines, Unit, 0.0, k, 2);
    // Both runs key the same text, so mark i is the same dot or dash in each; the loop relies on
    // equal counts.
    ASSERT_EQ(a.marks.size(), b.marks.size());
    int same = 0;
    for (std::size_t i = 0; i < a.marks.size(); ++i) {
        same += std::abs((a.marks[i].to - a.marks[i].from) - (b.marks[i].to - b.marks[i].from)) <
                        1e-4 * Unit
                    ? 1
                    : 0;
    }
    // Two independent dots agree this closely about once in a thousand, so one chance match is
    // tolerated, while a seed without effect would match everywhere.
    EXPECT_LT(same, 2);
}

struct FadingCase {
    const char* name;
    orvane::cwgen::FadingShape shape;
    double nulls_per_s;
    // Given as a positive number and negated where it is compared with the gain.
    double depth_db;
};

void PrintTo(const FadingCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneratorFading : public testing::TestWithParam<FadingCase> {};

// Samples the gain over 20 s and slides a window of three neighbouring values along it, counting
// local minima and keeping the extremes.
TEST_P(GeneratorFading, NullsAsDeepAndAsOftenAsAsked) {
    const FadingCase& c = GetParam();
    const orvane::cwgen::Fading fading{c.shape, c.nulls_per_s, c.depth_db, 0.7};
    constexpr double Seconds = 20.0;
    // Half a millisecond puts 1000 samples between nulls even at two a second, so the bottom of a
    // narrow null is not stepped over.
    constexpr double Step = 0.0005;
    double lowest = 1.0;
    double highest = 0.0;
    int nulls = 0;
    double before = orvane::cwgen::fading_gain(fading, 0.0);
    double now = orvane::cwgen::fading_gain(fading, Step);
    for (double t = 2 * Step; t < Seconds; t += Step) {
        const double next = orvane::cwgen::fading_gain(fading, t);
        // Strict on the left and loose on the right, so a flat bottom such as 0.4, 0.3, 0.3, 0.4
        // counts once.
        nulls += now < before && now <= next ? 1 : 0;
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
        before = now;
        now = next;
    }
    // The gain applies to amplitude, hence the factor 20: a null of 20 dB is a gain of 0.1.
    EXPECT_NEAR(20.0 * std::log10(lowest), -c.depth_db, 0.2);
    EXPECT_NEAR(highest, 1.0, 1e-3);
    // The window may cut off a null at either end, so one more or less is accepted: 7 to 9 for 0.4
    // a second.
    EXPECT_NEAR(nulls, c.nulls_per_s * Seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratorFading,
    testing::Values(FadingCase{"Spin10dB1Hz", orvane::cwgen::FadingShape::Spin, 1.0, 10.0},
                    FadingCase{"Spin20dB2Hz", orvane::cwgen::FadingShape::Spin, 2.0, 20.0},
                    FadingCase{"TwoRay20dB04Hz", orvane::cwgen::FadingShape::TwoRay, 0.4, 20.0}),
    orvane::test::CaseName());

/// Power of `samples` at `hz`, over all of them.
double tone_power(const std::vector<float>& samples, double rate, double hz) {
    // Correlates the samples with a rotating phasor at hz, so other frequencies largely cancel.
    // Dividing by the squared count makes the result independent of length: a steady tone of
    // amplitude A gives about A * A / 4, and one keyed half the time a quarter of that.
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    }
    return std::norm(sum) / static_cast<double>(samples.size() * samples.size());
}

TEST(GeneratorQrm, PutsAQsoBesideTheBeaconAtTheAskedLevel) {
    orvane::cwgen::Recipe recipe;
    recipe.qrm = orvane::cwgen::Qrm{220.0, 6.0};
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(6, 4), recipe);
    const double beacon = tone_power(recording.samples, recording.sample_rate_hz, 700.0);
    // The interferer may lie 220 Hz above or below the 700 Hz beacon, so the stronger side is
    // taken.
    const double qrm = std::max(tone_power(recording.samples, recording.sample_rate_hz, 920.0),
                                tone_power(recording.samples, recording.sample_rate_hz, 480.0));
    // The QSO's stations are a few hertz apart and key a different share of the time, so only
    // the order of magnitude is checked: clearly present, near the beacon's level.
    EXPECT_GT(qrm, 0.05 * beacon);
    // The lines listed are the six beacon lines alone; the text of the QSO must not appear among
    // them.
    EXPECT_EQ(recording.lines.size(), 6u);
}

} // namespace
