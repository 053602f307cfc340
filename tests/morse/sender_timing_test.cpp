#include "morse/keying_runs.hpp"
#include "morse/keying_timing.hpp"
#include "tests/morse/support/cw_fading.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"
#include "tests/morse/support/sound_file_reader.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct FistCase {
    const char* name;
    orvane::cwgen::Keying keying;
    double wpm = 20.0;
    std::optional<double> snr_db = 6.0; ///< none: no noise at all
    /// How far the speed read may be off: a +-20 % fist's lines stray further between them.
    double speed_share = 0.03;
};

orvane::cwgen::Keying fist(double dah, double weighting, double word_gap, double jitter) {
    orvane::cwgen::Keying keying;
    keying.dah_units = dah;
    keying.weighting = weighting;
    keying.word_gap_units = word_gap;
    keying.jitter = jitter;
    return keying;
}

/// A badly set keyer: every mark stretched, every key-up shrunk.
orvane::cwgen::Keying stretched_marks(double marks, double spaces) {
    orvane::cwgen::Keying keying;
    keying.mark_scale = marks;
    keying.space_scale = spaces;
    return keying;
}

/// Weighting 30 as unixcw's cw keys it: the dot shrunk to 0.6, the dah kept at three dots,
/// the key-up after each element making up the difference, character and word gaps textbook.
/// Its short marks and long key-ups look like keying at twice the speed.
orvane::cwgen::Keying scaled_light_dots() {
    orvane::cwgen::Keying keying;
    keying.mark_scale = 0.6;
    keying.space_scale = 1.5;
    keying.character_gap_units = 3.0 / 1.5;
    keying.word_gap_units = 7.0 / 1.5;
    return keying;
}

/// The lengths the runs show of unixcw's cw at weighting 30 (cw -w 20 -k 30), in its own dots:
/// dots of half a dot, dahs of 1.62, element gaps of 1.5 and character gaps of 2.92.
orvane::cwgen::Keying unixcw_light_dots() {
    orvane::cwgen::Keying keying;
    keying.mark_scale = 0.5;
    keying.dah_units = 1.62 / 0.5;
    keying.space_scale = 1.5;
    keying.character_gap_units = 2.92 / 1.5;
    keying.word_gap_units = 7.0 / 1.5;
    return keying;
}

/// Farnsworth spacing: characters keyed at full speed, the gaps between them stretched as for
/// a slower one (25 WPM characters at 15 WPM).
orvane::cwgen::Keying farnsworth() {
    orvane::cwgen::Keying keying;
    keying.character_gap_units = 8.3;
    keying.word_gap_units = 19.3;
    return keying;
}

/// `count` random lines (from `lines_seed`) keyed with `fist` in noise from `seed`, and what the
/// listener hears of them.
struct FistHeard {
    std::vector<std::string> sent;
    std::vector<orvane::morse::HeardBeacon> heard;
};

FistHeard hear_fist(const FistCase& fist, std::uint32_t seed, int count, std::uint32_t lines_seed) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = fist.snr_db;
    recipe.keying = fist.keying;
    recipe.wpm = fist.wpm;
    recipe.seed = seed;
    FistHeard result;
    result.sent = orvane::cwgen::random_lines(count, lines_seed);
    result.heard = orvane::cwgen::listen(orvane::cwgen::render(result.sent, recipe));
    return result;
}

/// How many of `heard` are exactly one of the lines `sent`.
int exact_lines(const std::vector<std::string>& sent,
                const std::vector<orvane::morse::HeardBeacon>& heard) {
    return static_cast<int>(
        std::count_if(heard.begin(), heard.end(), [&](const orvane::morse::HeardBeacon& beacon) {
            return std::find(sent.begin(), sent.end(), beacon.line) != sent.end();
        }));
}

class SendersOwnTiming : public testing::TestWithParam<FistCase> {};

// A real keyer is rarely textbook: every line must still be read, at the sender's true speed.
// Weighting trades key-up for key-down and keeps the speed; stretched marks with shrunk key-ups
// key a dot and its key-up in less time, which is a faster speed.
TEST_P(SendersOwnTiming, DecodesEveryLineAtTheTrueSpeed) {
    const FistCase& fist = GetParam();
    const double true_wpm = fist.wpm * 2.0 / (fist.keying.mark_scale + fist.keying.space_scale);

    const auto [sent, heard] = hear_fist(fist, 23, 4, 31);

    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        EXPECT_NEAR(beacon.wpm, true_wpm, GetParam().speed_share * true_wpm) << beacon.line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fists, SendersOwnTiming,
    testing::Values(
        FistCase{"LightDah2_5", fist(2.5, 50, 7, 0)}, FistCase{"LightDah2_6", fist(2.6, 50, 7, 0)},
        FistCase{"HeavyDah3_6", fist(3.6, 50, 7, 0)}, FistCase{"HeavyDah4_0", fist(4.0, 50, 7, 0)},
        FistCase{"Weighting30", fist(3.0, 30, 7, 0)}, FistCase{"Weighting70", fist(3.0, 70, 7, 0)},
        FistCase{"Weighting30At30Wpm", fist(3.0, 30, 7, 0), 30},
        FistCase{"ScaledLightDots", scaled_light_dots()},
        FistCase{"ScaledLightDotsAt0Db", scaled_light_dots(), 20, 0},
        FistCase{"Weighting70At12Wpm", fist(3.0, 70, 7, 0), 12},
        // Deep in noise a light fist's shrunk dots look like a sender twice as fast.
        FistCase{"Weighting30At12WpmInNoise", fist(3.0, 30, 7, 0), 12, -9, 0.05},
        FistCase{"StretchedMarks", stretched_marks(1.3, 0.62), 20, 9},
        FistCase{"ShortWordGap5", fist(3.0, 50, 5, 0)},
        FistCase{"ShortWordGap5_5", fist(3.0, 50, 5.5, 0)},
        FistCase{"LongWordGap10", fist(3.0, 50, 10, 0)},
        FistCase{"Jitter10Percent", fist(3.0, 50, 7, 0.10)},
        FistCase{"Jitter10At30Wpm", fist(3.0, 50, 7, 0.10), 30},
        FistCase{"Jitter20Percent", fist(3.0, 50, 7, 0.20), 20, 6, 0.05},
        FistCase{"Jitter20At12Wpm", fist(3.0, 50, 7, 0.20), 12, 6, 0.05},
        FistCase{"Jitter20At30Wpm", fist(3.0, 50, 7, 0.20), 30, 6, 0.05},
        FistCase{"Farnsworth", farnsworth()}),
    [](const auto& test) { return std::string(test.param.name); });

class FistsDeepInNoise : public testing::TestWithParam<FistCase> {};

// Too deep in noise for the runs to tell the sender's lengths, the line is still read with
// them: searched with textbook lengths, a weighted or long-dah fist reads as other characters
// or not at all. One line in four may be lost to the noise.
TEST_P(FistsDeepInNoise, ReadsMostLinesWithTheSendersLengths) {
    const auto [sent, heard] = hear_fist(GetParam(), 71, 4, 73);

    int exact = 0;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        exact += std::count(sent.begin(), sent.end(), beacon.line) > 0 ? 1 : 0;
        // Lengths guessed among a few fists are near the sender's only: a fixed grid of marks
        // off by a few tenths of a dot was once sure of a wrong character.
        for (const orvane::morse::CharGuess& guess : beacon.chars) {
            EXPECT_LE(guess.confidence, 0.98) << beacon.line;
        }
    }
    EXPECT_GE(exact, 3) << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

INSTANTIATE_TEST_SUITE_P(
    Fists, FistsDeepInNoise,
    testing::Values(FistCase{"Weighting70At30Wpm", fist(3.0, 70, 7, 0), 30, -6},
                    FistCase{"Dah2_5At30Wpm", fist(2.5, 50, 7, 0), 30, -9},
                    FistCase{"Dah4_0At30Wpm", fist(4.0, 50, 7, 0), 30, -9},
                    FistCase{"StretchedMarksAt20Wpm", stretched_marks(1.3, 0.62), 20, -9}),
    [](const auto& test) { return std::string(test.param.name); });

class LightFistsClearly : public testing::TestWithParam<FistCase> {};

// Well above the noise a light fist's line is read with every character sure: searched on
// evidence smoothed for the dot, its short dots blur into the key-up around them and longer
// marks fit them as well, so that the last character of the line was often in doubt between
// itself and itself with one more dot.
TEST_P(LightFistsClearly, ReadsEveryCharacterSure) {
    const auto [sent, heard] = hear_fist(GetParam(), 37, 6, 41);

    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        for (const orvane::morse::CharGuess& guess : beacon.chars) {
            EXPECT_FALSE(guess.uncertain) << beacon.line << " " << guess.confidence;
        }
    }
}

// Without noise the key-up after the line leaves no doubt at all: a last character with one
// more dot than sent (W as P, T as N) claimed as much key-up again after its own end, which
// made up for the silence under the extra dot, and left 11 of 24 lines of cw unprinted.
INSTANTIATE_TEST_SUITE_P(Fists, LightFistsClearly,
                         testing::Values(FistCase{"Weighting30", fist(3.0, 30, 7, 0), 20, 9},
                                         FistCase{"Weighting30At30Wpm", fist(3.0, 30, 7, 0), 30, 9},
                                         FistCase{"UnixcwLightDotsWithoutNoise",
                                                  unixcw_light_dots(), 20, std::nullopt}),
                         [](const auto& test) { return std::string(test.param.name); });

/// A recording put into noise at `snr_db` (against its own peak), two seconds in.
orvane::cwgen::Recording in_noise(const orvane::cwgen::Recording& keyed, double snr_db,
                                  std::uint32_t seed) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = snr_db;
    recipe.seed = seed;
    recipe.sample_rate_hz = keyed.sample_rate_hz;
    orvane::cwgen::Recording recording = orvane::cwgen::render_noise(keyed.seconds() + 4.0, recipe);
    orvane::cwgen::mix_in(recording, keyed, 2.0, recipe.amplitude);
    return recording;
}

// cw -w 20 -k 30 -t 700 of the three lines, played into a sound server and recorded as it came
// out, no noise added: the last character of the second and third lines was once at 0.74 for
// one more dot (W as P, T as N).
TEST(IndependentGenerator, UnixcwLightDotsLeaveNoDoubtOnTheLastCharacter) {
    const std::vector<std::string> sent{"T1K8FHWPG3", "T1DBVB2Z8W", "T1LG5JLOAT"};
    const orvane::cwgen::Recording recording = orvane::cwgen::read_sound_file(
        std::string(ORVANE_MORSE_TEST_DATA) + "/weighting30_20wpm_700hz_unixcw.ogg");

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        for (const orvane::morse::CharGuess& guess : beacon.chars) {
            EXPECT_FALSE(guess.uncertain)
                << beacon.line << " '" << guess.best << "' at " << guess.confidence << " against '"
                << guess.next_best << "'";
        }
    }
}

// The same recording put into noise at -6 dB: too deep for the runs to tell the lengths, its
// short marks and long key-ups fit textbook keying at half the dot best, and at half the dot
// no fist read these lines (3 of these 9 were heard, 1 right). The fist that scales both marks
// down is searched at the dot it fits at. A dot more on a line's last character is one short dot's
// evidence deep in noise: it may be read, but only as unsure.
TEST(IndependentGenerator, UnixcwLightDotsAreReadDeepInNoise) {
    const std::vector<std::string> sent{"T1K8FHWPG3", "T1DBVB2Z8W", "T1LG5JLOAT"};
    const orvane::cwgen::Recording keyed = orvane::cwgen::read_sound_file(
        std::string(ORVANE_MORSE_TEST_DATA) + "/weighting30_20wpm_700hz_unixcw.ogg");
    int exact = 0;
    for (const std::uint32_t seed : {3u, 7u, 11u}) {
        const std::vector<orvane::morse::HeardBeacon> heard =
            orvane::cwgen::listen(in_noise(keyed, -6.0, seed));

        exact += exact_lines(sent, heard);
        if (heard.size() != sent.size()) {
            ADD_FAILURE() << "noise seed " << seed << " "
                          << testing::PrintToString(orvane::cwgen::lines_of(heard));
            continue;
        }
        for (std::size_t line = 0; line < sent.size(); ++line) {
            const auto& chars = heard[line].chars;
            for (std::size_t k = 0; k < chars.size(); ++k) {
                EXPECT_TRUE(chars[k].best == sent[line][k] || chars[k].uncertain)
                    << "noise seed " << seed << " " << heard[line].line << " for " << sent[line];
            }
        }
    }
    EXPECT_GE(exact, 6);
}

/// The four lines of the recording of unixcw's heavy keying (cw -w 20 -k 70 -t 700).
std::vector<std::string> unixcw_heavy_lines() {
    return {"T1YYOHNUBA", "T1PAWPJN7D", "T10DTHTCK5", "T1NLA25QWX"};
}

/// That recording, as it came out of the sound server.
orvane::cwgen::Recording unixcw_heavy_recording() {
    return orvane::cwgen::read_sound_file(std::string(ORVANE_MORSE_TEST_DATA) +
                                          "/weighting70_20wpm_700hz_unixcw.ogg");
}

// cw -w 20 -k 70 -t 700 of four lines, recorded as it came out of a sound server, put into
// noise at -9 dB in six noises. unixcw weights heavy by scaling its dit to 1.48 dots and keying
// each dah as three such dits, so that "-" is longer than "..", not as long as our weighting's:
// no likely fist fitted it (18 of these 24 lines were read right), and once the weighted fist's
// short gaps were tested coherently, that fist won them and read them wrong (7).
TEST(IndependentGenerator, UnixcwHeavyDitsAreReadDeepInNoise) {
    const std::vector<std::string> sent = unixcw_heavy_lines();
    const orvane::cwgen::Recording keyed = unixcw_heavy_recording();
    int exact = 0;
    std::string per_seed;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<orvane::morse::HeardBeacon> heard =
            orvane::cwgen::listen(in_noise(keyed, -9.0, seed));

        exact += exact_lines(sent, heard);
        per_seed += ' ';
        per_seed += testing::PrintToString(orvane::cwgen::lines_of(heard));
    }
    EXPECT_GE(exact, 22) << per_seed;
}

// The same recording under -10 dB spin nulls once a second, in noise at 0 dB. Fading makes
// lengths measured before a speed is known suspect, since nulls cut marks short and stretch
// gaps; but they never make a dit longer than its gap, as this heavy fist keys it, and when its
// own lengths were refused no line of it was heard at all.
TEST(IndependentGenerator, UnixcwHeavyDitsAreReadThroughSpinNulls) {
    const std::vector<std::string> sent = unixcw_heavy_lines();
    const orvane::cwgen::Recording keyed = unixcw_heavy_recording();
    int exact = 0;
    std::string per_phase;
    for (const double phase : {0.0, 1.0, 2.0}) {
        orvane::cwgen::Recording faded = keyed;
        const orvane::cwgen::Fading spin{orvane::cwgen::FadingShape::Spin, 1.0, 10.0, phase};
        for (std::size_t k = 0; k < faded.samples.size(); ++k) {
            const double t = static_cast<double>(k / static_cast<std::size_t>(faded.channels)) /
                             faded.sample_rate_hz;
            faded.samples[k] *= static_cast<float>(orvane::cwgen::fading_gain(spin, t));
        }
        const std::vector<orvane::morse::HeardBeacon> heard =
            orvane::cwgen::listen(in_noise(faded, 0.0, 5));

        exact += exact_lines(sent, heard);
        per_phase += ' ';
        per_phase += testing::PrintToString(orvane::cwgen::lines_of(heard));
    }
    EXPECT_GE(exact, 11) << per_phase;
}

// Beacons keyed back to back, each after a word gap: a line's short characters (I, E, T) are
// read as themselves, not as a stretch of unknown keying that lets the line read on into the
// next beacon's strong characters. Such a reading once outscored the line itself, and the gate
// dropped two lines in eight of a stretched-mark fist at 0 dB.
TEST(BackToBackBeacons, EveryLineIsReadWhereShortCharactersMeetTheNext) {
    const FistCase stretched{"StretchedMarksAt0Db", stretched_marks(1.3, 0.62), 20, 0};

    const auto [sent, heard] = hear_fist(stretched, 89811, 8, 89811);

    EXPECT_EQ(orvane::cwgen::lines_of(heard), sent);
}

// Deep in noise the key-up after a line's last character must not pass for part of it: with
// the sender's word gap measured, a light fist's lines were read with one more dot at their
// end (A as R, S as H) in half of these eight.
TEST(LastCharacterDeepInNoise, KeepsTheMarksTheSenderKeyed) {
    const FistCase light{"Weighting30At12WpmInNoise", fist(3.0, 30, 7, 0), 12, -9};

    const auto [sent, heard] = hear_fist(light, 72902, 8, 72902);

    EXPECT_GE(exact_lines(sent, heard), 7)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// A light fist's first line may read as well with textbook lengths at a shorter dot: a
// compromise that fits that line only. The speed locked on it must not cost the lines after;
// it once lost six of these ten at +9 dB, until two misses in a row dropped the lock.
TEST(LockedOnACompromise, TheLinesAfterItAreStillRead) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 9.0;
    recipe.keying = fist(2.6, 50, 7, 0);
    recipe.sample_rate_hz = 22050.0;
    recipe.seed = 221;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(10, recipe.seed);

    const std::vector<orvane::morse::HeardBeacon> heard =
        orvane::cwgen::listen(orvane::cwgen::render(sent, recipe));

    EXPECT_GE(exact_lines(sent, heard), 9)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// A jittery sender whose first lines lie too deep in noise for the runs to tell its lengths is
// read with textbook lengths at first; the speed locks on them, and the lengths the later
// stretches show must still be taken up. Kept for the whole lock, textbook lengths left the
// fist no spread, and only 6 of these 13 lines were read right (10 now).
TEST(JitteryFistDeepInNoise, TakesUpTheSendersLengthsWhileTheSpeedIsLocked) {
    const FistCase jittery{"Jitter10At20WpmInNoise", fist(3.0, 50, 7, 0.10), 20, -9};

    const auto [sent, heard] = hear_fist(jittery, 26419, 13, 26419);

    EXPECT_GE(exact_lines(sent, heard), 9)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// Measured a little above the depth where the runs cannot tell the lengths at all, a light
// fist's dots come out short (0.52 to 0.56 dots for 0.6): searched with those lengths its lines
// read worse than with the fist it is keyed with, which must be weighed here too (37 of these
// 48 were read right with the lengths measured, 45 now).
TEST(LightFistMeasuredInNoise, IsReadWithTheFistItIsKeyedWith) {
    const FistCase light{"Weighting30At30WpmInNoise", fist(3.0, 30, 7, 0), 30, -6};

    const auto [sent, heard] = hear_fist(light, 75246, 48, 75246);

    EXPECT_GE(exact_lines(sent, heard), 42)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// Weighting 70 keys ".." exactly as long as "-": they differ only by the 0.6-dot key-up between
// the dits, which a window of half a dot sees blurred by the dits either side. Read against the
// phase of those dits, the gap tells them apart (17 of these 24 lines were read right, 23 now).
TEST(HeavyFistInNoise, TellsTwoDitsFromADah) {
    const FistCase heavy{"Weighting70At30WpmInNoise", fist(3.0, 70, 7, 0), 30, -6};

    const auto [sent, heard] = hear_fist(heavy, 1101, 24, 1101);

    EXPECT_GE(exact_lines(sent, heard), 21)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// Too deep in noise for the runs to tell the lengths, a hand key's +-20 % is still read: a
// fixed grid of textbook marks lost track of it and read none of these 12 lines (10 now).
TEST(UnevenFistDeepInNoise, IsReadWithElementsFreeToStray) {
    const FistCase uneven{"Jitter20At12WpmDeepInNoise", fist(3.0, 50, 7, 0.20), 12, -12};

    const auto [sent, heard] = hear_fist(uneven, 33287, 12, 33287);

    EXPECT_GE(exact_lines(sent, heard), 8)
        << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

// Another generator's timing and edges: ebook2cw -w 24 -e 15 -f 650 -s 8000 -O of the three
// lines, characters at 24 WPM spaced as for 15, put into noise at +3 dB.
TEST(IndependentGenerator, Ebook2cwFarnsworthIsReadAtItsCharacterSpeed) {
    const std::vector<std::string> sent{"T1R7QM2VXE", "T1K0P9ZD4H", "T18WJC3NLU"};
    const orvane::cwgen::Recording keyed = orvane::cwgen::read_sound_file(
        std::string(ORVANE_MORSE_TEST_DATA) + "/farnsworth_24wpm_650hz_ebook2cw.ogg");
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 3.0;
    recipe.seed = 29;
    orvane::cwgen::Recording recording = orvane::cwgen::render_noise(keyed.seconds() + 4.0, recipe);
    orvane::cwgen::mix_in(recording, keyed, 2.0, recipe.amplitude);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        EXPECT_NEAR(beacon.wpm, 24.0, 0.03 * 24.0) << beacon.line;
    }
}

// The same recording at -6 dB in twelve noises: noise splits many of the long character gaps
// into shorter key-up runs, and against their median the whole gaps looked like word gaps
// inside the line, which was dropped (7 of these 36 lines were read; 27 with the gap read off
// the longer key-ups; all with the sender's spaced-out gap as the least usual one).
TEST(IndependentGenerator, Ebook2cwFarnsworthIsReadDeepInNoise) {
    const std::vector<std::string> sent{"T1R7QM2VXE", "T1K0P9ZD4H", "T18WJC3NLU"};
    const orvane::cwgen::Recording keyed = orvane::cwgen::read_sound_file(
        std::string(ORVANE_MORSE_TEST_DATA) + "/farnsworth_24wpm_650hz_ebook2cw.ogg");
    int exact = 0;
    std::string per_seed;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        orvane::cwgen::Recipe recipe;
        recipe.snr_db = -6.0;
        recipe.seed = seed;
        orvane::cwgen::Recording recording =
            orvane::cwgen::render_noise(keyed.seconds() + 4.0, recipe);
        orvane::cwgen::mix_in(recording, keyed, 2.0, recipe.amplitude);

        const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

        exact += exact_lines(sent, heard);
        per_seed += ' ';
        per_seed += testing::PrintToString(orvane::cwgen::lines_of(heard));
    }
    EXPECT_GE(exact, 33) << per_seed;
}

std::vector<orvane::morse::KeyRun> runs_of(const std::vector<double>& lengths) {
    std::vector<orvane::morse::KeyRun> runs;
    bool down = true;
    for (const double length : lengths) {
        runs.push_back({length, down});
        down = !down;
    }
    return runs;
}

TEST(SenderTiming, TellsEachLengthApartUnderWeighting) {
    // Weighting 30 at 24 frames a dot: marks 0.4 dot shorter, key-ups as much longer.
    std::vector<double> lengths;
    for (int i = 0; i < 6; ++i) {
        lengths.insert(lengths.end(), {14.4, 33.6, 62.4, 81.6, 14.4, 33.6, 14.4, 177.6});
    }
    const auto sender = orvane::morse::estimate_sender_timing(runs_of(lengths));

    ASSERT_TRUE(sender.has_value());
    EXPECT_NEAR(sender->unit_frames, 24.0, 0.5);
    EXPECT_NEAR(sender->timing.dit, 0.6, 0.05);
    EXPECT_NEAR(sender->timing.dah, 2.6, 0.1);
    EXPECT_NEAR(sender->timing.element_gap, 1.4, 0.05);
    EXPECT_NEAR(sender->timing.character_gap, 3.4, 0.1);
    EXPECT_NEAR(sender->timing.word_gap, 7.4, 0.2);
    EXPECT_TRUE(sender->timing.word_gap_measured);
    EXPECT_TRUE(orvane::morse::differs_from_textbook(sender->timing));
}

TEST(SenderTiming, GivesNothingForRunsThatAreNoMorse) {
    // Key-downs of one length only, as noise spikes or a carrier switched on and off.
    const std::vector<double> lengths(40, 10.0);

    EXPECT_FALSE(orvane::morse::estimate_sender_timing(runs_of(lengths)).has_value());
}

} // namespace
