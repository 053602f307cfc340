#pragma once

namespace orvane::cwgen {

/// Shape of the fading laid over the beacon's tone.
enum class FadingShape {
    None,
    /// A spinning, elliptically polarised transmitter heard on a linearly polarised antenna:
    /// amplitude sqrt(cos^2 a + e^2 sin^2 a) with the spin angle a turning at half the null
    /// rate and e the axial ratio, so the nulls are V-shaped and exactly `depth_db` deep.
    Spin,
    /// Two paths beating: amplitude |1 + r exp(i 2 pi rate t)| / (1 + r), with r chosen so
    /// that the nulls are `depth_db` deep; broad peaks, narrow nulls.
    TwoRay,
};

/// Fading of the beacon's amplitude; the SNR of a recording is that of the unfaded tone.
struct Fading {
    FadingShape shape = FadingShape::None;
    double nulls_per_s = 1.0; ///< nulls per second
    double depth_db = 20.0;   ///< depth of each null below the unfaded level
    double phase = 0.0;       ///< radians; where in its cycle the fading starts
};

/// Amplitude gain of `fading` at `t` seconds, between 10^(-depth_db/20) and 1.
double fading_gain(const Fading& fading, double t);

} // namespace orvane::cwgen
