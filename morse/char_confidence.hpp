#pragma once

#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"

#include <array>

namespace orvane::morse {

/// Confidence below which a character is flagged for a second look.
inline constexpr double UncertainBelow = 0.9;

/// Turns the search's per-position evidence into the reported guess for every character.
std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome);

} // namespace orvane::morse
