#include "morse/keying_speed.hpp"

#include "morse/keying_runs.hpp"
#include "morse/keying_timing.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/soft_envelope.hpp"

#include <array>
#include <cmath>
#include <limits>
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
/// Dots added to every mark and taken from every key-up by the weightings fitted besides
/// textbook keying: weighting 30 and 70, between which lighter and heavier fists still fit.
/// Without them a light fist's shrunk dots and stretched key-ups fit a dot of half the length
/// as well as the true one. They are fitted at every few candidates only, to save time; the
/// search refines the speed anyway.
constexpr std::array<double, 2> WeightingShifts{-0.4, 0.4};
constexpr int WeightedEvery = 3;

/// A fist's lengths in dots: the two marks, then element, character and word gap.
struct FistShape {
    std::array<double, 2> marks;
    std::array<double, 3> spaces;
};

/// Marks `shift` dots longer, every key-up as much shorter.
constexpr FistShape weighted_shape(double shift) {
    return {{DotUnits + shift, DashUnits + shift},
            {ElementGapUnits - shift, CharacterGapUnits - shift, WordGapUnits - shift}};
}

/// The lengths of `timing`.
FistShape shape_of(const KeyingTiming& timing) {
    return {{timing.dit, timing.dah}, {timing.element_gap, timing.character_gap, timing.word_gap}};
}

/// Logarithms of the lengths of a stretch's runs, with the weight each run's fit carries.
struct LoggedRun {
    double log_frames = 0.0;
    double weight = 0.0;
    bool key_down = false;
};

/// How well `runs` fit, by weight, a dot of `unit` frames keyed with the lengths of `shape`.
double fit(const std::vector<LoggedRun>& runs, double unit, const FistShape& shape) {
    // On a log scale the misfit to each multiple is a difference; the nearest multiple fits
    // best, so only its misfit goes through the exponential.
    std::array<double, 2> mark_logs{};
    std::array<double, 3> space_logs{};
    for (std::size_t m = 0; m < shape.marks.size(); ++m) {
        mark_logs[m] = std::log(shape.marks[m] * unit);
    }
    for (std::size_t m = 0; m < shape.spaces.size(); ++m) {
        space_logs[m] = std::log(shape.spaces[m] * unit);
    }
    double score = 0.0;
    for (const LoggedRun& run : runs) {
        double nearest = std::numeric_limits<double>::infinity();
        const auto consider = [&](double log_length) {
            const double misfit = (run.log_frames - log_length) / FitSpread;
            nearest = std::min(nearest, misfit * misfit);
        };
        if (run.key_down) {
            for (const double m : mark_logs) {
                consider(m);
            }
        } else {
            for (const double m : space_logs) {
                consider(m);
            }
        }
        score += std::exp(-0.5 * nearest) * run.weight;
    }
    return score;
}

} // namespace

std::optional<UnitEstimate> estimate_unit_frames(std::span<const std::complex<float>> baseband,
                                                 std::span<const float> frame_noise,
                                                 double frame_rate_hz) {
    const double shortest = unit_seconds(FastestWpm) * frame_rate_hz / 1.05;
    const double longest = unit_seconds(SlowestWpm) * frame_rate_hz * 1.05;
    const FistShape scaled_light = shape_of(scaled_light_fist());
    std::optional<double> best_unit;
    double best_share = 0.0;
    double light_unit = 0.0;
    double light_share = 0.0;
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
        std::vector<LoggedRun> logged;
        logged.reserve(runs.size());
        for (const KeyRun& run : runs) {
            const double weight = std::sqrt(run.frames);
            total += weight;
            logged.push_back({std::log(run.frames), weight, run.key_down});
        }
        const auto consider = [&](double unit, const FistShape& shape) {
            const double share = fit(logged, unit, shape) / total;
            if (share > best_share) {
                best_share = share;
                best_unit = unit;
            }
        };
        int candidate = 0;
        for (double unit = band; unit <= band * BandRatio; unit *= CandidateStep, ++candidate) {
            consider(unit, weighted_shape(0.0));
            if (candidate % WeightedEvery == 0) {
                for (const double shift : WeightingShifts) {
                    consider(unit, weighted_shape(shift));
                }
                const double share = fit(logged, unit, scaled_light) / total;
                if (share > light_share) {
                    light_share = share;
                    light_unit = unit;
                }
            }
        }
    }
    if (!best_unit) {
        return std::nullopt;
    }
    UnitEstimate estimate{*best_unit, std::nullopt};
    if (light_share > best_share) {
        estimate.light_unit = light_unit;
    }
    return estimate;
}

} // namespace orvane::morse
