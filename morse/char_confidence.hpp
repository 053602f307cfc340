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

/// How far the evidence of each character of a line is to be discounted, at least 1: more
/// where the character's marks fall below the level the evidence assumed there, and the
/// shortfall of the line's weakest character on every character where the level model is seen
/// following a fast fade or the level is too low to say which character a fade hit; more on
/// all where that level had to follow a fast fade far below the slow one, where the level is
/// low (its estimate is rough then), and a great deal where a mark is missing altogether.
std::array<double, BeaconLength> evidence_temperatures(const LineFit& fit);

/// Turns the search's per-position evidence into the reported guess for every character: the
/// posterior of each character against every other and against none fitting, its scores
/// divided by that character's `temperatures`.
std::array<CharGuess, BeaconLength>
char_guesses(const SearchOutcome& outcome, const std::array<double, BeaconLength>& temperatures);

/// The search's own posteriors, undiscounted.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome);

} // namespace orvane::morse
