/*
 * Rotates a unit phasor once per sample, so each frame costs one sine and cosine, and carries it
 * into the next call; frames must therefore come in order.
 */
#include "morse/downconverter.hpp"

#include "morse/working_rate.hpp"

#include <cmath>
#include <numbers>

namespace orvane::morse {

std::complex<float> Downconverter::mix_frame(std::span<const float> samples, double tone_hz) {
    const double angle = -2.0 * std::numbers::pi * tone_hz / WorkingRateHz;
    const std::complex<double> step{std::cos(angle), std::sin(angle)};
    double re = 0.0;
    double im = 0.0;
    std::complex<double> phasor = phasor_;
    for (const float sample : samples) {
        re += sample * phasor.real();
        im += sample * phasor.imag();
        phasor = {phasor.real() * step.real() - phasor.imag() * step.imag(),
                  phasor.real() * step.imag() + phasor.imag() * step.real()};
    }
    // Repeated multiplication lets rounding change the phasor's length; rescaling to 1 keeps that
    // from building up across frames.
    phasor_ = phasor / std::abs(phasor);
    return {static_cast<float>(re), static_cast<float>(im)};
}

} // namespace orvane::morse
