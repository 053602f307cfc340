#pragma once

#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/line_fit.hpp"

#include <array>

namespace orvane::morse {

/// Confidence below which a character is flagged for a second look, and that every character
/// of a line needs for the line to be trusted as copied: chosen from the calibration of the
/// benchmark's field table (keying, fading, a second signal, 9 to -12 dB, 20,000 beacons). At
/// it about 1 printed line in 750 was wrong, and no character an ideal receiver loses in a
/// fade was both wrong and at it; at 0.9, some were.
inline constexpr double UncertainBelow = 0.95;

/// Whether every character of `beacon` has at least `min_confidence`.
bool line_trusted(const HeardBeacon& beacon, double min_confidence = UncertainBelow);

/// The terms of every character of a line by which its fit discounts the evidence (the leads
/// and the doubt left empty): the shortfall of the character's marks against the level the evidence
/// assumed there, that of the line's weakest character where the level model is seen following a
/// fast fade or the level is too low to say which character a fade hit, the depth of the fast fade
/// the level had to follow, the level itself (its estimate is rough when low), whether a mark
/// is missing altogether, how far the character's weakest mark stands out of the noise, and how
/// likely silence is a mark of the line put where a word gap would be.
std::array<ConfidenceTerms, BeaconLength> fit_terms(const LineFit& fit);

/// Log of the temperature that divides the leads of a character with `terms`.
double log_temperature(const ConfidenceTerms& terms);

/// Share of characters like that of `terms` that are read wrong whatever their leads: what its
/// confidence stays below.
double misread_share(const ConfidenceTerms& terms);

/// Probability that the line of a character with `terms` is two words of other keying joined
/// across a word gap that its reading filled with a mark.
double joined_share(const ConfidenceTerms& terms);

/// Probability that the character with `terms` is the one sent.
double confidence_of(const ConfidenceTerms& terms);

/// Turns the search's per-position evidence into the reported guess for every character: the
/// posterior of each character against its closest rivals and against none fitting, the leads
/// divided by the temperature that the line's `fit` and doubt ask for, below the ceiling that
/// they set.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome, const LineFit& fit);

/// The search's own posteriors, undiscounted, against every rival.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome);

} // namespace orvane::morse
