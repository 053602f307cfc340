/*
 * Computes the amplitude factor of a fade at time t in seconds, from 1 at its peak to the floor in
 * a null.
 */
#include "tests/morse/support/cw_fading.hpp"

#include <cmath>
#include <complex>
#include <numbers>

namespace orvane::cwgen {

double fading_gain(const Fading& fading, double t) {
    const double floor = std::pow(10.0, -fading.depth_db / 20.0);
    switch (fading.shape) {
    case FadingShape::None:
        return 1.0;
    case FadingShape::Spin: {
        // The polarisation mismatch nulls twice per turn of the spin angle.
        const double angle = std::numbers::pi * fading.nulls_per_s * t + fading.phase;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Where the cosine is zero, the floor alone remains.
        return std::sqrt(c * c + floor * floor * s * s);
    }
    case FadingShape::TwoRay: {
        // Solves (1 - ratio) / (1 + ratio) = floor, so opposed paths cancel to the depth asked: 20
        // dB gives floor 0.1 and ratio 0.818.
        const double ratio = (1.0 - floor) / (1.0 + floor);
        const double beat = 2.0 * std::numbers::pi * fading.nulls_per_s * t + fading.phase;
        return std::abs(1.0 + ratio * std::polar(1.0, beat)) / (1.0 + ratio);
    }
    }
    return 1.0;
}

} // namespace orvane::cwgen
