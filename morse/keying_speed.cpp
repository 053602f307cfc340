#include "keying_speed.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace morse {

namespace {

constexpr int MinimumRuns = 12;
/// Relative spread of a run's length around a whole number of dots that still counts as a fit.
constexpr double FitSpread = 0.22;
constexpr double CandidateStep = 1.01;

struct Run {
    double frames;
    bool key_down;
};

/// Splits the energy into key-down and key-up runs with a hysteresis around the midpoint.
std::vector<Run> keying_runs(std::span<const float> energy, double mark_snr) {
    const double noise_amplitude = 1.0;
    const double mark_amplitude = std::sqrt(1.0 + mark_snr);
    const double middle = 0.5 * (noise_amplitude + mark_amplitude);
    const double spread = 0.15 * (mark_amplitude - noise_amplitude);
    const double rise = (middle + spread) * (middle + spread);
    const double fall = (middle - spread) * (middle - spread);
    std::vector<Run> runs;
    bool down = false;
    std::size_t run_start = 0;
    for (std::size_t k = 0; k < energy.size(); ++k) {
        const bool next = down ? energy[k] > fall : energy[k] > rise;
        if (next != down) {
            if (k > run_start) {
                runs.push_back({static_cast<double>(k - run_start), down});
            }
            run_start = k;
            down = next;
        }
    }
    // The first and last runs are cut by the region edges, so their lengths say nothing.
    if (runs.size() > 2) {
        runs.erase(runs.begin());
    }
    return runs;
}

double fit(const std::vector<Run>& runs, double unit) {
    static constexpr std::array<double, 2> MarkMultiples{1.0, 3.0};
    static constexpr std::array<double, 3> SpaceMultiples{1.0, 3.0, 7.0};
    double score = 0.0;
    for (const Run& run : runs) {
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

std::optional<double> estimate_unit_frames(std::span<const float> energy, double mark_snr,
                                           double frame_rate_hz) {
    if (mark_snr <= 0.0) {
        return std::nullopt;
    }
    const std::vector<Run> runs = keying_runs(energy, mark_snr);
    if (runs.size() < MinimumRuns) {
        return std::nullopt;
    }
    const double shortest = unit_seconds(FastestWpm) * frame_rate_hz / 1.05;
    const double longest = unit_seconds(SlowestWpm) * frame_rate_hz * 1.05;
    double best_unit = 0.0;
    double best_score = -1.0;
    for (double unit = shortest; unit <= longest; unit *= CandidateStep) {
        const double score = fit(runs, unit);
        if (score > best_score) {
            best_score = score;
            best_unit = unit;
        }
    }
    return best_unit;
}

} // namespace morse
