#pragma once

#include "morse/heard_beacon.hpp"

#include <complex>
#include <span>

namespace orvane::morse {

/// Seconds `beacon` took to key at its speed, from the lengths of its characters.
double keyed_seconds(const HeardBeacon& beacon);

/// Whether the keying under a line, `sums` with their `noise` from the line's first key-down
/// to its last, read at a dot of `unit` frames, plainly holds a key-up as long as a short word
/// gap between two of its marks: then it is two words of other keying read as one line.
bool holds_word_gap(std::span<const std::complex<float>> sums, std::span<const float> noise,
                    double unit);

/// Marks every character of `beacon` unsure, its confidence no higher than an even chance:
/// the line may well not be the satellite's.
void mark_line_unsure(HeardBeacon& beacon);

} // namespace orvane::morse
