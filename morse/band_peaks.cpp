#include "morse/band_peaks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::morse {

namespace {

/// Bins beside a peak that count as noise: clear of the tone's main lobe and keying sidebands.
constexpr int NoiseInner = 5;
constexpr int NoiseOuter = 24;
/// Averaged peak over neighbouring noise above which a tone is taken as present; noise alone
/// stays below about 1.6 at the tracker's averaging length.
constexpr double PresentRatio = 2.2;
/// Floor of the noise estimate relative to the tone, so clean audio keeps finite likelihoods.
constexpr double CleanFloor = 1e-4;
/// Within this many bins of a stronger tone, a weaker one must come within this share of its
/// power: keyed tones spread sidebands some 20 dB down at 60-100 Hz, and a sideband taken for
/// a tone of its own would be decoded twice.
constexpr int SidebandReach = 20;
constexpr double SidebandShare = 0.03;
/// Farther out, hard keying still spreads sidebands some 50 dB down; in clean audio nothing else
/// stands under them, so a weaker tone must come within 40 dB of a stronger one anywhere.
constexpr double FarSidebandShare = 1e-4;
/// Local maxima looked at, strongest first, before the search for distinct tones gives up.
constexpr std::size_t MaximaConsidered = 16;

/// Whether the bin at `bin` could stand out as a present tone: the median of the bins beside it
/// lies below its power over PresentRatio exactly when more than half of them do. Counting them
/// is far cheaper than finding the median, and most maxima of a band are noise.
bool may_be_present(std::span<const double> power, int bin) {
    const auto bins = static_cast<int>(power.size());
    const double own = power[static_cast<std::size_t>(bin)];
    const int first = std::max(0, bin - NoiseOuter);
    const int last = std::min(bins - 1, bin + NoiseOuter);
    // The bins beside: both sides of the main lobe, clipped to the band.
    const int count = std::max(0, std::min(last, bin - NoiseInner) - first + 1) +
                      std::max(0, last - std::max(first, bin + NoiseInner) + 1);
    if (count == 0) {
        return true;
    }
    // The count stops as soon as it is decided either way.
    int below = 0;
    int above = 0;
    const auto weigh = [&](int b) {
        if (own > PresentRatio * power[static_cast<std::size_t>(b)]) {
            ++below;
        } else {
            ++above;
        }
        return below > count / 2 || above >= count - count / 2;
    };
    for (int b = first; b <= std::min(last, bin - NoiseInner); ++b) {
        if (weigh(b)) {
            return below > count / 2;
        }
    }
    for (int b = std::max(first, bin + NoiseInner); b <= last; ++b) {
        if (weigh(b)) {
            return below > count / 2;
        }
    }
    return below > count / 2;
}

} // namespace

bool BandPeak::present() const {
    return noise > 0.0 && power > PresentRatio * noise;
}

double noise_beside(std::span<const double> power, int bin) {
    const auto bins = static_cast<int>(power.size());
    double beside[2 * (NoiseOuter - NoiseInner + 1)];
    std::size_t count = 0;
    for (int b = bin - NoiseOuter; b <= bin + NoiseOuter; ++b) {
        if (b >= 0 && b < bins && std::abs(b - bin) >= NoiseInner) {
            beside[count++] = power[static_cast<std::size_t>(b)];
        }
    }
    const double own = bin >= 0 && bin < bins ? power[static_cast<std::size_t>(bin)] : 0.0;
    if (count == 0) {
        return own * CleanFloor;
    }
    double* middle = beside + count / 2;
    std::nth_element(beside, middle, beside + count);
    return std::max(*middle, own * CleanFloor);
}

BandPeak peak_at(std::span<const double> power, int bin) {
    const auto bins = static_cast<int>(power.size());
    BandPeak peak;
    peak.power = power[static_cast<std::size_t>(bin)];
    peak.noise = noise_beside(power, bin);
    double offset = 0.0;
    if (bin > 0 && bin + 1 < bins) {
        const double left = std::log(std::max(power[static_cast<std::size_t>(bin - 1)], 1e-30));
        const double centre = std::log(std::max(peak.power, 1e-30));
        const double right = std::log(std::max(power[static_cast<std::size_t>(bin + 1)], 1e-30));
        const double curvature = left - 2.0 * centre + right;
        if (curvature < 0.0) {
            offset = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
        }
    }
    peak.bin = bin + offset;
    return peak;
}

BandPeak strongest_peak(std::span<const double> power, int lowest, int highest) {
    int peak = lowest;
    for (int b = lowest + 1; b <= highest; ++b) {
        if (power[static_cast<std::size_t>(b)] > power[static_cast<std::size_t>(peak)]) {
            peak = b;
        }
    }
    return peak_at(power, peak);
}

std::vector<BandPeak> distinct_peaks(std::span<const double> power, double separation,
                                     std::size_t most) {
    const auto bins = static_cast<int>(power.size());
    std::vector<int> maxima;
    maxima.reserve(power.size() / 2 + 1);
    for (int b = 0; b < bins; ++b) {
        const double p = power[static_cast<std::size_t>(b)];
        if ((b == 0 || p >= power[static_cast<std::size_t>(b - 1)]) &&
            (b + 1 == bins || p > power[static_cast<std::size_t>(b + 1)])) {
            maxima.push_back(b);
        }
    }
    const std::size_t considered = std::min(maxima.size(), MaximaConsidered);
    std::partial_sort(maxima.begin(), maxima.begin() + static_cast<std::ptrdiff_t>(considered),
                      maxima.end(), [&](int a, int b) {
                          return power[static_cast<std::size_t>(a)] >
                                 power[static_cast<std::size_t>(b)];
                      });
    std::vector<BandPeak> peaks;
    for (std::size_t i = 0; i < considered && peaks.size() < most; ++i) {
        const int bin = maxima[i];
        const double p = power[static_cast<std::size_t>(bin)];
        const bool apart = std::all_of(peaks.begin(), peaks.end(), [&](const BandPeak& stronger) {
            const double distance = std::abs(stronger.bin - bin);
            const double share = distance > SidebandReach ? FarSidebandShare : SidebandShare;
            return distance >= separation && p >= share * stronger.power;
        });
        if (!apart || !may_be_present(power, bin)) {
            continue;
        }
        const BandPeak peak = peak_at(power, bin);
        if (peak.present()) {
            peaks.push_back(peak);
        }
    }
    return peaks;
}

} // namespace orvane::morse
