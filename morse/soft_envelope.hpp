#pragma once

#include <complex>
#include <span>
#include <vector>

namespace morse {

/// Energy of a coherent sum over `width` frames centred on each frame, in units of the noise
/// energy expected in that sum; noise alone averages 1, key-down averages 1 + mark SNR.
std::vector<float> window_energy(std::span<const std::complex<float>> baseband,
                                 std::span<const float> frame_noise, int width);

/// Mark SNR (key-down energy over noise energy of one window) from the first two moments of
/// `energy`, which hold whatever the share of key-down frames; 0 when no keying shows.
double mark_snr_from_moments(std::span<const float> energy);

/// log(I0(x)), the modified Bessel function of order 0, without overflow for large x.
double log_bessel_i0(double x);

/// Prefix sums of the per-frame log-likelihood ratio key-down versus key-up; entry k is the
/// sum over frames before k. Each frame's ratio is divided by `width`, the frames sharing
/// one window's evidence, so a run of frames counts about as one independent look per width.
struct LlrPrefix {
    std::vector<double> llr;
    std::vector<double> positive; ///< the same over max(ratio, 0)
};
LlrPrefix mark_llr_prefix(std::span<const float> energy, std::span<const float> mark_snr,
                          int width);

} // namespace morse
