// Checks made on a line once it is read: whether the keying under it holds a word gap, and
// the merging of what several tone tracks heard.

#include "morse/beacon_merging.hpp"
#include "morse/char_confidence.hpp"
#include "morse/keying_speed.hpp"
#include "morse/line_keying.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Unit = 24.0; ///< frames a dot, 20 WPM

/// Frames of keying `units` ('1' a dot of key-down, '0' of key-up), each frame's sum of
/// amplitude `amplitude` against noise of energy 1, the amplitude times `faded` in the dots
/// marked 'f'.
struct Frames {
    std::vector<std::complex<float>> sums;
    std::vector<float> noise;
};

Frames keyed(const std::string& units, double amplitude, double faded = 1.0) {
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss(0.0f, std::sqrt(0.5f));
    Frames frames;
    for (const char unit : units) {
        for (int k = 0; k < static_cast<int>(Unit); ++k) {
            const double level = unit == '1' ? amplitude : unit == 'f' ? amplitude * faded : 0.0;
            frames.sums.emplace_back(static_cast<float>(level) + gauss(rng), gauss(rng));
            frames.noise.push_back(1.0f);
        }
    }
    return frames;
}

/// The dots of keying `patterns` ('.' and '-' each, one a character) with `gap` dots of
/// key-up between characters and `long_gap` after the character at `long_after`.
std::string units_of(const std::vector<std::string>& patterns, int gap, int long_after = -1,
                     int long_gap = 0) {
    std::string units;
    for (std::size_t c = 0; c < patterns.size(); ++c) {
        for (std::size_t e = 0; e < patterns[c].size(); ++e) {
            units += patterns[c][e] == '-' ? "111" : "1";
            units += e + 1 < patterns[c].size() ? "0" : "";
        }
        if (c + 1 < patterns.size()) {
            units += std::string(static_cast<int>(c) == long_after ? long_gap : gap, '0');
        }
    }
    return units;
}

/// "T1AEEEEEE5": T, 1, A, six E and 5.
const std::vector<std::string> Line{"-", ".----", ".-", ".", ".", ".", ".", ".", ".", "....."};

struct GapCase {
    const char* name;
    int gap;        ///< character gap, dots
    int long_after; ///< character a longer gap follows, -1: none
    int long_gap;
    double amplitude;
    bool word_gap;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class LineKeying : public testing::TestWithParam<GapCase> {};

TEST_P(LineKeying, TellsAWordGapInsideFromCharacterGaps) {
    const GapCase& c = GetParam();
    const Frames frames = keyed(units_of(Line, c.gap, c.long_after, c.long_gap), c.amplitude);
    EXPECT_EQ(orvane::morse::word_gap_inside(frames.sums, frames.noise, Unit).has_value(),
              c.word_gap);
}

INSTANTIATE_TEST_SUITE_P(Gaps, LineKeying,
                         testing::Values(GapCase{"CharacterGaps", 3, -1, 0, 2.0, false},
                                         GapCase{"OneStretchedGap", 3, 4, 4, 2.0, false},
                                         GapCase{"FarnsworthGaps", 8, 4, 9, 2.0, false},
                                         GapCase{"SixDotWordGap", 3, 4, 6, 2.0, true},
                                         GapCase{"SevenDotWordGap", 3, 2, 7, 2.0, true},
                                         GapCase{"StrongWordGap", 3, 4, 7, 6.0, true},
                                         GapCase{"WordGapInNoise", 3, 4, 7, 0.4, false}),
                         orvane::test::CaseName());

TEST(LineKeying, AFadedMarkBesideACharacterGapIsNoWordGap) {
    // The second E, between two character gaps, 10 dB down.
    std::string units = units_of(Line, 3);
    const std::size_t second_e = units_of({"-", ".----", ".-", "."}, 3).size() + 3;
    units[second_e] = 'f';
    const Frames frames = keyed(units, 2.0, 0.316);
    EXPECT_FALSE(orvane::morse::word_gap_inside(frames.sums, frames.noise, Unit));
}

TEST(LineKeying, ASpinNullAcrossACharacterGapIsNoWordGap) {
    // "T1MMKOMED5" 10 dB above the noise at the bottom of -20 dB spin nulls: where a null takes
    // the ends of the dahs beside a character gap, the key-up runs on for five dots, and its
    // middle keeps too little to show marks; twice a second a narrower null takes the end of
    // one mark only, and the marks it keeps in the key-up stay faint.
    struct Null {
        double dots_per_null;
        double at; ///< dots from the line's start
    };
    const std::string units =
        units_of({"-", ".----", "--", "--", "-.-", "---", "--", ".", "-..", "....."}, 3);
    for (const Null null : {Null{16.0, 10.5}, Null{8.0, 12.5}}) {
        SCOPED_TRACE(null.dots_per_null);
        Frames frames = keyed(units, 6.0);
        for (std::size_t k = 0; k < frames.sums.size(); ++k) {
            const double angle =
                std::numbers::pi * (static_cast<double>(k) / Unit - null.at) / null.dots_per_null;
            const double gain = std::sqrt(std::sin(angle) * std::sin(angle) +
                                          0.01 * std::cos(angle) * std::cos(angle));
            if (units[k / static_cast<std::size_t>(Unit)] == '1') {
                frames.sums[k] -= static_cast<float>(6.0 * (1.0 - gain));
            }
        }
        EXPECT_FALSE(orvane::morse::word_gap_inside(frames.sums, frames.noise, Unit));
    }
}

/// Frames of keying `units` at `amplitude` through -20 dB spin nulls every `dots_per_null`
/// dots, one `at` dots from the start.
Frames spin_faded(const std::string& units, double amplitude, double dots_per_null, double at) {
    Frames frames = keyed(units, amplitude);
    for (std::size_t k = 0; k < frames.sums.size(); ++k) {
        const double angle =
            std::numbers::pi * (static_cast<double>(k) / Unit - at) / dots_per_null;
        const double gain =
            std::sqrt(std::sin(angle) * std::sin(angle) + 0.01 * std::cos(angle) * std::cos(angle));
        if (units[k / static_cast<std::size_t>(Unit)] == '1') {
            frames.sums[k] -= static_cast<float>(amplitude * (1.0 - gain));
        }
    }
    return frames;
}

struct SpinCase {
    const char* name;
    double dots_per_null;
    double amplitude; ///< 2.8 gives windows of a dot some 190 over noise, 3.5 some 300, 2.3
                      ///< some 130 (about 0 dB in 2500 Hz at 20 WPM)
    double at;
    int word_gap_dots; ///< key-up after the fifth character, 0: a character gap
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinNulls : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinNulls, ANullAtACharacterGapIsNoWordGapWhileAWordGapStays) {
    // "T1K23WQ6L7" through nulls that recur at a steady rate, one where the key-up after a
    // character runs on for five dots, its middle keeping too little of the level to show the
    // marks and only one edge sloping, or both sloping where the marks stand too weak for the
    // slopes alone to tell.
    const SpinCase& c = GetParam();
    const std::string units =
        units_of({"-", ".----", "-.-", "..---", "...--", ".--", "--.-", "-....", ".-..", "--..."},
                 3, c.word_gap_dots > 0 ? 4 : -1, c.word_gap_dots);
    const Frames frames = spin_faded(units, c.amplitude, c.dots_per_null, c.at);
    EXPECT_EQ(orvane::morse::word_gap_inside(frames.sums, frames.noise, Unit).has_value(),
              c.word_gap_dots > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Nulls, SpinNulls,
    testing::Values(SpinCase{"TwiceASecondWeak", 8.33, 2.8, 2.0, 0},
                    SpinCase{"TwiceASecondStrong", 8.33, 3.5, 5.0, 0},
                    SpinCase{"OnceASecondWeak", 16.7, 2.8, 9.5, 0},
                    SpinCase{"OnceASecondStrong", 16.7, 3.5, 17.0, 0},
                    SpinCase{"EveryTwoAndAHalfSecondsStrong", 41.7, 3.5, 1.0, 0},
                    SpinCase{"WordGapTwiceASecond", 8.33, 3.5, 0.0, 7},
                    SpinCase{"WordGapOnceASecond", 16.7, 2.8, 5.0, 7},
                    SpinCase{"WordGapEveryTwoAndAHalfSeconds", 41.7, 2.8, 0.0, 7},
                    // At 0 dB an ideal receiver still reads half the lines through -20 dB
                    // nulls twice a second, and a null at a character gap must not drop them.
                    SpinCase{"TwiceASecondNearTheNoise", 8.33, 2.3, 2.0, 0},
                    SpinCase{"OnceASecondNearTheNoise", 16.7, 2.3, 9.5, 0},
                    SpinCase{"WordGapTwiceASecondNearTheNoise", 8.33, 2.3, 0.0, 7}),
    orvane::test::CaseName());

TEST(LineKeying, KeyedLengthFollowsTheCharactersAndSpeed) {
    orvane::morse::HeardBeacon beacon;
    beacon.line = "T1EEEEEEEE";
    beacon.wpm = 20.0;
    // T 3, 1 17, eight E 1 each, nine character gaps of 3: 55 dots of 60 ms.
    EXPECT_NEAR(orvane::morse::keyed_seconds(beacon), 55 * 0.06, 1e-9);
}

// A station keying "T1" groups split by a word gap, machine-keyed like the satellite, as
// ordinary traffic holds it: "... T1OZ9 O00N0 ...". Read across the gap it makes a line of
// the beacon's shape, which must never be printed as one.
TEST(LineKeying, TwoWordsOfMachineKeyingGiveNoTrustedLine) {
    std::mt19937 rng(6);
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = 6;
    orvane::cwgen::Sender sender = orvane::cwgen::random_sender(rng, 757.0, 0.5);
    sender.keying.jitter = 0.0;
    sender.keying.dah_units = 3.0;
    sender.keying.word_gap_units = std::uniform_real_distribution<double>(5.0, 7.0)(rng);
    std::vector<std::string> overs;
    for (int i = 0; i < 20; ++i) {
        overs.push_back(orvane::cwgen::lookalike_over(rng));
    }
    recipe.others.push_back(orvane::cwgen::repeated_overs(rng, sender, overs, 2.0, 120.0));
    recipe.tail_s = 120.0;

    for (const orvane::morse::HeardBeacon& beacon :
         orvane::cwgen::listen(orvane::cwgen::render({}, recipe))) {
        EXPECT_FALSE(orvane::morse::line_trusted(beacon)) << beacon.line;
    }
}

struct JoinedCase {
    const char* name;
    const char* text; ///< what the station keyed: a "T1" group, a word gap, another group
    double wpm;
    double weighting; ///< percent
    double word_gap;  ///< dots
    double snr_db;
};

void PrintTo(const JoinedCase& c, std::ostream* os) {
    *os << c.name;
}

class JoinedWords : public testing::TestWithParam<JoinedCase> {};

orvane::cwgen::Recording joined_words(const JoinedCase& c, bool as_beacon) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = c.snr_db;
    recipe.seed = 11;
    recipe.wpm = c.wpm;
    recipe.keying.weighting = c.weighting;
    recipe.keying.word_gap_units = c.word_gap;
    if (as_beacon) {
        std::string line = c.text;
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        return orvane::cwgen::render({line}, recipe);
    }
    orvane::cwgen::Sender sender;
    sender.tone_hz = recipe.tone_hz;
    sender.amplitude = recipe.amplitude;
    sender.wpm = c.wpm;
    sender.keying = recipe.keying;
    // Keyed over and over, as a station sending groups does, for its speed and fist to show.
    const std::string over = std::string("RST 599 ") + c.text + " TEMP 24 DE EA4V K";
    std::mt19937 rng(11);
    recipe.others.push_back(
        orvane::cwgen::repeated_overs(rng, sender, {over}, recipe.lead_s, 60.0));
    recipe.tail_s = 60.0;
    return orvane::cwgen::render({}, recipe);
}

// Machine keying that joins a "T1" group to the next across a short word gap is read as a
// line whose reading puts a mark in the gap: a dah of "1" where "J" ended, a dit of "4" before
// "V". Too weak for the key-up to show plainly, the line must still not come out trusted,
// while the same characters keyed as a beacon do.
TEST_P(JoinedWords, AcrossAShortWordGapGiveNoTrustedLine) {
    const JoinedCase& c = GetParam();
    for (const orvane::morse::HeardBeacon& beacon : orvane::cwgen::listen(joined_words(c, false))) {
        EXPECT_FALSE(orvane::morse::line_trusted(beacon)) << beacon.line;
    }
    const std::vector<orvane::morse::HeardBeacon> beacon =
        orvane::cwgen::listen(joined_words(c, true));
    ASSERT_EQ(beacon.size(), 1u);
    EXPECT_TRUE(orvane::morse::line_trusted(beacon[0])) << beacon[0].line;
}

INSTANTIATE_TEST_SUITE_P(
    Lookalikes, JoinedWords,
    testing::Values(JoinedCase{"DahInTheGap", "T1KWV7J QVP", 23.2, 49.4, 6.8, -5.0},
                    JoinedCase{"DahInTheGapDeeper", "T1KWV7J QVP", 23.2, 49.4, 6.8, -6.0},
                    JoinedCase{"DitInTheGap", "T1SPPV VZLI", 19.9, 58.9, 5.1, -5.0}),
    orvane::test::CaseName());

orvane::morse::HeardBeacon heard(const std::string& line, double at_s, double tone_hz,
                                 double confidence = 0.999) {
    orvane::morse::HeardBeacon beacon;
    beacon.line = line;
    beacon.time_offset_s = at_s;
    beacon.tone_hz = tone_hz;
    beacon.wpm = 20.0;
    for (orvane::morse::CharGuess& guess : beacon.chars) {
        guess.confidence = confidence;
    }
    return beacon;
}

struct CopyCase {
    const char* name;
    orvane::morse::HeardBeacon other;
    bool same;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class SameTransmission : public testing::TestWithParam<CopyCase> {};

TEST_P(SameTransmission, JoinsOnlyCopiesOfOneLine) {
    const orvane::morse::HeardBeacon first = heard("T1ABCDEFGH", 10.0, 700.0);
    EXPECT_EQ(orvane::morse::same_transmission(first, GetParam().other), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SameTransmission,
    testing::Values(CopyCase{"SidebandTrack", heard("T1ABCDEFXH", 10.05, 780.0), true},
                    CopyCase{"LeakIntoANeighbour", heard("T1ABCDEFGK", 10.0, 900.0), true},
                    CopyCase{"OtherLineOnANeighbour", heard("T1K5P29TWO", 10.0, 900.0), false},
                    CopyCase{"NextLineOnTheSameTone", heard("T1ABCDEFGH", 16.0, 700.0), false}),
    orvane::test::CaseName());

TEST(BeaconMerger, ReportsTheBestSupportedCopyOnce) {
    orvane::morse::BeaconMerger merger;
    merger.add({heard("T1ABCDEXGH", 10.0, 780.0, 0.9), 2}, 20.0);
    merger.add({heard("T1ABCDEFGH", 10.02, 700.0), 1}, 20.2);
    merger.add({heard("T1ABCDEFGH", 10.0, 700.0), 3}, 30.0); // a late copy
    std::vector<orvane::morse::TrackBeacon> out;
    merger.release(20.4, false, out);
    EXPECT_TRUE(out.empty()) << "held for copies from other tracks";
    merger.release(20.6, false, out);
    merger.release(30.0, true, out);

    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].beacon.line, "T1ABCDEFGH");
    EXPECT_EQ(out[0].track, 1u);
}

TEST(BeaconMerger, MarksALineKeyedAtOnceOffTheBeaconsTrackUnsure) {
    orvane::morse::BeaconMerger merger;
    std::vector<orvane::morse::TrackBeacon> out;
    merger.add({heard("T1AAAAAAAA", 2.0, 700.0), 1}, 8.0);
    merger.release(9.0, false, out);
    // The next beacon on the same track, and another station's line at the same time.
    merger.add({heard("T1K5P29TWO", 10.5, 920.0, 1.0), 2}, 17.0);
    merger.add({heard("T1BBBBBBBB", 10.0, 700.0, 0.99), 1}, 17.1);
    merger.release(20.0, true, out);

    ASSERT_EQ(out.size(), 3u);
    for (const orvane::morse::TrackBeacon& found : out) {
        const bool beacon_track = found.track == 1;
        for (const orvane::morse::CharGuess& guess : found.beacon.chars) {
            EXPECT_EQ(guess.uncertain, !beacon_track) << found.beacon.line;
        }
    }
}

} // namespace
