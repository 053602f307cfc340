#pragma once

#include "morse/beacon_format.hpp"

#include <array>
#include <cstddef>
#include <limits>
#include <string>

namespace orvane::morse {

/// Closest rivals of a character whose scores its confidence weighs; the others add too little.
inline constexpr std::size_t RivalsWeighed = 8;

/// What the confidence of one character is made from: how far the character read leads its
/// rivals, and how well its line fits the level model, by which that lead is discounted. Kept
/// with the guess so that the constants of the confidence can be fitted to what the field brings.
struct ConfidenceTerms {
    /// Log-likelihood ratio of the character read over each of its closest rivals, closest
    /// first, no character at all among them; infinite where there are fewer.
    std::array<double, RivalsWeighed> leads{};
    double own_shortfall = 0.0;   ///< share of the assumed level its own marks fall short of
    double line_shortfall = 0.0;  ///< the line's weakest character's, where that counts on all
    double fast_fade = 0.0;       ///< share of the slow level lost where the level followed a fade
    double doubt = 0.0;           ///< mean over the line's characters of 1 - their posteriors
    double weakest_spreads = 0.0; ///< its weakest mark's excess over noise, in noise spreads
    double level = 0.0;           ///< the line's steady key-down level, as window SNR
    bool mark_missing = false;    ///< a mark of the line is missing altogether
    /// Log-likelihood ratio that a mark of the line is silence where that leaves a key-up as
    /// long as a word gap inside it (two words of other keying read as one), the likeliest
    /// such mark's; -infinity where no mark would.
    double gap_silence = -std::numeric_limits<double>::infinity();
};

/// The decoder's reading of one character position of a beacon.
struct CharGuess {
    char best = '?';         ///< most likely character, always reported
    char next_best = '?';    ///< runner-up, worth a look when `uncertain`
    double confidence = 0.0; ///< probability of `best` given the audio, 0..1
    bool uncertain = false;  ///< `confidence` is below the level at which copy is trusted
    double no_fit = 0.0;     ///< probability that the stretch holds no character at all
    ConfidenceTerms terms{}; ///< what `confidence` was made from
};

/// One beacon heard in the audio.
struct HeardBeacon {
    std::string line;           ///< "T1" and eight characters, ready to paste
    double time_offset_s = 0.0; ///< start of the first key-down, from the audio's start
    std::array<CharGuess, BeaconLength> chars; ///< one entry per character of `line`
    double tone_hz = 0.0;                      ///< tone frequency while the beacon was sent
    double wpm = 0.0;                          ///< keying speed of the beacon
    /// The sender's character gap in dots, as the line was read with it.
    double character_gap_dots = CharacterGapUnits;
};

} // namespace orvane::morse
