#pragma once

#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/line_fit.hpp"

#include <array>

namespace orvane::morse {

/// Confidence below which a character is flagged for a second look, and that every character
/// of a line needs for the line to be trusted as copied. Over the benchmark's field table
/// (keying, fading, a second signal, 9 to -12 dB, 3,300 beacons) no line printed at it was
/// wrong, and no wrong character reached 0.99; at 0.9, fading printed wrong lines.
inline constexpr double UncertainBelow = 0.95;

/// Whether every character of `beacon` has at least `min_confidence`.
bool line_trusted(const HeardBeacon& beacon, double min_confidence = UncertainBelow);

/// How far the evidence of a line is to be discounted, at least 1: more where some
/// character's marks fall below the level the evidence assumed there (a fade the level model
/// followed only roughly), where that level had to follow a fast fade far below the slow one,
/// where the level is low (its estimate is rough then), and a great deal where a mark is
/// missing altogether.
double evidence_temperature(const LineFit& fit);

/// Turns the search's per-position evidence into the reported guess for every character: the
/// posterior of each character against every other and against none fitting, its scores
/// divided by `temperature`.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome,
                                                 double temperature = 1.0);

} // namespace orvane::morse
