// A spinning satellite's signal fades in and out many times a beacon. The listener must follow
// the level through the nulls, and a character lost in a null must come out unsure, never
// confidently wrong.

#include "morse/morse_alphabet.hpp"
#include "morse/null_bottoms.hpp"
#include "morse/stretch_evidence.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SpinCase {
    const char* name = "";
    orvane::cwgen::FadingShape shape = orvane::cwgen::FadingShape::Spin;
    double depth_db = 10.0;
    double nulls_per_s = 1.0;
    double snr_db = 3.0;
    int least_exact = 0; ///< lines of the six that must be heard exactly
    unsigned seed = 41;  ///< of the noise; the lines' is two more
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinFading : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinFading, ReadsThroughTheNullsAndFlagsWhatTheyTake) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = GetParam().snr_db;
    recipe.seed = GetParam().seed;
    recipe.fading.shape = GetParam().shape;
    recipe.fading.depth_db = GetParam().depth_db;
    recipe.fading.nulls_per_s = GetParam().nulls_per_s;
    recipe.fading.phase = 1.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(6, GetParam().seed + 2);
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
                    SpinCase{"Minus20dBTwoPathsStrong", TwoRay, 20.0, 0.7, 9.0, 6},
                    // Nearer the noise a -20 dB null swallows whole characters: what it takes
                    // must be flagged, not guessed with confidence.
                    SpinCase{"Minus20dBSlowWeak", Spin, 20.0, 0.3, 3.0, 3},
                    SpinCase{"Minus20dBTwiceASecondWeaker", Spin, 20.0, 2.0, 0.0, 1},
                    // Where an ideal receiver still reads every line, a -20 dB null in a dah
                    // leaves its middle only the null's share of the level: read as key-up it
                    // turns the dah into two dits, so the nulls' steady rate must carry the
                    // key-down level through them, and the line read through them be kept
                    // over the one read without, however sure that one is.
                    SpinCase{"Minus20dBTwiceASecondAtPlus3", Spin, 20.0, 2.0, 3.0, 5},
                    SpinCase{"Minus20dBOnceASecondAtPlus3", Spin, 20.0, 1.0, 3.0, 5},
                    SpinCase{"Minus20dBSlowerAtPlus6", Spin, 20.0, 0.4, 6.0, 4},
                    // At 0 dB the marks between the nulls stand too near the noise for their
                    // peaks alone to tell -20 dB nulls from -10 dB ones, but the key-down they
                    // keep at the nulls' bottoms does; the ideal receiver reads about half the
                    // lines there.
                    SpinCase{"Minus20dBOnceASecondAtZero", Spin, 20.0, 1.0, 0.0, 3, 42},
                    SpinCase{"Minus20dBSlowerAtZero", Spin, 20.0, 0.4, 0.0, 3, 46}),
    orvane::test::CaseName());

/// A -20 dB spin at +6 dB as a cell of the field table renders it: its seed, its null rate and
/// its nulls' phase, in 997ths of a turn.
orvane::cwgen::Recipe deep_spin_at_plus6(std::uint32_t seed, double nulls_per_s, int phase) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = seed;
    recipe.fading.shape = orvane::cwgen::FadingShape::Spin;
    recipe.fading.depth_db = 20.0;
    recipe.fading.nulls_per_s = nulls_per_s;
    recipe.fading.phase = 2.0 * std::numbers::pi * phase / 997.0;
    return recipe;
}

TEST(SpinNullsInTheLine, ASureLineTheNullsReadOtherwiseIsLeftUnsure) {
    // Twice a second -20 dB deep at +6 dB, a null at the end of the dah of the last "N" of
    // T1D5SR9UZN: read without the nulls it is "S", and every character is sure of itself.
    const orvane::cwgen::Recipe recipe = deep_spin_at_plus6(161057, 2.0, 540);
    const std::vector<std::string> sent = orvane::cwgen::random_lines(2, recipe.seed);
    ASSERT_EQ(sent.front(), "T1D5SR9UZN");
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_FALSE(heard.empty());
    const orvane::morse::HeardBeacon& first = heard.front();
    ASSERT_LT(first.time_offset_s, 5.0);
    for (std::size_t i = 0; i < first.chars.size(); ++i) {
        if (first.line[i] != sent.front()[i]) {
            EXPECT_TRUE(first.chars[i].uncertain)
                << first.line << ": '" << first.line[i] << "' at " << i << " with confidence "
                << first.chars[i].confidence;
        }
    }
}

TEST(SpinNullsInTheLine, ALineFoundAtTheLockedSpeedKeepsTheLockThroughLostLines) {
    // 0.4 times a second -20 dB deep at 0 dB, the first 175 s of the field table's cell: the
    // early look reads T10I1VANIP at the locked speed and waits for its word gap, while the
    // stretches before it hold the two lines lost in the nulls. Those misses dropped the lock,
    // and read afresh at a speed measured through the nulls the line came out as T1OAI15A6P.
    orvane::cwgen::Recipe recipe = deep_spin_at_plus6(145213, 0.4, 648);
    recipe.snr_db = 0.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(48, recipe.seed);
    ASSERT_EQ(sent[18], "T10I1VANIP");
    orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    recording.samples.resize(static_cast<std::size_t>(175.0 * recording.sample_rate_hz));

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    const auto line = std::find_if(heard.begin(), heard.end(), [&](const auto& beacon) {
        return std::abs(beacon.time_offset_s - recording.lines[18].start_s) < 0.5;
    });
    ASSERT_NE(line, heard.end());
    EXPECT_EQ(line->line, sent[18]);
}

TEST(SpinNullsInTheLine, TheSpeedIsTheSendersNotTheNulls) {
    // Twice a second -20 dB deep at +3 dB, the first minute of the field table's cell. The
    // nulls cut the marks short and stretch the gaps, and the lengths measured on them fitted
    // the stretch better than textbook ones at a dot 6 % short: the speed lock kept it, every
    // line came out at 21.3-21.5 WPM, and T1ZTFANNMC was read as T1ZTFATNM7, T1HAHP6CXC as
    // T1HADP6CXV.
    orvane::cwgen::Recipe recipe = deep_spin_at_plus6(161054, 2.0, 161054 % 997);
    recipe.snr_db = 3.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(8, recipe.seed);
    ASSERT_EQ(sent[0], "T1ZTFANNMC");
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_GE(heard.size(), 6u);
    int exact = 0;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        EXPECT_NEAR(beacon.wpm, recipe.wpm, 0.02 * recipe.wpm) << beacon.line;
        exact += std::find(sent.begin(), sent.end(), beacon.line) != sent.end() ? 1 : 0;
    }
    EXPECT_GE(exact, 7);
}

TEST(SpinNullsInTheLine, ANullAfterACharacterGapDoesNotEndTheFirstLine) {
    // Once a second -20 dB deep at +6 dB, a null takes the first marks of the "C" of
    // T1DZ0IGXCZ: with the character gap before it the key-up is as long as a word gap. Before
    // any speed is known, the early look there fitted T1DEDTJIGX, every character at nil
    // confidence, to the keying before it and moved on past the line.
    const orvane::cwgen::Recipe recipe = deep_spin_at_plus6(153138, 1.0, 597);
    const std::vector<std::string> sent = orvane::cwgen::random_lines(2, recipe.seed);
    ASSERT_EQ(sent.front(), "T1DZ0IGXCZ");
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_FALSE(heard.empty());
    EXPECT_LT(heard.front().time_offset_s, 3.0);
    EXPECT_EQ(heard.front().line, sent.front());
}

/// A line whose last character the search read with a dit more than sent, at the bottom of a
/// null just after the line, as a cell of the field table renders it.
struct LastCharacterCase {
    const char* name = "";
    std::uint32_t seed = 0;
    double nulls_per_s = 1.0;
    double snr_db = 6.0;
    const char* sent = ""; ///< the first line
};

void PrintTo(const LastCharacterCase& c, std::ostream* os) {
    *os << c.name;
}

class LastCharacterInANull : public testing::TestWithParam<LastCharacterCase> {};

TEST_P(LastCharacterInANull, IsTheOneThatFitsOverTheKeyUpAfterTheLine) {
    // Each line's end claimed the key-up after itself, so the dit more, costing nothing in the
    // null, won the key-up past the sent line's end; the key-up both may claim favours the
    // character sent.
    const LastCharacterCase& c = GetParam();
    orvane::cwgen::Recipe recipe =
        deep_spin_at_plus6(c.seed, c.nulls_per_s, static_cast<int>(c.seed % 997));
    recipe.snr_db = c.snr_db;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(2, recipe.seed);
    ASSERT_EQ(sent.front(), c.sent);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_FALSE(heard.empty());
    const orvane::morse::HeardBeacon& first = heard.front();
    ASSERT_LT(first.time_offset_s, 3.0);
    EXPECT_EQ(first.line, sent.front());
}

INSTANTIATE_TEST_SUITE_P(SpinNulls, LastCharacterInANull,
                         testing::Values(LastCharacterCase{"GReadAsZ", 70, 1.0, 6.0, "T17X5CVE6G"},
                                         LastCharacterCase{"UReadAsF", 87, 2.0, 3.0, "T1X68J8VDU"}),
                         orvane::test::CaseName());

/// A line one of whose payload characters the search read with the dot at a null's bottom that
/// tells a dah from two dits and their gap the wrong way, as a cell of the field table renders
/// it: the line is the last of those rendered.
struct NullBottomCase {
    const char* name = "";
    std::uint32_t seed = 0;
    double nulls_per_s = 1.0;
    double snr_db = 6.0;
    std::size_t lines = 1; ///< rendered from the cell's first
    const char* sent = ""; ///< the last line
};

void PrintTo(const NullBottomCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterAtANullsBottom : public testing::TestWithParam<NullBottomCase> {};

TEST_P(CharacterAtANullsBottom, IsReadByOneCoherentWindowOverTheDotThatDecides) {
    // The search's half-dot windows each hold half the deciding dot's energy, some 8 dB over
    // the noise at a -20 dB null's bottom at +6 dB, and the sum of their ratios read the two
    // dits of 7 as Q's dah, or J's dah as 3's two dits.
    const NullBottomCase& c = GetParam();
    orvane::cwgen::Recipe recipe =
        deep_spin_at_plus6(c.seed, c.nulls_per_s, static_cast<int>(c.seed % 997));
    recipe.snr_db = c.snr_db;
    std::vector<std::string> sent = orvane::cwgen::random_lines(c.lines, recipe.seed);
    ASSERT_EQ(sent.back(), c.sent);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    const auto last = std::find_if(heard.begin(), heard.end(), [&](const auto& beacon) {
        return std::abs(beacon.time_offset_s - recording.lines.back().start_s) < 0.5;
    });
    ASSERT_NE(last, heard.end());
    EXPECT_EQ(last->line, sent.back());
}

INSTANTIATE_TEST_SUITE_P(
    SpinNulls, CharacterAtANullsBottom,
    testing::Values(NullBottomCase{"TwoDitsReadAsADah", 145219, 0.4, 6.0, 3, "T174IV471M"},
                    NullBottomCase{"ADahReadAsTwoDits", 153135, 1.0, 3.0, 25, "T1H2MKJFNX"}),
    orvane::test::CaseName());

/// The key-down frames of `line` keyed at `unit` frames a dot with textbook lengths, as a
/// reading lays them out, and each frame's key state.
struct LaidOut {
    orvane::morse::SearchOutcome outcome;
    std::vector<bool> down;
};

LaidOut laid_out(const std::string& line, double unit) {
    LaidOut laid;
    laid.outcome.found = true;
    for (std::size_t c = 0; c < line.size(); ++c) {
        const int symbol = orvane::morse::symbol_index(line[c]);
        laid.outcome.symbols[c] = symbol;
        const auto& pattern = orvane::morse::Alphabet[static_cast<std::size_t>(symbol)].pattern;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const auto start = static_cast<double>(laid.down.size());
            laid.down.resize(laid.down.size() + (pattern[e] == '-' ? 3 : 1) * std::size_t(unit),
                             true);
            laid.outcome.marks[c][e] = {start, static_cast<double>(laid.down.size())};
            laid.down.resize(
                laid.down.size() + (e + 1 < pattern.size() ? 1 : 3) * std::size_t(unit), false);
        }
    }
    return laid;
}

constexpr double NullUnit = 24.0; ///< frames a dot, 20 WPM

/// `text` ("T1K23WQ6L7" unless told) keyed at `amplitude` a frame against noise of energy 1,
/// through nulls twice a second that leave `floor` of the power (-20 dB unless told), one a dot
/// and a half into its third character (the middle of K's dah), as evidence and as its reading.
struct NulledLine {
    LaidOut laid;
    orvane::morse::Evidence evidence;
};

NulledLine nulled_line(double amplitude, double floor = 0.01,
                       const std::string& text = "T1K23WQ6L7") {
    NulledLine line{laid_out(text, NullUnit), {}};
    const double null_at = line.laid.outcome.marks[2][0][0] + 1.5 * NullUnit;
    const double period = 400.0 / 2.0;
    std::mt19937 rng(5);
    std::normal_distribution<float> gauss(0.0f, std::sqrt(0.5f));
    std::vector<std::complex<float>> sums;
    const std::vector<bool>& down = line.laid.down;
    for (std::size_t k = 0; k < down.size() + 3 * std::size_t(NullUnit); ++k) {
        const double s = std::sin(std::numbers::pi * (static_cast<double>(k) - null_at) / period);
        const double gain = std::sqrt(s * s + floor * (1.0 - s * s));
        const bool keyed = k < down.size() && down[k];
        sums.emplace_back(static_cast<float>(keyed ? amplitude * gain : 0.0) + gauss(rng),
                          gauss(rng));
    }
    const std::vector<float> noise(sums.size(), 1.0f);
    line.evidence = orvane::morse::evidence_at(sums, noise, orvane::morse::window_width(NullUnit));
    return line;
}

TEST(SpinNullsInTheEvidence, ADahsMiddleInANullReadsAsKeyDownWhileAGapAwayFromOneStaysKeyUp) {
    // A window of a dot some 250 over noise, about +4.5 dB in 2500 Hz.
    NulledLine line = nulled_line(3.2);
    const orvane::morse::SearchOutcome& outcome = line.laid.outcome;
    const auto ratio = [&](double from, double to) {
        return line.evidence.prefix.llr[static_cast<std::size_t>(to)] -
               line.evidence.prefix.llr[static_cast<std::size_t>(from)];
    };
    // The dah's middle dot, and the gap between the first dits of 2, a dot past the next null.
    const double middle_from = outcome.marks[2][0][0] + NullUnit;
    const double middle_to = outcome.marks[2][0][1] - NullUnit;
    const double gap_from = outcome.marks[3][0][1];
    const double gap_to = outcome.marks[3][1][0];
    const double steady_middle = ratio(middle_from, middle_to);
    ASSERT_NE(orvane::morse::follow_nulls(line.evidence, outcome, NullUnit),
              orvane::morse::NullsRead::No);
    EXPECT_LT(steady_middle, 0.0) << "the steady level takes the null for key-up";
    EXPECT_GT(ratio(middle_from, middle_to), 0.0);
    EXPECT_LT(ratio(gap_from, gap_to), -3.0);
}

TEST(SpinNullsInTheEvidence, DeepNullsNearTheNoiseAreFollowedWhereTheirBottomsShowThemDeep) {
    // A window of a dot some 130 over noise, about 0 dB, where an ideal receiver still reads
    // half the lines through -20 dB nulls twice a second: the marks keep almost nothing at the
    // nulls' bottoms, which no -10 dB null leaves them.
    NulledLine line = nulled_line(2.3);
    const orvane::morse::SearchOutcome& outcome = line.laid.outcome;
    const double middle_from = outcome.marks[2][0][0] + NullUnit;
    const double middle_to = outcome.marks[2][0][1] - NullUnit;
    ASSERT_EQ(orvane::morse::follow_nulls(line.evidence, outcome, NullUnit),
              orvane::morse::NullsRead::NearNoise);
    EXPECT_GT(line.evidence.prefix.llr[static_cast<std::size_t>(middle_to)] -
                  line.evidence.prefix.llr[static_cast<std::size_t>(middle_from)],
              0.0);
}

TEST(SpinNullsInTheEvidence, DeepNullsUnderTheNoiseAreFollowedToo) {
    // A window of a dot some 75 over noise, about -3 dB: without the nulls every line an ideal
    // receiver still reads there is lost in them.
    NulledLine line = nulled_line(1.75);
    ASSERT_EQ(orvane::morse::follow_nulls(line.evidence, line.laid.outcome, NullUnit),
              orvane::morse::NullsRead::NearNoise);
}

TEST(SpinNullsInTheEvidence, MarksNearTheNoiseKeepTheEvidenceAsItWas) {
    // About 0 dB a -10 dB spin's nulls fit as deeper ones, and reading them that deep costs
    // lines; and further down even -20 dB nulls leave the marks too weak to place them by.
    for (const auto& [amplitude, floor] : {std::pair{2.3, 0.1}, std::pair{1.4, 0.01}}) {
        NulledLine line = nulled_line(amplitude, floor);
        const std::vector<double> before = line.evidence.prefix.llr;
        EXPECT_EQ(orvane::morse::follow_nulls(line.evidence, line.laid.outcome, NullUnit),
                  orvane::morse::NullsRead::No)
            << "amplitude " << amplitude << ", floor " << floor;
        EXPECT_EQ(line.evidence.prefix.llr, before);
    }
}

TEST(SpinNullsInTheReading, TheDotAtANullsBottomThatTellsADahFromTwoDitsIsReadCoherently) {
    // K and V differ only in the middle dot of K's dah, here at a null's bottom; the search
    // read the other one by a little. A coherent window over that dot decides, in either way.
    for (const auto& [keyed, read] : {std::pair{"T1K23WQ6L7", 'V'}, std::pair{"T1V23WQ6L7", 'K'}}) {
        NulledLine line = nulled_line(8.0, 0.01, keyed);
        ASSERT_NE(orvane::morse::follow_nulls(line.evidence, line.laid.outcome, NullUnit),
                  orvane::morse::NullsRead::No);
        orvane::morse::SearchOutcome outcome =
            laid_out(std::string("T1") + read + "23WQ6L7", NullUnit).outcome;
        const auto k = static_cast<std::size_t>(orvane::morse::symbol_index('K'));
        const auto v = static_cast<std::size_t>(orvane::morse::symbol_index('V'));
        const auto chosen = static_cast<std::size_t>(orvane::morse::symbol_index(read));
        outcome.alternatives[2][k == chosen ? v : k] = -1.0;
        // The 2 after it and its rival of its length, 8, differ where the nulls leave them whole.
        outcome.alternatives[3].fill(-5.0);
        outcome.alternatives[3][static_cast<std::size_t>(orvane::morse::symbol_index('2'))] = 0.0;
        const auto rivals_of_two = outcome.alternatives[3];

        orvane::morse::weigh_null_bottoms(outcome, line.evidence);

        EXPECT_EQ(orvane::morse::Alphabet[static_cast<std::size_t>(outcome.symbols[2])].letter,
                  keyed[2]);
        EXPECT_EQ(outcome.alternatives[3], rivals_of_two);
        const auto& marks = outcome.marks[2];
        const auto sent = laid_out(keyed, NullUnit).outcome.marks[2];
        for (std::size_t m = 0; m < marks.size(); ++m) {
            EXPECT_NEAR(marks[m][0], sent[m][0], 0.01) << keyed << " mark " << m;
            EXPECT_NEAR(marks[m][1], sent[m][1], 0.01) << keyed << " mark " << m;
        }
    }
}

TEST(SpinNullsInTheReading, WithoutFollowedNullsTheSearchsReadingStands) {
    NulledLine line = nulled_line(8.0);
    orvane::morse::SearchOutcome outcome = laid_out("T1V23WQ6L7", NullUnit).outcome;
    outcome.alternatives[2][static_cast<std::size_t>(orvane::morse::symbol_index('K'))] = -1.0;
    const std::array<int, orvane::morse::BeaconLength> before = outcome.symbols;

    orvane::morse::weigh_null_bottoms(outcome, line.evidence);

    EXPECT_EQ(outcome.symbols, before);
}

} // namespace
