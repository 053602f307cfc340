#pragma once

#include <optional>
#include <span>

namespace orvane::morse {

/// Mark SNR of a dot-long window between the nulls from which their rate and place are the
/// signal's: about +3 dB in 2500 Hz at 20 WPM, where an ideal receiver reads every line through
/// -20 dB nulls. Below it noise takes the marks as well, and a line read through the nulls
/// there is mostly misread.
inline constexpr double NullsReadable = 150.0;

/// One run of key-down windows of a line: where it lies, in frames, and its strongest window's
/// excess over noise.
struct KeyedRun {
    double from = 0.0;
    double to = 0.0;
    double peak = 0.0;
};

/// Nulls recurring at a steady rate, as a spinning transmitter's are: one at `first` and every
/// `period` frames from it, either way.
struct PeriodicNulls {
    double first = 0.0;
    double period = 0.0;
    double level = 0.0; ///< the runs' peak excess between the nulls
    double floor = 0.0; ///< power share of the level left at a null

    /// Whether a null lies in the frames [from, to).
    bool within(double from, double to) const;
    /// Share of the level's power the nulls leave at frame `t`.
    double gain(double t) const;
};

/// The periodic nulls that explain how the peaks of a line's keyed `runs` rise and fall, where
/// they do so far better than a steady level, with several runs faded well down; none where the
/// level holds, or swings without a steady rate (noise, a slow fade, other stations' keying).
std::optional<PeriodicNulls> periodic_nulls(std::span<const KeyedRun> runs);

} // namespace orvane::morse
