// Two paths beating fade the beacon slowly, 20 dB into a null every 20 seconds: a line may run
// into a null or through it. Well above the noise its marks stay readable there, and the
// listener must read them; what the null does take must come out unsure, never confidently
// wrong, and the line must not be dropped for it.

#include "morse/band_peaks.hpp"
#include "morse/char_confidence.hpp"
#include "morse/tone_tracks.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct NullCase {
    const char* name = "";
    double snr_db = 9.0;
    double null_s = 0.0; ///< when the deepest point of the null falls
    std::uint32_t seed = 0;
    bool exact = true; ///< every line must be read exactly, not only heard
};

void PrintTo(const NullCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowNull : public testing::TestWithParam<NullCase> {};

TEST_P(SlowNull, ReadsTheLinesAroundItAndFlagsWhatItTakes) {
    const NullCase& c = GetParam();
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = c.snr_db;
    recipe.seed = c.seed;
    recipe.fading.shape = orvane::cwgen::FadingShape::TwoRay;
    recipe.fading.depth_db = 20.0;
    recipe.fading.nulls_per_s = 0.05;
    recipe.fading.phase = std::numbers::pi * (1.0 - 2.0 * recipe.fading.nulls_per_s * c.null_s);
    const std::vector<std::string> sent = orvane::cwgen::random_lines(3, c.seed + 100);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    ASSERT_EQ(heard.size(), sent.size());
    for (std::size_t l = 0; l < heard.size(); ++l) {
        const orvane::morse::HeardBeacon& beacon = heard[l];
        EXPECT_NEAR(beacon.time_offset_s, recording.lines[l].start_s, 0.5);
        if (c.exact) {
            EXPECT_EQ(beacon.line, sent[l]);
        }
        for (std::size_t i = 0; i < beacon.chars.size(); ++i) {
            if (beacon.line[i] != sent[l][i]) {
                EXPECT_TRUE(beacon.chars[i].uncertain)
                    << beacon.line << " for " << sent[l] << ": '" << beacon.line[i] << "' at " << i
                    << " with confidence " << beacon.chars[i].confidence;
            }
        }
    }
}

// The first line ends at about 9.1 s; its last characters fall in the null, and the level the
// listener assumes there must follow the fade down from the marks before them.
INSTANTIATE_TEST_SUITE_P(
    TwoPaths, SlowNull,
    testing::Values(NullCase{"LineRunsIntoTheNull", 9.0, 9.2, 4, true},
                    NullCase{"LastCharactersAtTheDeepestPoint", 9.0, 8.6, 21, true},
                    // 6 dB lower the null leaves some marks too close to the noise.
                    NullCase{"NullInsideALineCloserToTheNoise", 6.0, 12.9, 3, false}),
    orvane::test::CaseName());

/// Two lines under a two-path fade 20 dB deep whose null falls `before_s` ahead of the second
/// line's first key-down.
orvane::cwgen::Recording null_before_second_line(const std::vector<std::string>& lines,
                                                 double snr_db, std::uint32_t seed,
                                                 double before_s) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = snr_db;
    recipe.seed = seed;
    recipe.fading.shape = orvane::cwgen::FadingShape::TwoRay;
    recipe.fading.depth_db = 20.0;
    recipe.fading.nulls_per_s = 0.05;
    const double null_s = orvane::cwgen::render(lines, recipe).lines[1].start_s - before_s;
    recipe.fading.phase = std::numbers::pi * (1.0 - 2.0 * recipe.fading.nulls_per_s * null_s);
    return orvane::cwgen::render(lines, recipe);
}

// At -3 dB the "T" of a line that starts just after the null is lost in the noise, its "1" is
// faint, and the level rises through the payload: the line is still the beacon's, heard with
// its "T" unsure. Its own weak "T" is no reason to drop a line the format places.
TEST(NullAtALinesStart, TheLineIsStillHeard) {
    int exact = 0;
    int cases = 0;
    for (const std::uint32_t seed : {3u, 5u, 6u, 8u, 9u, 12u}) {
        const std::vector<std::string> sent = orvane::cwgen::random_lines(2, seed + 100);
        const orvane::cwgen::Recording recording = null_before_second_line(sent, -3.0, seed, 0.3);
        const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);
        ++cases;
        for (const orvane::morse::HeardBeacon& beacon : heard) {
            if (std::abs(beacon.time_offset_s - recording.lines[1].start_s) > 0.5) {
                continue;
            }
            exact += beacon.line == sent[1] ? 1 : 0;
            for (std::size_t i = 0; i < beacon.chars.size(); ++i) {
                if (beacon.line[i] != sent[1][i]) {
                    EXPECT_TRUE(beacon.chars[i].uncertain)
                        << "seed " << seed << ": " << beacon.line << " for " << sent[1] << ": '"
                        << beacon.line[i] << "' at " << i;
                }
            }
            EXPECT_FALSE(orvane::morse::line_trusted(beacon))
                << "seed " << seed << ": " << beacon.line << " printed with its T in the null";
        }
    }
    EXPECT_GE(exact, cases - 1);
}

// The other side of the same allowance: keying that starts "1" after a long silence at a slow
// fade's peak, its "1" at the full level, is no beacon whose "T" faded.
TEST(NullAtALinesStart, KeyingWithoutItsTAtFullLevelIsNoBeacon) {
    for (const std::uint32_t seed : {5u, 6u, 8u}) {
        std::vector<std::string> lines = orvane::cwgen::random_lines(3, seed + 200);
        lines[1] = lines[1].substr(1);
        // The null 10 s, half a fade's cycle, before the keying without its "T".
        const orvane::cwgen::Recording recording = null_before_second_line(lines, 3.0, seed, 10.0);
        for (const orvane::morse::HeardBeacon& beacon : orvane::cwgen::listen(recording)) {
            EXPECT_GT(std::abs(beacon.time_offset_s - recording.lines[1].start_s), 2.0)
                << "seed " << seed << ": " << beacon.line << " heard where \"" << lines[1]
                << "\" was keyed";
        }
    }
}

// A line of the field table's slow-fade recording at +6 dB (its seed and fade phase) runs down
// into the null and out of it: its level falls by more than 10 dB to its seventh character. A dah
// of the second "1", on the slope, lies in the noise while the "N" before it still stands near
// the line's level. The slow level under the "1" shows the fade, so the dah is the null's and no
// silence between two words of other keying.
TEST(NullInsideALine, AMarkOnTheSlopeIntoItIsNoSilence) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = 168976;
    recipe.fading.shape = orvane::cwgen::FadingShape::TwoRay;
    recipe.fading.depth_db = 20.0;
    recipe.fading.nulls_per_s = 0.05;
    recipe.fading.phase = 2.0 * std::numbers::pi * 483.0 / 997.0;
    std::vector<std::string> sent = orvane::cwgen::random_lines(9, recipe.seed);
    ASSERT_EQ(sent[7], "T1YN1FS5F8");
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    bool read = false;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        read = read || (std::abs(beacon.time_offset_s - recording.lines[7].start_s) < 0.5 &&
                        beacon.line == sent[7]);
    }
    EXPECT_TRUE(read);
}

// Fades of 6 dB every 5 s, well above the noise: the marks in the dips stay as long as the
// sender keyed them, so the speed is the sender's and every line is printed.
TEST(SlowFades, LeaveTheSpeedAndTheConfidenceOfStrongLinesAlone) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 9.0;
    recipe.seed = 18518;
    recipe.variant = orvane::cwgen::Variant::Fade;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(4, 18518);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    EXPECT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        EXPECT_NEAR(beacon.wpm, recipe.wpm, 0.02 * recipe.wpm) << beacon.line;
        EXPECT_TRUE(orvane::morse::line_trusted(beacon, orvane::morse::UncertainBelow))
            << beacon.line;
    }
}

/// A flat spectrum with one tone at `bin`, or none.
std::vector<double> spectrum_with_tone(std::optional<int> bin) {
    std::vector<double> power(160, 1.0);
    if (bin) {
        power[static_cast<std::size_t>(*bin)] = 100.0;
    }
    return power;
}

/// Moves `tracks` on by `spectra` spectra, each with the tone at `bin` or none.
void follow_for(orvane::morse::ToneTracks& tracks, int spectra, std::optional<int> bin) {
    const std::vector<double> power = spectrum_with_tone(bin);
    std::vector<orvane::morse::BandPeak> peaks;
    if (bin) {
        peaks.push_back(orvane::morse::peak_at(power, *bin));
    }
    for (int i = 0; i < spectra; ++i) {
        tracks.follow(peaks, power);
    }
}

TEST(ToneTracks, ATrackOutlastsTheLongNullOfASlowFade) {
    orvane::morse::ToneTracks tracks;
    follow_for(tracks, 60, 45);
    const std::uint32_t id = tracks.slots()[0].id;
    ASSERT_NE(id, 0u);

    // Spectra come 32 ms apart: 15 s without the tone, as a slow fade's null at low SNR.
    follow_for(tracks, 470, std::nullopt);
    EXPECT_EQ(tracks.slots()[0].id, id);
    follow_for(tracks, 1, 45);

    EXPECT_EQ(tracks.slots()[0].id, id);
    EXPECT_TRUE(tracks.slots()[0].present);
}

TEST(ToneTracks, ATrackLongGoneEndsAndGivesItsSlotToANewTone) {
    orvane::morse::ToneTracks tracks;
    follow_for(tracks, 60, 45);
    const std::uint32_t id = tracks.slots()[0].id;
    follow_for(tracks, 1000, std::nullopt);
    for (const orvane::morse::ToneTrack& slot : tracks.slots()) {
        EXPECT_EQ(slot.id, 0u);
    }
    follow_for(tracks, 1, 45);

    EXPECT_NE(tracks.slots()[0].id, 0u);
    EXPECT_NE(tracks.slots()[0].id, id);
}

} // namespace
