#include "morse/harmonic_tones.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace orvane::morse {

namespace {

/// Bins a harmonic may lie off its tone's multiple: a tone's bin is interpolated to about a
/// tenth of a bin, and the harmonic's error is that times its order.
constexpr double HarmonicToleranceBins = 1.5;
/// Correlation of frame powers above which two tones are taken as keyed by the same key: a
/// square wave's third harmonic, 10 dB under its tone, correlates 0.5-0.9 with it at 0 dB in
/// 2500 Hz under spin fading; two stations keying on their own stay under 0.5 over the
/// tracker's two seconds.
constexpr double KeyedAlike = 0.5;

} // namespace

bool on_harmonic(double weaker_bin, double stronger_bin) {
    if (stronger_bin <= 0.0) {
        return false;
    }
    for (int order = 2; order <= HighestHarmonic; ++order) {
        if (std::abs(weaker_bin - order * stronger_bin) <= HarmonicToleranceBins) {
            return true;
        }
    }
    return false;
}

double keyed_alike(const std::deque<std::vector<float>>& spectra, int a, int b) {
    const auto n = static_cast<double>(spectra.size());
    if (spectra.size() < 2 || a < 0 || b < 0) {
        return 0.0;
    }
    double sum_a = 0.0;
    double sum_b = 0.0;
    for (const std::vector<float>& spectrum : spectra) {
        if (static_cast<std::size_t>(std::max(a, b)) >= spectrum.size()) {
            return 0.0;
        }
        sum_a += spectrum[static_cast<std::size_t>(a)];
        sum_b += spectrum[static_cast<std::size_t>(b)];
    }
    const double mean_a = sum_a / n;
    const double mean_b = sum_b / n;
    double cross = 0.0;
    double var_a = 0.0;
    double var_b = 0.0;
    for (const std::vector<float>& spectrum : spectra) {
        const double da = spectrum[static_cast<std::size_t>(a)] - mean_a;
        const double db = spectrum[static_cast<std::size_t>(b)] - mean_b;
        cross += da * db;
        var_a += da * da;
        var_b += db * db;
    }
    return var_a > 0.0 && var_b > 0.0 ? cross / std::sqrt(var_a * var_b) : 0.0;
}

void drop_harmonics(std::vector<BandPeak>& peaks, int first_bin,
                    const std::deque<std::vector<float>>& spectra) {
    for (std::size_t weaker = peaks.size(); weaker-- > 1;) {
        const BandPeak& tone = peaks[weaker];
        const bool harmonic = std::any_of(
            peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(weaker),
            [&](const BandPeak& stronger) {
                return on_harmonic(first_bin + tone.bin, first_bin + stronger.bin) &&
                       keyed_alike(spectra, static_cast<int>(std::lround(tone.bin)),
                                   static_cast<int>(std::lround(stronger.bin))) > KeyedAlike;
            });
        if (harmonic) {
            peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(weaker));
        }
    }
}

} // namespace orvane::morse
