#pragma once

#include <span>
#include <vector>

namespace orvane::morse {

/// One stretch of key-down or key-up in a thresholded envelope.
struct KeyRun {
    double frames;
    bool key_down;
};

/// Splits the window energy (mark SNR `mark_snr`) into key-down and key-up runs with a
/// hysteresis around the midpoint between noise and key-down amplitude; the first run, cut by
/// the stretch's edge, is left out.
std::vector<KeyRun> keying_runs(std::span<const float> energy, double mark_snr);

} // namespace orvane::morse
