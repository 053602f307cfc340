#pragma once

#include <optional>
#include <span>

namespace morse {

/// Keying speeds the decoder looks for, in words per minute ("PARIS" timing).
inline constexpr double SlowestWpm = 10.0;
inline constexpr double FastestWpm = 35.0;

/// Dot length in seconds at `wpm` words per minute.
constexpr double unit_seconds(double wpm) {
    return 1.2 / wpm;
}

/// Estimates the dot length in frames from normalised window energies (`mark_snr` their
/// key-down level), fitting the durations of key-down and key-up runs to 1, 3 and 7 dots.
/// Empty when too few runs stand out of the noise to tell.
std::optional<double> estimate_unit_frames(std::span<const float> energy, double mark_snr,
                                           double frame_rate_hz);

} // namespace morse
