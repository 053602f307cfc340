#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace orvane::morse {

/// A tone in an averaged band spectrum.
struct BandPeak {
    double bin = 0.0;   ///< position in bins from the band's first, between bins where it falls
    double power = 0.0; ///< averaged power of its strongest bin
    double noise = 0.0; ///< median averaged power of the bins beside it
    bool present() const;
};

/// Median power of the bins beside `bin` that lie clear of a tone's main lobe and keying
/// sidebands there, floored a little below the bin's own power so that clean audio keeps finite
/// likelihoods.
double noise_beside(std::span<const double> power, int bin);

/// The peak at `bin` with its interpolated position and the noise beside it.
BandPeak peak_at(std::span<const double> power, int bin);

/// The strongest bin of `power` in [lowest, highest], as a peak.
BandPeak strongest_peak(std::span<const double> power, int lowest, int highest);

/// The distinct tones that stand out of `power`, strongest first, at most `most`: each at least
/// `separation` bins from a stronger one, and not so far below a stronger one nearby that it
/// could be that one's keying sidebands.
std::vector<BandPeak> distinct_peaks(std::span<const double> power, double separation,
                                     std::size_t most);

} // namespace orvane::morse
