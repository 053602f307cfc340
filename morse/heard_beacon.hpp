#pragma once

#include "morse/beacon_format.hpp"

#include <array>
#include <string>

namespace orvane::morse {

/// The decoder's reading of one character position of a beacon.
struct CharGuess {
    char best = '?';         ///< most likely character, always reported
    char next_best = '?';    ///< runner-up, worth a look when `uncertain`
    double confidence = 0.0; ///< probability of `best` given the audio, 0..1
    bool uncertain = false;  ///< `confidence` is below the level at which copy is trusted
    double no_fit = 0.0;     ///< probability that the stretch holds no character at all
};

/// One beacon heard in the audio.
struct HeardBeacon {
    std::string line;           ///< "T1" and eight characters, ready to paste
    double time_offset_s = 0.0; ///< start of the first key-down, from the audio's start
    std::array<CharGuess, BeaconLength> chars; ///< one entry per character of `line`
    double tone_hz = 0.0;                      ///< tone frequency while the beacon was sent
    double wpm = 0.0;                          ///< keying speed of the beacon
};

} // namespace orvane::morse
