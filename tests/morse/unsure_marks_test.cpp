// Where the audio departs from a clean beacon, a character the listener cannot be sure of must
// come out marked unsure, never confidently wrong: a wrong battery voltage looks exactly like a
// right one. Each recording holds clean beacons around the disturbed stretch, so a listener that
// keeps quiet everywhere does not pass either.

#include "morse/beacon_listener.hpp"
#include "morse/keying_speed.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"
#include "tests/morse/support/sound_file_reader.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// Characters of `heard` that differ from `sent`.
int differences(const std::string& heard, const std::string& sent) {
    int count = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        count += i >= sent.size() || heard[i] != sent[i] ? 1 : 0;
    }
    return count;
}

const std::string& closest(const std::string& heard, const std::vector<std::string>& sent) {
    return *std::min_element(sent.begin(), sent.end(), [&](const auto& a, const auto& b) {
        return differences(heard, a) < differences(heard, b);
    });
}

/// Every character of every heard line that differs from the closest beacon sent is unsure.
void expect_every_wrong_character_unsure(const std::vector<orvane::morse::HeardBeacon>& heard,
                                         const std::vector<std::string>& sent) {
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        const std::string& truth = closest(beacon.line, sent);
        for (std::size_t i = 0; i < beacon.chars.size(); ++i) {
            if (i < truth.size() && beacon.line[i] == truth[i]) {
                continue;
            }
            EXPECT_TRUE(beacon.chars[i].uncertain)
                << "heard " << beacon.line << " at " << beacon.time_offset_s << " s for " << truth
                << ": '" << beacon.line[i] << "' at " << i << " with confidence "
                << beacon.chars[i].confidence;
        }
    }
}

bool heard_exactly(const std::vector<orvane::morse::HeardBeacon>& heard, const std::string& line) {
    return std::any_of(heard.begin(), heard.end(), [&](const auto& b) { return b.line == line; });
}

/// Another station keying one line of the beacon's shape, "T1" and eight characters, at its
/// own speed, weighting and tone, by our generator or in a recording ebook2cw made. It is no
/// beacon: heard as one, it must be all unsure. Groups that only make ten characters when read
/// across their word gap must not be heard at all: the window shows every line heard.
struct LookalikeCase {
    const char* name = "";
    const char* file = nullptr; ///< in the test data, at the beacon's level; else keyed here:
    double offset_hz = 0.0;     ///< from the beacon's tone
    double level_db = 0.0;      ///< against the beacon
    double wpm = 20.0;
    double weighting = 50.0;
    bool after_last = false; ///< keyed a word gap after the last beacon, else inside the second
    std::vector<std::size_t> clean; ///< beacons it leaves alone, which must be heard exactly
    bool never_heard = false;       ///< ten characters only across a word gap: no line at all
};

void PrintTo(const LookalikeCase& c, std::ostream* os) {
    *os << c.name;
}

class UnrelatedSignalOfBeaconShape : public testing::TestWithParam<LookalikeCase> {};

TEST_P(UnrelatedSignalOfBeaconShape, GivesUnsureMarksNotConfidentWrongOnes) {
    const LookalikeCase& c = GetParam();
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = 31;
    recipe.tail_s = 20.0;
    const std::vector<std::string> beacons = orvane::cwgen::random_lines(4, 41);
    const std::vector<std::string> other = orvane::cwgen::random_lines(1, 43);
    // The beacons keyed as render() keys them, for where the other line goes.
    const orvane::cwgen::KeyedTexts keyed = orvane::cwgen::key_texts(
        beacons, orvane::morse::unit_seconds(recipe.wpm), recipe.lead_s, recipe.keying, 0);
    const double start = c.after_last ? keyed.end : keyed.starts[1] + 1.5;
    if (!c.file) {
        orvane::cwgen::Sender sender;
        sender.tone_hz = recipe.tone_hz + c.offset_hz;
        sender.amplitude = recipe.amplitude * std::pow(10.0, c.level_db / 20.0);
        sender.wpm = c.wpm;
        sender.keying.weighting = c.weighting;
        recipe.others.push_back(
            {sender, orvane::cwgen::key_texts(other, orvane::morse::unit_seconds(c.wpm), start,
                                              sender.keying, 5)
                         .marks});
    }
    orvane::cwgen::Recording recording = orvane::cwgen::render(beacons, recipe);
    if (c.file) {
        orvane::cwgen::mix_in(
            recording,
            orvane::cwgen::read_sound_file(std::string(ORVANE_MORSE_TEST_DATA) + "/" + c.file),
            start, recipe.amplitude);
    }
    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    expect_every_wrong_character_unsure(heard, beacons);
    if (c.never_heard) {
        for (const orvane::morse::HeardBeacon& beacon : heard) {
            EXPECT_TRUE(heard_exactly({beacon}, closest(beacon.line, beacons)))
                << "heard " << beacon.line << " at " << beacon.time_offset_s << " s";
        }
    }
    for (const std::size_t clean : c.clean) {
        EXPECT_TRUE(heard_exactly(heard, beacons[clean])) << "beacon " << clean << " is clean";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SpeedsWeightingsAndTones, UnrelatedSignalOfBeaconShape,
    testing::Values(
        LookalikeCase{.name = "Slower220HzAway", .offset_hz = 220.0, .wpm = 14.0, .clean = {0, 3}},
        LookalikeCase{.name = "FasterOnTheSameToneRightAfter",
                      .wpm = 28.0,
                      .weighting = 60.0,
                      .after_last = true,
                      .clean = {0, 1, 2}},
        LookalikeCase{.name = "Weighted14WpmOnTheSameToneRightAfter",
                      .wpm = 14.0,
                      .weighting = 70.0,
                      .after_last = true,
                      .clean = {0, 1, 2}},
        LookalikeCase{.name = "SlowerOnTheSameToneRightAfter",
                      .wpm = 13.0,
                      .weighting = 35.0,
                      .after_last = true,
                      .clean = {0, 1, 2}},
        // ebook2cw -w 14 -f 920 -s 8000 -O of "T1QX7RM2ZK", and -w 28 -f 700 of "T1J4WBN8CE".
        LookalikeCase{.name = "Ebook2cwSlower220HzAway",
                      .file = "lookalike_14wpm_920hz_ebook2cw.ogg",
                      .clean = {0, 3}},
        LookalikeCase{.name = "Ebook2cwFasterOnTheSameToneRightAfter",
                      .file = "lookalike_28wpm_700hz_ebook2cw.ogg",
                      .after_last = true,
                      .clean = {0, 1, 2}},
        // -w 14 -f 1200 of "T1 KCAJ XA05", once heard as T1QCA1XA05 all at 1.00.
        LookalikeCase{.name = "Ebook2cwGroupsAcrossWordGaps1200Hz",
                      .file = "groups_14wpm_1200hz_ebook2cw.ogg",
                      .after_last = true,
                      .clean = {0, 1, 2},
                      .never_heard = true}),
    orvane::test::CaseName());

/// Unrelated traffic where a station keyed "RST 539 T1T1O HKOUY TEMP 21": read across the word
/// gap, "T1T1O" and "HKOUY" became T1T18HKOUY at 0.99-1.00, the two dots 8 has beyond O put
/// into the silence. No line of it may be heard: the window shows every line heard.
TEST(UnrelatedTraffic, GroupsReadAcrossAWordGapAreNoBeacon) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = 50001;
    const orvane::cwgen::Recording traffic = orvane::cwgen::render_traffic(600.0, recipe);
    // The half minute around that over.
    orvane::cwgen::Recording recording = traffic;
    const auto at = [&](double s) {
        return traffic.samples.begin() + static_cast<std::ptrdiff_t>(s * traffic.sample_rate_hz);
    };
    recording.samples.assign(at(115.0), at(145.0));

    for (const orvane::morse::HeardBeacon& beacon : orvane::cwgen::listen(recording)) {
        ADD_FAILURE() << "heard " << beacon.line << " at " << beacon.time_offset_s << " s";
    }
}

/// A spin null passing inside every beacon: the tone drops to -30 dB for a few tenths of a
/// second, taking a character or two with it, and is strong everywhere else.
TEST(FastFadeInsideABeacon, GivesUnsureMarksOnTheCharactersItTakes) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.seed = 57;
    recipe.fading.shape = orvane::cwgen::FadingShape::Spin;
    recipe.fading.nulls_per_s = 0.2;
    recipe.fading.depth_db = 30.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(5, 59);
    const orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    int faded = 0;
    for (const orvane::cwgen::Mark& mark : recording.marks) {
        faded += 10.0 * std::log10(orvane::cwgen::mark_power_gain(recipe, mark)) < -15.0 ? 1 : 0;
    }
    ASSERT_GT(faded, 0) << "the fade is meant to take some marks";

    expect_every_wrong_character_unsure(heard, sent);
    EXPECT_GE(heard.size(), 1u) << "a beacon comes through a single fade";
}

} // namespace
