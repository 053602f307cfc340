#pragma once

#include <complex>
#include <span>

namespace orvane::morse {

/// Mixes the tone down to 0 Hz with a phase-continuous oscillator and sums each frame, so a
/// steady key-down keeps one phase across frames and can be integrated coherently.
class Downconverter {
public:
    /// Mixes one frame of working-rate samples at `tone_hz` and returns their complex sum.
    std::complex<float> mix_frame(std::span<const float> samples, double tone_hz);

private:
    std::complex<double> phasor_{1.0, 0.0};
};

} // namespace orvane::morse
