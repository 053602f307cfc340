#pragma once

#include <complex>
#include <optional>
#include <span>

namespace orvane::morse {

/// Keying speeds the decoder looks for, in words per minute ("PARIS" timing).
inline constexpr double SlowestWpm = 10.0;
inline constexpr double FastestWpm = 35.0;

/// Dot length in seconds at `wpm` words per minute.
constexpr double unit_seconds(double wpm) {
    return 1.2 / wpm;
}

/// What the keying's run lengths show of its speed.
struct UnitEstimate {
    /// Dot length in frames, fitted with textbook or weighted lengths.
    double unit_frames = 0.0;
    /// Where both marks scaled down (scaled_light_fist()) fit the runs better still, the dot
    /// length in frames they fit best at: at half that dot such keying looks like textbook
    /// marks with long element gaps, and `unit_frames` is often that half.
    std::optional<double> light_unit;
};

/// Estimates the dot length in frames of the keying in `baseband` (with its per-frame noise),
/// fitting the durations of key-down and key-up runs to 1, 3 and 7 dots, textbook or weighted
/// (marks longer or shorter by as much as key-ups are shorter or longer). Each speed band is
/// judged on an envelope smoothed to suit its own dot length, so slow keying deep in noise is
/// not mistaken for fast keying made of noise spikes. Empty when no band shows keying.
std::optional<UnitEstimate> estimate_unit_frames(std::span<const std::complex<float>> baseband,
                                                 std::span<const float> frame_noise,
                                                 double frame_rate_hz);

} // namespace orvane::morse
