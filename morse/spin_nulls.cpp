#include "morse/spin_nulls.hpp"

#include "morse/faded_marks.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::morse {

namespace {

/// Nulls a second a spinning transmitter is looked for at: slower ones leave too few nulls in
/// a line to show their rate, faster ones too few marks between them.
constexpr double SlowestNullsHz = 0.25;
constexpr double FastestNullsHz = 3.0;
/// Step between the null rates tried, as a share of the rate, and between the places of the
/// nulls tried, as a share of the period: first coarsely over every rate, then finely around
/// the best, where the nulls at either end of a line at 3 Hz stray no more than a frame or two.
constexpr double CoarseRateStep = 0.02;
constexpr double CoarsePhaseShare = 1.0 / 32.0;
constexpr double FineRateStep = 0.002;
constexpr double FinePhaseFrames = 1.0;
/// Times the misfit nulls may have to be taken that the coarse steps may leave them.
constexpr double CoarseSlack = 2.0;
/// Power the nulls tried keep of the level: -20 dB and -10 dB deep.
constexpr double NullFloors[] = {0.01, 0.1};
/// Share of the runs' peaks at or below which the steady level is taken: more than half of
/// a spinning transmitter's marks stand within 3 dB of it.
constexpr double LevelQuantile = 0.75;
/// Share of a steady level's misfit the nulls must leave at most, their mean misfit per run
/// (in amplitude, as a share of the level) at most, and the runs they must fade under
/// FadedMarkHigh of the level at least; noise alone leaves the runs' amplitudes some 0.1 of
/// the level apart where key-up is plain, and a line of spin nulls some 0.12.
constexpr double MisfitShare = 0.3;
constexpr double MeanMisfit = 0.02;
constexpr int FadedRuns = FadedMarksShown;

/// Power gain of nulls `floor` deep at `first` every `period` frames, at frame `t`.
double gain(double t, double first, double period, double floor) {
    const double s = std::sin(std::numbers::pi * (t - first) / period);
    return s * s + floor * (1.0 - s * s);
}

/// The same for the fit, which tries many nulls: sin(pi x) by Bhaskara's rational form over
/// the phase x in [0, 1), within 0.002 of it, for a tenth of the time.
double quick_gain(double t, double first, double period, double floor) {
    const double phase = (t - first) / period;
    const double x = phase - std::floor(phase);
    const double p = x * (1.0 - x);
    const double s = 16.0 * p / (5.0 - 4.0 * p);
    return s * s + floor * (1.0 - s * s);
}

/// The strongest gain over [from, to): the whole level where a peak between nulls lies in it,
/// else at one of its ends.
double strongest_gain(double from, double to, double first, double period, double floor) {
    const double peak_index = std::floor((to - first) / period - 0.5);
    const double peak = first + (peak_index + 0.5) * period;
    if (peak >= from) {
        return 1.0;
    }
    return std::max(quick_gain(from, first, period, floor), quick_gain(to, first, period, floor));
}

} // namespace

bool PeriodicNulls::within(double from, double to) const {
    const double next = first + std::ceil((from - first) / period) * period;
    return next < to;
}

double PeriodicNulls::gain(double t) const {
    return orvane::morse::gain(t, first, period, floor);
}

std::optional<PeriodicNulls> periodic_nulls(std::span<const KeyedRun> runs) {
    if (runs.empty()) {
        return std::nullopt;
    }
    std::vector<double> peaks;
    for (const KeyedRun& run : runs) {
        peaks.push_back(run.peak);
    }
    const auto at = peaks.begin() + static_cast<std::ptrdiff_t>(LevelQuantile * (peaks.size() - 1));
    std::nth_element(peaks.begin(), at, peaks.end());
    const double level = *at;
    if (level <= 0.0) {
        return std::nullopt;
    }
    // Misfit in amplitude: a null's slopes fall linearly in it. The faded runs come first, so
    // that rates and places that miss them are given up after a few runs.
    struct Look {
        double from;
        double to;
        double amplitude;
    };
    std::vector<Look> looks;
    double steady = 0.0;
    int faded = 0;
    for (const KeyedRun& run : runs) {
        const double share = std::clamp(run.peak / level, 0.0, 1.0);
        looks.push_back({run.from, run.to, std::sqrt(share)});
        steady += (1.0 - looks.back().amplitude) * (1.0 - looks.back().amplitude);
        faded += share < FadedMarkHigh ? 1 : 0;
    }
    if (faded < FadedRuns) {
        return std::nullopt;
    }
    std::sort(looks.begin(), looks.end(),
              [](const Look& a, const Look& b) { return a.amplitude < b.amplitude; });
    // Nulls are placed from the middle of the line, so that a change of rate moves those at
    // both ends alike.
    const double middle = 0.5 * (runs.front().from + runs.back().to);
    // Only nulls that may fit well enough to be taken are looked for: the others are given up
    // as soon as their misfit passes CoarseSlack times that, room the coarse steps need.
    const double taken =
        std::min(MisfitShare * steady, MeanMisfit * static_cast<double>(runs.size()));
    double best = CoarseSlack * taken;
    PeriodicNulls fit;
    const auto try_nulls = [&](double period, double offset, double floor) {
        double misfit = 0.0;
        for (std::size_t i = 0; i < looks.size() && misfit < best; ++i) {
            const Look& look = looks[i];
            const double expected =
                std::sqrt(strongest_gain(look.from, look.to, middle + offset, period, floor));
            misfit += (look.amplitude - expected) * (look.amplitude - expected);
        }
        if (misfit < best) {
            best = misfit;
            fit = {middle + offset, period, level, floor};
        }
    };
    for (double rate = SlowestNullsHz; rate <= FastestNullsHz; rate *= 1.0 + CoarseRateStep) {
        const double period = FrameRateHz / rate;
        for (double offset = 0.0; offset < period; offset += CoarsePhaseShare * period) {
            try_nulls(period, offset, NullFloors[0]);
        }
    }
    if (fit.period <= 0.0) {
        return std::nullopt;
    }
    const double coarse_period = fit.period;
    const double coarse_offset = fit.first - middle;
    const double reach = CoarsePhaseShare * coarse_period;
    for (double share = -CoarseRateStep; share <= CoarseRateStep; share += FineRateStep) {
        const double period = coarse_period * (1.0 + share);
        for (double offset = coarse_offset - reach; offset <= coarse_offset + reach;
             offset += FinePhaseFrames) {
            for (const double floor : NullFloors) {
                try_nulls(period, offset, floor);
            }
        }
    }
    if (best > taken) {
        return std::nullopt;
    }
    return fit;
}

} // namespace orvane::morse
