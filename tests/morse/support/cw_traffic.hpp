#pragma once

#include "tests/morse/support/cw_keying.hpp"

#include <random>
#include <string>
#include <vector>

namespace orvane::cwgen {

/// A CW station: its tone, level and fist.
struct Sender {
    double tone_hz = 700.0;
    double amplitude = 0.5;
    double wpm = 20.0;
    Keying keying;
};

/// What one station keyed.
struct Transmission {
    Sender sender;
    std::vector<Mark> marks;
};

/// A station keying by hand or with a bug: 14-30 WPM, weighting 40-65, dah 2.8-3.5 dits,
/// jitter 3-12 %.
Sender random_sender(std::mt19937& rng, double tone_hz, double amplitude);

/// A random callsign such as DL1ABC or K9XY.
std::string random_call(std::mt19937& rng);

/// The overs of one random QSO between `first` and `second`: CQ, reply, reports, names, 73.
std::vector<std::string> qso_overs(std::mt19937& rng, const std::string& first,
                                   const std::string& second);

/// Another station's beacon text, such as "VVV VVV DE DB0ABC/B JO31AB PWR 5W".
std::string other_beacon_text(std::mt19937& rng);

/// Text with groups that start with "T1" but are no beacon line: a short "T1" group, a word
/// gap and a group that together with it makes ten characters, so only a reading that
/// ignores the word gap turns them into a line.
std::string lookalike_over(std::mt19937& rng);

/// Two stations of a random QSO near `tone_hz` taking turns from `start` until `until`, a new
/// QSO after each one ends.
std::vector<Transmission> random_qsos(std::mt19937& rng, double tone_hz, double amplitude,
                                      double start, double until);

/// `sender` keying `overs` over and over from `start` until `until`, with 0.8-3 s between them.
Transmission repeated_overs(std::mt19937& rng, const Sender& sender,
                            const std::vector<std::string>& overs, double start, double until);

} // namespace orvane::cwgen
