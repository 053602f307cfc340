// A second signal on the band: a QSO beside the beacon, stronger or as strong, must not take
// the listener away from the beacon, and beacons on two tones must both be heard.

#include "morse/beacon_listener.hpp"
#include "morse/keying_speed.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct QsoCase {
    const char* name;
    double offset_hz;
    double level_db; ///< the QSO against the beacon
    std::uint32_t seed;
};

void PrintTo(const QsoCase& c, std::ostream* os) {
    *os << c.name;
}

orvane::cwgen::Recording beacons_beside_a_qso(const QsoCase& c,
                                              const std::vector<std::string>& sent) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 3.0;
    recipe.seed = c.seed;
    recipe.qrm = orvane::cwgen::Qrm{c.offset_hz, c.level_db};
    return orvane::cwgen::render(sent, recipe);
}

class BeaconBesideAQso : public testing::TestWithParam<QsoCase> {};

TEST_P(BeaconBesideAQso, HearsEveryBeaconLine) {
    const std::vector<std::string> sent = orvane::cwgen::random_lines(4, 61);
    const orvane::cwgen::Recording recording = beacons_beside_a_qso(GetParam(), sent);

    EXPECT_EQ(orvane::cwgen::lines_of(orvane::cwgen::listen(recording)), sent);
}

INSTANTIATE_TEST_SUITE_P(OffsetsAndLevels, BeaconBesideAQso,
                         testing::Values(QsoCase{"Stronger180HzAway", 180.0, 6.0, 3},
                                         QsoCase{"Stronger300HzAway", 300.0, 6.0, 4},
                                         QsoCase{"AsStrong150HzAway", 150.0, 0.0, 5},
                                         QsoCase{"AsStrong220HzAway", 220.0, 0.0, 6}),
                         orvane::test::CaseName());

TEST(BeaconBesideAQso, HearsTheSameWhateverTheBlockSize) {
    const std::vector<std::string> sent = orvane::cwgen::random_lines(3, 67);
    const orvane::cwgen::Recording recording =
        beacons_beside_a_qso({"Stronger180HzAway", 180.0, 6.0, 7}, sent);

    const std::vector<orvane::morse::HeardBeacon> small = orvane::cwgen::listen(recording, 37);
    const std::vector<orvane::morse::HeardBeacon> large = orvane::cwgen::listen(recording, 1 << 20);

    ASSERT_EQ(orvane::cwgen::lines_of(small), sent);
    ASSERT_EQ(orvane::cwgen::lines_of(large), sent);
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_DOUBLE_EQ(small[i].time_offset_s, large[i].time_offset_s);
        EXPECT_DOUBLE_EQ(small[i].tone_hz, large[i].tone_hz);
    }
}

TEST(BeaconBesideAQso, StatusShowsTheBeaconsToneNotTheStrongerOne) {
    const std::vector<std::string> sent = orvane::cwgen::random_lines(3, 71);
    const orvane::cwgen::Recording recording =
        beacons_beside_a_qso({"Stronger180HzAway", 180.0, 6.0, 8}, sent);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    listener.push(recording.samples);
    listener.finish();

    ASSERT_EQ(orvane::cwgen::lines_of(listener.take_beacons()), sent);
    const orvane::morse::ListenerStatus status = listener.status();
    EXPECT_NEAR(status.tone_hz, 700.0, 5.0);
    EXPECT_NEAR(status.wpm, 20.0, 0.6);
}

struct SecondTone {
    const char* name;
    double tone_hz;
    double level_db; ///< against the first
};

void PrintTo(const SecondTone& c, std::ostream* os) {
    *os << c.name;
}

class BeaconsOnTwoTones : public testing::TestWithParam<SecondTone> {};

TEST_P(BeaconsOnTwoTones, HearsTheLinesOfBoth) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    recipe.wpm = 20.0;
    recipe.tail_s = 6.0;
    const std::vector<std::string> first = orvane::cwgen::random_lines(3, 73);
    const std::vector<std::string> second = orvane::cwgen::random_lines(3, 79);
    orvane::cwgen::Sender other;
    other.tone_hz = GetParam().tone_hz;
    other.amplitude = recipe.amplitude * std::pow(10.0, GetParam().level_db / 20.0);
    other.wpm = 24.0;
    recipe.others.push_back(
        {other, orvane::cwgen::key_texts(second, orvane::morse::unit_seconds(other.wpm), 3.0,
                                         other.keying, 9)
                    .marks});

    std::vector<std::string> heard =
        orvane::cwgen::lines_of(orvane::cwgen::listen(orvane::cwgen::render(first, recipe)));

    std::vector<std::string> sent = first;
    sent.insert(sent.end(), second.begin(), second.end());
    std::sort(sent.begin(), sent.end());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, sent);
}

// A weaker station where the first's harmonic would be keys on its own, and is a station: only a
// tone keyed with the one under it is taken for its harmonic.
INSTANTIATE_TEST_SUITE_P(Tones, BeaconsOnTwoTones,
                         testing::Values(SecondTone{"At1250Hz", 1250.0, 0.0},
                                         SecondTone{"WeakerAtThreeTimesTheFirstsTone", 2100.0,
                                                    -4.0}),
                         orvane::test::CaseName{});

// A square-wave tone keys its odd harmonics with it. Its third, 10 dB under it at three times its
// tone, was followed as a station of its own: at 0 dB under spin fading that station's garbled
// copies of the beacon were heard as lines and disputed the beacon's own lines down to 0.50.
TEST(SquareWaveTone, ItsHarmonicIsNotTakenForAStation) {
    const std::vector<std::string> sent = orvane::cwgen::random_lines(8, 41);
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 0.0;
    recipe.seed = 43;
    recipe.fading = {orvane::cwgen::FadingShape::Spin, 1.0, 10.0, 0.0};
    orvane::cwgen::Recording recording = orvane::cwgen::render(sent, recipe);
    orvane::cwgen::Recipe third = recipe;
    third.snr_db.reset();
    third.tone_hz = 3.0 * recipe.tone_hz;
    third.amplitude = recipe.amplitude / 3.0;
    orvane::cwgen::mix_into(recording, orvane::cwgen::render(sent, third));

    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);

    int exact = 0;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        EXPECT_NEAR(beacon.tone_hz, recipe.tone_hz, 20.0) << beacon.line;
        exact += std::count(sent.begin(), sent.end(), beacon.line) > 0 ? 1 : 0;
    }
    EXPECT_GE(exact, 6) << testing::PrintToString(orvane::cwgen::lines_of(heard));
}

} // namespace
