/*
 * Renders lines of text to audio with a chosen speed, noise, tone and silence around them, lets a
 * BeaconListener hear it, and compares the result with what was sent. The recording keeps the true
 * start time of its lines, which serves as the reference for timing and for pairing heard lines
 * with sent ones. Tests that need only the finished beacons go through cwgen::listen. The live and
 * status tests drive a listener themselves: blocks are pushed, beacons taken or the stream
 * finished, and only then is the outcome read.
 */
#include "morse/beacon_listener.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct CleanCase {
    const char* name;
    double wpm;
    orvane::cwgen::Variant variant;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CleanCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.name;
}

class CleanAudio : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanAudio, DecodesEveryLineExactlyWithItsTime) {
    orvane::cwgen::Recipe recipe;
    recipe.wpm = GetParam().wpm;
    recipe.variant = GetParam().variant;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(3, 11);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    // The assertion must stop the test on a mismatch: the loop pairs heard[i] with
    // recording.lines[i] by position, which means something only when both lists hold the same
    // lines.
    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // A dot lasts 1.2 / wpm seconds, 48 ms at 25 WPM, so 20 ms is less than half a dot even at
        // the fastest speed here.
        EXPECT_NEAR(heard[i].time_offset_s, recording.lines[i].start_s, 0.02);
        EXPECT_NEAR(heard[i].wpm, recipe.wpm, 0.03 * recipe.wpm);
        for (const orvane::morse::CharGuess& guess : heard[i].chars) {
            EXPECT_FALSE(guess.uncertain) << heard[i].line;
            // Even a sure character must name a real runner-up, not repeat its best guess.
            EXPECT_NE(guess.next_best, guess.best);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndDrift, CleanAudio,
                         testing::Values(CleanCase{"Wpm15", 15, orvane::cwgen::Variant::Base},
                                         CleanCase{"Wpm20", 20, orvane::cwgen::Variant::Base},
                                         CleanCase{"Wpm25", 25, orvane::cwgen::Variant::Base},
                                         CleanCase{"Wpm20Drift", 20, orvane::cwgen::Variant::Drift},
                                         CleanCase{"Wpm25Fade", 25, orvane::cwgen::Variant::Fade}),
                         orvane::test::CaseName());

TEST(BeaconListener, HearsTheSameWhateverTheBlockSize) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 0.0;
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(2, 5), recipe);

    // Blocks of 37 samples put block edges at arbitrary places inside marks and gaps, while 1 <<
    // 20 samples hold about 131 s at 8000 Hz.
    const std::vector<orvane::morse::HeardBeacon> small = orvane::cwgen::listen(recording, 37);
    const std::vector<orvane::morse::HeardBeacon> large = orvane::cwgen::listen(recording, 1 << 20);

    // Checked first, because two empty results would also be equal to each other.
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(orvane::cwgen::lines_of(small), orvane::cwgen::lines_of(large));
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_DOUBLE_EQ(small[i].time_offset_s, large[i].time_offset_s);
    }
}

// With one beacon no later line can push it out, so those cases show that the silence behind a
// line is enough to release it.
struct LiveCase {
    const char* name;
    double wpm;
    int beacons;
};

void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveListening : public testing::TestWithParam<LiveCase> {};

// Listening live, a beacon must come out while the stream still runs, soon after its word gap,
// not only when the stream ends or the long stretch behind it is complete.
TEST_P(LiveListening, ReleasesEachBeaconBeforeTheStreamEnds) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -3.0;
    recipe.wpm = GetParam().wpm;
    recipe.lead_s = 10.0;
    // The tail gives the last beacon time to come out while samples still arrive.
    recipe.tail_s = 10.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(GetParam().beacons, 17);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    // Sound-card blocks of 20 ms, the beacons taken after each.
    const std::size_t block = 160;
    std::vector<orvane::morse::HeardBeacon> heard;
    // Runs parallel to heard: entry i is the stream time at which heard[i] was taken.
    std::vector<double> heard_at;
    for (std::size_t at = 0; at < recording.samples.size(); at += block) {
        listener.push(std::span<const float>(recording.samples)
                          .subspan(at, std::min(block, recording.samples.size() - at)));
        // Taking the beacons after each push makes the noted time late by one block at most, 20
        // ms.
        for (orvane::morse::HeardBeacon& beacon : listener.take_beacons()) {
            heard.push_back(std::move(beacon));
            heard_at.push_back(listener.seconds_heard());
        }
    }

    // Compared before finish() is called, so a beacon held back until the end of the stream fails
    // here.
    ASSERT_EQ(orvane::cwgen::lines_of(heard), sent);
    // Each beacon comes out before the next one is half over: the word gap settles it.
    for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
        // For lines starting at 5 s and 15 s, the first must be out before 20 s. The last beacon
        // has no successor and is covered by the comparison above.
        EXPECT_LT(heard_at[i],
                  recording.lines[i + 1].start_s +
                      0.5 * (recording.lines[i + 1].start_s - recording.lines[i].start_s))
            << sent[i];
    }
    // Finishing must not give a released beacon a second time, nor make a new line from the noise
    // of the tail.
    listener.finish();
    EXPECT_TRUE(listener.take_beacons().empty());
}

INSTANTIATE_TEST_SUITE_P(Speeds, LiveListening,
                         testing::Values(LiveCase{"Wpm10Alone", 10, 1},
                                         LiveCase{"Wpm20Alone", 20, 1}, LiveCase{"Wpm15Run", 15, 3},
                                         LiveCase{"Wpm25Run", 25, 3}),
                         orvane::test::CaseName());

// Only the text is compared, so characters may be marked uncertain as long as they are right.
TEST(BeaconListener, DecodesThroughModerateNoise) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -3.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(4, 21);

    EXPECT_EQ(orvane::cwgen::lines_of(orvane::cwgen::listen(orvane::cwgen::render(sent, recipe))),
              sent);
}

TEST(BeaconListener, FindsBeaconsBetweenLongSilences) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 3.0;
    recipe.lead_s = 40.0;
    recipe.tail_s = 30.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(1, 8);

    // Comparing the whole list also demands that the 70 s without keying add no line of their own.
    EXPECT_EQ(orvane::cwgen::lines_of(orvane::cwgen::listen(orvane::cwgen::render(sent, recipe))),
              sent);
}

TEST(BeaconListener, FlagsTheCharactersItGetsWrong) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -12.0;
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(12, 4), recipe);

    int wrong = 0;
    int wrong_flagged = 0;
    for (const orvane::morse::HeardBeacon& beacon : orvane::cwgen::listen(recording)) {
        // Pairs by start time rather than by text, since the text is expected to hold errors at
        // this noise level.
        const auto sent =
            std::find_if(recording.lines.begin(), recording.lines.end(),
                         [&](const orvane::cwgen::PlacedLine& line) {
                             return std::abs(line.start_s - beacon.time_offset_s) < 0.5;
                         });
        // Must be an assertion, because sent is dereferenced below.
        ASSERT_NE(sent, recording.lines.end()) << "a line where none was sent: " << beacon.line;
        for (std::size_t i = 0; i < beacon.chars.size(); ++i) {
            EXPECT_EQ(beacon.chars[i].best, beacon.line[i]);
            if (beacon.line[i] != sent->line[i]) {
                ++wrong;
                // Counts flags on wrong characters only; a right character marked uncertain costs
                // nothing in this test.
                wrong_flagged += beacon.chars[i].uncertain ? 1 : 0;
            }
        }
    }
    ASSERT_GT(wrong, 0) << "the noise is meant to cause some errors";
    // Integer division rounds the bound down: of 5 wrong characters 3 must be flagged, and of a
    // single one none.
    EXPECT_GE(wrong_flagged, wrong * 3 / 4);
}

struct NoiseCase {
    const char* name;
    // Without a value no noise is added, which gives the silent case.
    std::optional<double> snr_db;
};

void PrintTo(const NoiseCase& c, std::ostream* os) {
    *os << c.name;
}

class NoBeacon : public testing::TestWithParam<NoiseCase> {};

TEST_P(NoBeacon, GivesNoLine) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = GetParam().snr_db;
    recipe.seed = 77;

    EXPECT_TRUE(orvane::cwgen::listen(orvane::cwgen::render_noise(90.0, recipe)).empty());
}

INSTANTIATE_TEST_SUITE_P(NoiseAndSilence, NoBeacon,
                         testing::Values(NoiseCase{"BandNoise", -6.0}, NoiseCase{"Silence", {}}),
                         orvane::test::CaseName());

TEST(BeaconListener, KeyingOfOtherTextGivesNoLine) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    std::vector<std::string> groups = orvane::cwgen::random_lines(6, 13);
    // Needs at least as many characters as there are groups, since prefixes[i] is not wrapped
    // around.
    const std::string prefixes = "K7C4Q9";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i][0] = prefixes[i];
        // Groups begin K7, 7C, C4 and so on to 9K. The rest of each stays as generated, so only
        // the beginning tells them from beacons.
        groups[i][1] = prefixes[(i + 1) % prefixes.size()];
    }

    EXPECT_EQ(orvane::cwgen::lines_of(orvane::cwgen::listen(orvane::cwgen::render(groups, recipe))),
              std::vector<std::string>{});
}

TEST(BeaconListener, ReportsToneSpeedAndLevel) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 0.0;
    recipe.wpm = 22.0;
    recipe.tone_hz = 1850.0;
    // Driven directly rather than through cwgen::listen, because the status must be read from the
    // listener itself.
    orvane::morse::BeaconListener listener(recipe.sample_rate_hz);
    listener.push(orvane::cwgen::render(orvane::cwgen::random_lines(2, 3), recipe).samples);
    listener.finish();

    const orvane::morse::ListenerStatus status = listener.status();
    EXPECT_NEAR(status.tone_hz, 1850.0, 3.0);
    EXPECT_NEAR(status.wpm, 22.0, 0.5);
    // The reported level is on the same scale as the recipe's snr_db, so the two compare directly.
    EXPECT_NEAR(status.signal_db, 0.0, 2.0);
}

TEST(BeaconListener, RejectsSampleRatesOutsideItsRange) {
    EXPECT_THROW(orvane::morse::BeaconListener(4000.0), std::invalid_argument);
    EXPECT_THROW(orvane::morse::BeaconListener(192000.0), std::invalid_argument);
}

} // namespace
