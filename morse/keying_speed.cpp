#include "morse/keying_speed.hpp"

#include "morse/keying_runs.hpp"
#include "morse/soft_envelope.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace orvane::morse {

namespace {

/// Fewer runs than this, a beacon's prefix alone, do not tell a speed.
constexpr int MinimumRuns = 12;
/// Relative spread of a run's length around a whole number of dots that still counts as a fit.
constexpr double FitSpread = 0.22;
/// Ratio between neighbouring candidate dot lengths.
constexpr double CandidateStep = 1.01;
/// Speed bands, each this factor wide, and the window each band smooths with, in dots.
constexpr double BandRatio = 1.25;
constexpr double BandWindowShare = 0.6;

double fit(const std::vector<KeyRun>& runs, double unit) {
    static constexpr std::array<double, 2> MarkMultiples{1.0, 3.0};
    static constexpr std::array<double, 3> SpaceMultiples{1.0, 3.0, 7.0};
    double score = 0.0;
    for (const KeyRun& run : runs) {
        double best = 0.0;
        const auto consider = [&](double multiple) {
            const double misfit = std::log(run.frames / (multiple * unit)) / FitSpread;
            best = std::max(best, std::exp(-0.5 * misfit * misfit));
        };
        if (run.key_down) {
            for (const double m : MarkMultiples) {
                consider(m);
            }
        } else {
            for (const double m : SpaceMultiples) {
                consider(m);
            }
        }
        score += best * std::sqrt(run.frames);
    }
    return score;
}

} // namespace

std::optional<double> estimate_unit_frames(std::span<const std::complex<float>> baseband,
                                           std::span<const float> frame_noise,
                                           double frame_rate_hz) {
    const double shortest = unit_seconds(FastestWpm) * frame_rate_hz / 1.05;
    const double longest = unit_seconds(SlowestWpm) * frame_rate_hz * 1.05;
    std::optional<double> best_unit;
    double best_share = 0.0;
    for (double band = shortest; band < longest; band *= BandRatio) {
        const double centre = band * std::sqrt(BandRatio);
        const int width = std::max(2, static_cast<int>(std::lround(BandWindowShare * centre)));
        const std::vector<float> energy = window_energy(baseband, frame_noise, width);
        const double mark_snr = mark_snr_from_moments(energy);
        if (mark_snr <= 0.0) {
            continue;
        }
        const std::vector<KeyRun> runs = keying_runs(energy, mark_snr);
        if (runs.size() < MinimumRuns) {
            continue;
        }
        double total = 0.0;
        for (const KeyRun& run : runs) {
            total += std::sqrt(run.frames);
        }
        for (double unit = band; unit <= band * BandRatio; unit *= CandidateStep) {
            const double share = fit(runs, unit) / total;
            if (share > best_share) {
                best_share = share;
                best_unit = unit;
            }
        }
    }
    return best_unit;
}

} // namespace orvane::morse
