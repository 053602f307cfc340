#include "morse/soft_envelope.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace orvane::morse {

CoherentPrefix coherent_prefix(std::span<const std::complex<float>> baseband,
                               std::span<const float> frame_noise) {
    const std::size_t n = baseband.size();
    CoherentPrefix prefix;
    prefix.sums.assign(n + 1, {});
    prefix.noise.assign(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        prefix.sums[k + 1] = prefix.sums[k] + std::complex<double>(baseband[k]);
        prefix.noise[k + 1] = prefix.noise[k] + frame_noise[k];
    }
    return prefix;
}

double window_energy_over(const CoherentPrefix& prefix, std::size_t first, std::size_t last) {
    const double noise = prefix.noise[last] - prefix.noise[first];
    return noise > 0.0 ? std::norm(prefix.sums[last] - prefix.sums[first]) / noise : 0.0;
}

std::vector<float> window_energy(std::span<const std::complex<float>> baseband,
                                 std::span<const float> frame_noise, int width) {
    return window_energy(coherent_prefix(baseband, frame_noise), width);
}

std::vector<float> window_energy(const CoherentPrefix& prefix, int width) {
    const std::size_t n = prefix.sums.size() - 1;
    std::vector<float> energy(n);
    const auto half = static_cast<std::ptrdiff_t>(width / 2);
    for (std::size_t k = 0; k < n; ++k) {
        const auto first = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - half));
        const std::size_t last = std::min(n, first + static_cast<std::size_t>(width));
        energy[k] = static_cast<float>(window_energy_over(prefix, first, last));
    }
    return energy;
}

double mark_snr_from_moments(std::span<const float> energy) {
    if (energy.empty()) {
        return 0.0;
    }
    double m1 = 0.0;
    double m2 = 0.0;
    for (const float x : energy) {
        m1 += x;
        m2 += static_cast<double>(x) * x;
    }
    m1 = m1 / static_cast<double>(energy.size()) - 1.0;
    m2 = m2 / static_cast<double>(energy.size()) - 2.0;
    // Noise energy is exponential (mean 1, second moment 2); key-down adds λ and 4λ + λ².
    if (m1 <= 0.0 || m2 <= 0.0) {
        return 0.0;
    }
    return std::max(0.0, m2 / m1 - 4.0);
}

std::vector<float> local_mark_snr(std::span<const float> energy, std::size_t reach,
                                  double overall) {
    const std::size_t n = energy.size();
    std::vector<double> first(n + 1, 0.0);
    std::vector<double> second(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        first[k + 1] = first[k] + energy[k];
        second[k + 1] = second[k] + static_cast<double>(energy[k]) * energy[k];
    }
    // A faded stretch may be 6 dB or more below the whole, a two-path null 20 dB below its
    // peaks; a locally higher estimate than the whole's is mostly noise, and overestimates cost
    // more than underestimates.
    constexpr double Deepest = 1.0 / 100.0;
    constexpr double Highest = 1.5;
    std::vector<float> level(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t lo = k > reach ? k - reach : 0;
        const std::size_t hi = std::min(n, k + reach + 1);
        const double count = static_cast<double>(hi - lo);
        const double m1 = (first[hi] - first[lo]) / count - 1.0;
        const double m2 = (second[hi] - second[lo]) / count - 2.0;
        const double local = m1 > 0.0 && m2 > 0.0 ? m2 / m1 - 4.0 : 0.0;
        level[k] = static_cast<float>(std::clamp(local, Deepest * overall, Highest * overall));
    }
    return level;
}

double log_bessel_i0(double x) {
    const double ax = std::abs(x);
    if (ax < 3.75) {
        const double t = (ax / 3.75) * (ax / 3.75);
        return std::log(
            1.0 + t * (3.5156229 +
                       t * (3.0899424 +
                            t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    const double t = 3.75 / ax;
    const double poly =
        0.39894228 +
        t * (0.01328592 +
             t * (0.00225319 +
                  t * (-0.00157565 +
                       t * (0.00916281 +
                            t * (-0.02057706 +
                                 t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return ax - 0.5 * std::log(ax) + std::log(poly);
}

namespace {

double log_add_exp(double a, double b) {
    return std::max(a, b) + std::log1p(std::exp(-std::abs(a - b)));
}

/// The ratio of one window when a share OutlierShare of windows looks like the other state
/// (a fade, a click, a neighbour's mark, an edge the timing placed a little off), so that no
/// single window can outweigh a whole character.
double robust_llr(double llr) {
    const double keep = std::log(1.0 - OutlierShare);
    const double stray = std::log(OutlierShare);
    return log_add_exp(keep + llr, stray) - log_add_exp(keep, stray + llr);
}

/// Share of the nearby peak under which a window's key-down level is not taken: the peak is
/// the highest of several noisy windows of a mark, above the mark's mean.
constexpr double PeakShare = 0.5;

/// The key-down level, at most `level` and at least `range` below it, at least PeakShare of
/// the `peak` nearby and not below `floor`, that best explains a window of `energy`.
double fading_level(double level, double energy, double peak, double range, double floor) {
    const double lowest =
        std::min(level, std::max({level / range, std::min(level, floor), PeakShare * peak}));
    return std::clamp(energy - 1.0, lowest, level);
}

} // namespace

double window_llr(double energy, double level) {
    return robust_llr(-level + log_bessel_i0(2.0 * std::sqrt(level * energy)));
}

double in_phase_llr(const CoherentPrefix& prefix, std::size_t first, std::size_t last,
                    std::complex<double> reference, double level) {
    const double noise = prefix.noise[last] - prefix.noise[first];
    const double strength = std::abs(reference);
    if (noise <= 0.0 || strength <= 0.0 || level <= 0.0) {
        return 0.0;
    }
    // The part in phase, in units of the noise's spread in one phase (of variance 1/2): key-down
    // puts it at sqrt(level), key-up at 0.
    const std::complex<double> sum = prefix.sums[last] - prefix.sums[first];
    const double in_phase = (sum * std::conj(reference)).real() / (strength * std::sqrt(noise));
    const double amplitude = std::sqrt(level);
    return robust_llr(2.0 * amplitude * in_phase - level);
}

std::vector<float> nearby_peak(std::span<const float> energy, std::size_t reach) {
    const std::size_t n = energy.size();
    std::vector<float> peak(n);
    // A sliding maximum: the windows in reach kept in a queue of falling energies.
    std::deque<std::size_t> strongest;
    std::size_t added = 0;
    for (std::size_t k = 0; k < n; ++k) {
        for (; added < std::min(n, k + reach + 1); ++added) {
            while (!strongest.empty() && energy[strongest.back()] <= energy[added]) {
                strongest.pop_back();
            }
            strongest.push_back(added);
        }
        while (strongest.front() + reach < k) {
            strongest.pop_front();
        }
        peak[k] = std::max(0.0f, energy[strongest.front()] - 1.0f);
    }
    return peak;
}

LlrPrefix mark_llr_prefix(std::span<const float> energy, std::span<const float> mark_snr,
                          std::span<const float> peak, int width, double fading_range,
                          double fading_floor) {
    LlrPrefix prefix;
    prefix.llr.assign(energy.size() + 1, 0.0);
    prefix.outside.assign(energy.size() + 1, 0.0);
    const double scale = 1.0 / width;
    for (std::size_t k = 0; k < energy.size(); ++k) {
        // Rician key-down against exponential key-up, for one window's normalised energy, at the
        // key-down level within the fading range that explains the window best.
        const double lambda = fading_level(mark_snr[k], energy[k], peak.empty() ? 0.0 : peak[k],
                                           fading_range, fading_floor);
        const double llr = window_llr(energy[k], lambda);
        prefix.llr[k + 1] = prefix.llr[k] + scale * llr;
        // log(1 - p + p e^x) for the whole window, kept finite for large x.
        const double mixed =
            llr > 0.0 ? llr + std::log(KeyDownShare + (1.0 - KeyDownShare) * std::exp(-llr))
                      : std::log(1.0 - KeyDownShare + KeyDownShare * std::exp(llr));
        prefix.outside[k + 1] = prefix.outside[k] + scale * mixed;
    }
    return prefix;
}

} // namespace orvane::morse
