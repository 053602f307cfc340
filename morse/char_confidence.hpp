#pragma once

#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"

#include <array>

namespace orvane::morse {

/// Confidence below which a character is flagged for a second look, and that every character
/// of a line needs for the line to be trusted as copied: over the benchmark's field variants
/// (keying, fading, a second signal, 3 to -6 dB) a line all at or above it was wrong about 0.4
/// times in 100, against 2.4 at 0.9.
inline constexpr double UncertainBelow = 0.98;

/// Whether every character of `beacon` has at least `min_confidence`.
bool line_trusted(const HeardBeacon& beacon, double min_confidence = UncertainBelow);

/// Turns the search's per-position evidence into the reported guess for every character.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome);

} // namespace orvane::morse
