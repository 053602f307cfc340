#pragma once

#include "morse/beacon_format.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <array>
#include <vector>

namespace orvane::morsebench {

/// Energy of a mark against the noise density, in dB, below which even an ideal receiver
/// cannot tell it from a key-up. An unfaded dot at 20 WPM falls below it at -11.8 dB SNR in
/// 2500 Hz, just under where the base variant is still read.
inline constexpr double ReadableMarkDb = 10.0;

/// For each sent line of `recording`, which characters an ideal receiver loses: those with a
/// mark whose energy, from the generator's known fading, SNR_2500 x 2500 Hz x the integral of
/// the power gain over the mark, lies below ReadableMarkDb. Nothing is lost without noise.
std::vector<std::array<bool, orvane::morse::BeaconLength>>
lost_characters(const orvane::cwgen::Recipe& recipe, const orvane::cwgen::Recording& recording);

} // namespace orvane::morsebench
