#pragma once

#include "morse/beacon_format.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <array>
#include <vector>

namespace orvane::morsebench {

/// Energy of a mark against the noise density, in dB, below which even an ideal receiver that
/// knows the beacon's timing cannot tell it from a key-up. An unfaded dot at 20 WPM falls below
/// it at -15.8 dB SNR in 2500 Hz, 4 dB under the lowest SNR of the grid, where this decoder
/// still reads half the lines of the base variant: the ideal receiver reads more than ours.
inline constexpr double ReadableMarkDb = 6.0;

/// For each sent line of `recording`, which payload characters an ideal receiver loses (it
/// knows the prefix): those with a mark whose energy, from the generator's known fading, SNR_2500 x
/// 2500 Hz x the integral of the power gain over the mark, lies below `readable_db`. Nothing is
/// lost without noise.
std::vector<std::array<bool, orvane::morse::BeaconLength>>
lost_characters(const orvane::cwgen::Recipe& recipe, const orvane::cwgen::Recording& recording,
                double readable_db = ReadableMarkDb);

} // namespace orvane::morsebench
