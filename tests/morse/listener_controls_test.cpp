// What the user can tell the listener: which tone to decode, at which speed, and the spectra it
// analyses for a band display.
#include "morse/beacon_listener.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using orvane::cwgen::Recording;

// Feeds the whole recording in one push and ends the stream before taking the beacons, so a line
// still open when the audio stops can be in the result. Lock and speed settings must be made
// before this call. Lines keep the order take_beacons gives them.
std::vector<std::string> heard_lines(orvane::morse::BeaconListener& listener,
                                     const Recording& recording) {
    listener.push(recording.samples);
    listener.finish();
    std::vector<std::string> lines;
    for (const orvane::morse::HeardBeacon& beacon : listener.take_beacons()) {
        lines.push_back(beacon.line);
    }
    return lines;
}

/// Two beacons keying at once: a drifting one (900 Hz falling at 3 Hz/s) and a steady one at
/// 1500 Hz that starts a little later and sends other lines at another speed.
struct TwoBeacons {
    // Renders the drifting beacon first, with noise at 6 dB, then adds the steady one on top. The
    // line seeds differ (31 and 32), so a decoded line tells which beacon it came from.
    TwoBeacons() {
        orvane::cwgen::Recipe drifting;
        drifting.variant = orvane::cwgen::Variant::Drift;
        drifting.snr_db = 6.0;
        drifting.wpm = 20.0;
        drifting.seed = 3;
        drifting_lines = orvane::cwgen::random_lines(3, 31);
        mixed = orvane::cwgen::render(drifting_lines, drifting);

        // No snr_db is set here, so this beacon is rendered clean and the mix holds just the noise
        // that came with the drifting one.
        orvane::cwgen::Recipe steady;
        steady.tone_hz = 1500.0;
        steady.wpm = 24.0;
        steady.lead_s = 4.0;
        steady.amplitude = 0.4;
        steady_lines = orvane::cwgen::random_lines(3, 32);
        orvane::cwgen::mix_into(mixed, orvane::cwgen::render(steady_lines, steady));
    }
    std::vector<std::string> drifting_lines;
    std::vector<std::string> steady_lines;
    Recording mixed;
};

// One lock frequency and the beacon it should pick out; drifting_one selects which list of sent
// lines the test compares with.
struct LockCase {
    const char* name;
    double locked_hz;
    bool drifting_one;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure instead of the struct's raw bytes.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneLock : public testing::TestWithParam<LockCase> {};

TEST_P(ToneLock, DecodesOnlyTheLockedBeacon) {
    // Static, so the mix is rendered once per process and shared by the cases; const, so no case
    // can change what the next one hears.
    static const TwoBeacons beacons;
    orvane::morse::BeaconListener listener(beacons.mixed.sample_rate_hz);
    listener.lock_tone(GetParam().locked_hz);

    // Compares whole vectors: a missing line, an extra one from the other beacon or a changed
    // order fails.
    EXPECT_EQ(heard_lines(listener, beacons.mixed),
              GetParam().drifting_one ? beacons.drifting_lines : beacons.steady_lines);
    EXPECT_TRUE(listener.status().tone_locked);
}

// A click lands beside the trace, not on it; the drifting beacon is followed from 900 Hz down.
INSTANTIATE_TEST_SUITE_P(TwoBeaconsAtOnce, ToneLock,
                         testing::Values(LockCase{"DriftingOneOnItsTone", 900.0, true},
                                         LockCase{"DriftingOneClickedBeside", 930.0, true},
                                         LockCase{"SteadyOneOnItsTone", 1500.0, false},
                                         LockCase{"SteadyOneClickedBeside", 1465.0, false}),
                         orvane::test::CaseName());

TEST(ToneLock, WithNoSignalNearTheLockNothingIsHeard) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    const Recording recording = orvane::cwgen::render(orvane::cwgen::random_lines(2, 7), recipe);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    listener.lock_tone(1200.0);

    EXPECT_EQ(heard_lines(listener, recording), std::vector<std::string>{});
    EXPECT_FALSE(listener.status().tone_present);
}

TEST(ToneLock, AutoAfterALockFollowsTheStrongestToneAgain) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 6.0;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(2, 8);
    const Recording recording = orvane::cwgen::render(sent, recipe);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    listener.lock_tone(1200.0);
    // Clears the lock before any audio is pushed, so the 1200 Hz setting must leave no trace in
    // what is decoded.
    listener.lock_tone(std::nullopt);

    EXPECT_EQ(heard_lines(listener, recording), sent);
    EXPECT_FALSE(listener.status().tone_locked);
}

// A keyed speed and the speed the listener is told. An empty fixed_wpm leaves the listener to find
// the speed itself.
struct SpeedCase {
    const char* name;
    double keyed_wpm;
    std::optional<double> fixed_wpm;
    bool heard;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(FixedSpeed, ReadsAtTheFixedSpeedOnly) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = 3.0;
    recipe.wpm = GetParam().keyed_wpm;
    const std::vector<std::string> sent = orvane::cwgen::random_lines(2, 12);
    const Recording recording = orvane::cwgen::render(sent, recipe);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    listener.fix_speed(GetParam().fixed_wpm);
    listener.push(recording.samples);
    listener.finish();
    // Takes the beacons whole, not through heard_lines, because the speed is checked as well as
    // the text.
    const std::vector<orvane::morse::HeardBeacon> heard = listener.take_beacons();

    if (!GetParam().heard) {
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty vector.
        EXPECT_TRUE(heard.empty()) << heard.front().line;
        return;
    }
    // Must be an ASSERT: it ends the test on a count mismatch, before the loop indexes sent by
    // heard's size.
    ASSERT_EQ(heard.size(), sent.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].line, sent[i]);
        // Expects the fixed speed, or the keyed one where none is fixed, within 2% of the keyed
        // speed: 20 WPM allows 0.4 either way.
        EXPECT_NEAR(heard[i].wpm, GetParam().fixed_wpm.value_or(GetParam().keyed_wpm),
                    0.02 * GetParam().keyed_wpm);
    }
}

// A speed that is wrong by a quarter reads no line: the fixed speed is the one used.
INSTANTIATE_TEST_SUITE_P(KnownBeacons, FixedSpeed,
                         testing::Values(SpeedCase{"Slowest", 10.0, 10.0, true},
                                         SpeedCase{"Usual", 20.0, 20.0, true},
                                         SpeedCase{"Fastest", 35.0, 35.0, true},
                                         SpeedCase{"FixedTooFast", 16.0, 20.0, false},
                                         SpeedCase{"FixedTooSlow", 25.0, 20.0, false},
                                         SpeedCase{"AutomaticAgain", 18.0, std::nullopt, true}),
                         orvane::test::CaseName());

TEST(SpectrumObserver, SeesEachSpectrumWithTheToneAndItsTime) {
    orvane::cwgen::Recipe recipe;
    recipe.tone_hz = 1000.0;
    recipe.amplitude = 0.5;
    recipe.snr_db = 10.0;
    const Recording recording = orvane::cwgen::render(orvane::cwgen::random_lines(1, 9), recipe);
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    std::vector<orvane::morse::BandSpectrum> seen;
    // Set before the push, since the count below covers the recording from its start. Each
    // spectrum is copied into seen for checking afterwards.
    listener.set_spectrum_observer(
        [&seen](const orvane::morse::BandSpectrum& spectrum) { seen.push_back(spectrum); });
    listener.push(recording.samples);
    listener.finish();

    // One spectrum each 32 ms of audio, oldest first, each covering the whole band.
    ASSERT_NEAR(static_cast<double>(seen.size()), recording.seconds() / 0.032, 3.0);
    // Equals the floor the loop gives an all-zero spectrum: 10 * log10(1e-30) is -300 dB.
    double loudest_db = -300.0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const orvane::morse::BandSpectrum& spectrum = seen[i];
        if (i > 0) {
            EXPECT_NEAR(spectrum.time_s - seen[i - 1].time_s, 0.032, 1e-9);
        }
        EXPECT_LE(spectrum.first_bin_hz, 200.0);
        // The last bin lies size - 1 steps above the first, so together the two checks require 200
        // to 2700 Hz to be covered.
        EXPECT_GE(spectrum.first_bin_hz + spectrum.bin_hz * (spectrum.power.size() - 1), 2700.0);
        const auto peak = std::max_element(spectrum.power.begin(), spectrum.power.end());
        // The 1e-30 floor keeps log10 away from zero, which would give minus infinity for a silent
        // spectrum.
        loudest_db = std::max(loudest_db, 10.0 * std::log10(std::max(*peak, 1e-30f)));
        // While the key is down the tone's bin stands out; the tone followed is known then.
        if (*peak > 0.01f) {
            // Turns the peak's index into a frequency. One bin of tolerance is allowed because a
            // tone can fall between bins. The 0.01 threshold is -20 dB, some 14 dB below the
            // tone's 0.25 power.
            EXPECT_NEAR(spectrum.first_bin_hz +
                            spectrum.bin_hz * static_cast<double>(peak - spectrum.power.begin()),
                        1000.0, spectrum.bin_hz);
        }
        // tone_hz is checked only where a tone is reported, and to 3 Hz whatever the bin width.
        if (spectrum.tone_present) {
            EXPECT_NEAR(spectrum.tone_hz, 1000.0, 3.0);
        }
    }
    // A sine of amplitude 0.5 is 6 dB below full scale (less the scalloping, plus the noise).
    EXPECT_NEAR(loudest_db, -6.0, 1.5);
}

} // namespace
