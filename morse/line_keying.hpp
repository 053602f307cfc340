#pragma once

#include "morse/heard_beacon.hpp"

#include <complex>
#include <cstddef>
#include <optional>
#include <span>

namespace orvane::morse {

/// Seconds `beacon` took to key at its speed, from the lengths of its characters.
double keyed_seconds(const HeardBeacon& beacon);

/// Where the keying under a line, `sums` with their `noise` from the line's first key-down on,
/// read at a dot of `unit` frames, plainly holds a key-up as long as a short word gap between
/// two marks, and well beyond the line's usual character gap and, where it is spaced out
/// (Farnsworth), `character_gap_dots` (the sender's, as the line was read): the frame of the
/// mark after it. Such a line is two words of other keying read as one. None where no key-up
/// is that long or the level does not show key-up plainly.
std::optional<std::size_t> word_gap_inside(std::span<const std::complex<float>> sums,
                                           std::span<const float> noise, double unit,
                                           double character_gap_dots = CharacterGapUnits);

/// Marks every character of `beacon` unsure, its confidence no higher than an even chance:
/// the line may well not be the satellite's.
void mark_line_unsure(HeardBeacon& beacon);

} // namespace orvane::morse
