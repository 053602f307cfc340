#include "morse/stretch_evidence.hpp"

#include "morse/level_swing.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/spin_nulls.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Coherent window as a share of the dot.
constexpr double WindowShare = 0.5;
/// Frames either side over which the key-down level is averaged, to follow fading.
constexpr double LevelSeconds = 0.8;
/// Frames either side that follow spin fading of up to 2 nulls a second, the key-down they
/// need (in dots) before they are trusted, and how far (in their noise's standard deviations)
/// they must stray from the steady level before they replace it.
constexpr double FadingSeconds = 0.07;
constexpr double NearestMarkUnits = 1.5;
/// Standard deviations of its own noise by which the slope of the level must stand out before
/// the steady estimate follows it: at low SNR a slope fitted to noisy marks only adds noise.
constexpr double TiltSpreads = 3.0;
constexpr double FadingSpreads = 2.0;
/// Ratio of the marks' high to low level against the steady level (90th to 10th percentile)
/// that shows fast fading; the depth below the level a window's key-down may then have is that
/// ratio, at least FirstReadingRange and at most FadingRange (20 dB): nulls no deeper than the
/// swing the marks show keep the edges of the marks beside them sharp.
constexpr double FadingEvident = 3.0;
constexpr double FadingRange = 100.0;
/// The depth below the level a window's key-down may have before any reading says whether the
/// level swings.
constexpr double FirstReadingRange = 3.0;
/// Window SNR under which the first reading grants no fading range (12 dB in a window, about
/// -7 dB in 2500 Hz at 20 WPM): there a faded mark is too close to the noise to be told from
/// it before the level is followed, and granting it costs steady lines at low SNR. Above it,
/// a null of -10 dB at 0 dB is read through from the first reading on.
constexpr double FirstReadingFloor = 16.0;
/// Share of a dot left out at each end of a mark, where the windows see the other key state.
constexpr double MarkEdgeUnits = 0.25;
/// Share of the level the nulls leave a mark at least for it to count towards the level
/// between them: marks deeper in a null say more about the null's place than the level.
constexpr double OpenShare = 0.5;
/// Power share of the level the nulls leave at most for their depth to be read into the
/// evidence: shallower nulls leave the marks in them above what follow_level() reads.
constexpr double DeepNullShare = 0.03;
/// Mark SNR of a dot-long window between the nulls from which the evidence follows them, a
/// little above NullsReadable (about +4 dB in 2500 Hz at 20 WPM): near 0 dB the nulls of a
/// -10 dB spin fit as deeper ones, and reading them that deep costs its lines.
constexpr double NullsFollowed = 200.0;
/// Down to this mark SNR (about -3.5 dB) the nulls are followed where the marks' own key-down at
/// the nulls' bottoms shows them deep: under BottomShare of the level between them, over
/// BottomFrames frames at least. A -10 dB spin leaves some 0.11 of the level there, a -20 dB
/// one some 0.03. At -3 dB an ideal receiver still reads a tenth of the lines through -20 dB
/// nulls, and without the nulls every one of them is lost; lower still, the marks are too weak
/// to place the nulls by.
constexpr double DeepNullsFollowed = 60.0;
constexpr double BottomShare = 0.07;
constexpr double BottomFrames = 20.0;
/// Power share of the level the fitted nulls leave at most over the frames that measure the
/// nulls' bottoms.
constexpr double BottomGain = 0.05;

} // namespace

int window_width(double unit) {
    return std::max(2, static_cast<int>(std::lround(WindowShare * unit)));
}

Evidence evidence_at(std::span<const std::complex<float>> sums, std::span<const float> noise,
                     int width) {
    return evidence_at(std::make_shared<const CoherentPrefix>(coherent_prefix(sums, noise)), width);
}

Evidence evidence_at(std::shared_ptr<const CoherentPrefix> frames, int width) {
    Evidence evidence;
    evidence.width = width;
    evidence.frames = std::move(frames);
    evidence.energy = window_energy(*evidence.frames, evidence.width);
    const double level = mark_snr_from_moments(evidence.energy);
    evidence.level = local_mark_snr(evidence.energy,
                                    static_cast<std::size_t>(LevelSeconds * FrameRateHz), level);
    // Before any reading says whether the level swings, a mark in a null is allowed some depth:
    // taken at the steady level, a strong faded mark reads as key-up, the first reading comes
    // out garbled, and the level followed from it is wrong too.
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, {}, evidence.width,
                                      FirstReadingRange, FirstReadingFloor);
    evidence.peak = nearby_peak(evidence.energy, static_cast<std::size_t>(evidence.width));
    return evidence;
}

Evidence deepest_first_reading(const Evidence& evidence) {
    Evidence deepest = evidence;
    deepest.followed.reset();
    deepest.prefix = mark_llr_prefix(evidence.energy, evidence.level, evidence.peak, evidence.width,
                                     FadingRange, FirstReadingFloor);
    return deepest;
}

const Evidence& EvidenceByWidth::at(double unit) {
    const int width = window_width(unit);
    auto found = by_width_.find(width);
    if (found == by_width_.end()) {
        found = by_width_.emplace(width, evidence_at(frames_, width)).first;
    }
    return found->second;
}

bool follow_level(Evidence& evidence, const SearchOutcome& outcome, double unit, FadeDepth depth) {
    const std::size_t n = evidence.energy.size();
    std::vector<double> sum(n + 1, 0.0);
    std::vector<double> count(n + 1, 0.0);
    std::vector<double> excess(n, 0.0);
    std::vector<double> marked(n, 0.0);
    for (std::size_t i = 0; i < outcome.symbols.size(); ++i) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const auto [down, up] = outcome.marks[i][e];
            const auto from =
                static_cast<std::size_t>(std::clamp(down + 0.25 * unit, 0.0, double(n)));
            const auto to = static_cast<std::size_t>(std::clamp(up - 0.25 * unit, 0.0, double(n)));
            for (std::size_t k = from; k < to; ++k) {
                excess[k] = evidence.energy[k] - 1.0;
                marked[k] = 1.0;
            }
        }
    }
    // Moments of the key-down frames' times, and of their excess against time, for a slope.
    std::vector<double> times(n + 1, 0.0);
    std::vector<double> squares(n + 1, 0.0);
    std::vector<double> moments(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        const auto t = static_cast<double>(k);
        sum[k + 1] = sum[k] + excess[k];
        count[k + 1] = count[k] + marked[k];
        times[k + 1] = times[k] + marked[k] * t;
        squares[k + 1] = squares[k] + marked[k] * t * t;
        moments[k + 1] = moments[k] + excess[k] * t;
    }
    // The mean key-down excess within `seconds` either side of k, and the frames it rests on.
    const auto around = [&](std::size_t k, double seconds) {
        const auto reach = static_cast<std::ptrdiff_t>(seconds * FrameRateHz);
        const auto lo = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - reach));
        const std::size_t hi = std::min(n, k + static_cast<std::size_t>(reach) + 1);
        const double frames = count[hi] - count[lo];
        return std::pair{frames > 0.0 ? (sum[hi] - sum[lo]) / frames : 0.0, frames};
    };
    // The same where a slow fade tilts the level: a straight line through the excess of those
    // frames, taken at k. A flat mean leans to the stronger side of a slope, and at a line's
    // end, where every mark within reach lies on one side, it puts the last marks before a
    // null well above their level: taken that high, a faded mark reads as key-up.
    const auto tilted = [&](std::size_t k, double seconds, double mean) {
        const auto reach = static_cast<std::ptrdiff_t>(seconds * FrameRateHz);
        const auto lo = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - reach));
        const std::size_t hi = std::min(n, k + static_cast<std::size_t>(reach) + 1);
        const auto t = static_cast<double>(k);
        const double frames = count[hi] - count[lo];
        const double sx = times[hi] - times[lo] - t * frames;
        const double centred = squares[hi] - squares[lo] - 2.0 * t * (times[hi] - times[lo]) +
                               t * t * frames - sx * sx / frames;
        if (centred <= 0.0) {
            return mean;
        }
        const double sy = sum[hi] - sum[lo];
        const double slope = (moments[hi] - moments[lo] - t * sy - sx * mean) / centred;
        // Each window's excess spreads sqrt(1 + 2 level), and a window spans `width` frames.
        const double noise =
            std::sqrt((1.0 + 2.0 * std::max(mean, 0.0)) * evidence.width / centred);
        return std::abs(slope) < TiltSpreads * noise ? mean : mean - slope * sx / frames;
    };
    const double looks_per_frame = 1.0 / evidence.width;
    std::vector<double> near_levels;
    // The level each frame gets where no fast fade shows: from the tilted steady estimate.
    std::vector<float> slow = evidence.level;
    for (std::size_t k = 0; k < n; ++k) {
        const auto [steady, steady_frames] = around(k, LevelSeconds);
        if (steady_frames <= 4.0 * unit) {
            continue;
        }
        // Spin fading moves the level faster than the steady estimate follows: the marks
        // nearby take over where they differ from it by more than their own noise would.
        const auto [near, near_frames] = around(k, FadingSeconds);
        const auto follow = [&](double base) {
            if (near_frames >= NearestMarkUnits * unit) {
                const double spread =
                    std::sqrt((1.0 + 2.0 * std::max(base, 0.0)) / (near_frames * looks_per_frame));
                if (std::abs(near - base) > FadingSpreads * spread) {
                    return std::max(near, 0.01);
                }
            }
            return std::max(base, 0.01);
        };
        if (near_frames >= NearestMarkUnits * unit && marked[k] > 0.0 && steady > 0.0) {
            near_levels.push_back(std::max(near, 0.01) / steady);
        }
        evidence.level[k] = static_cast<float>(follow(steady));
        slow[k] = static_cast<float>(follow(tilted(k, LevelSeconds, steady)));
    }
    // Where the marks' level swings faster than the steady estimate follows, the nulls between
    // the estimates may be as deep as the swing.
    double range = 1.0;
    if (near_levels.size() > 2) {
        const double swing = level_swing(std::move(near_levels));
        if (swing > FadingEvident) {
            range = depth == FadeDepth::Deepest ? FadingRange
                                                : std::clamp(swing, FirstReadingRange, FadingRange);
        }
    }
    // Where the level swings no faster than the steady estimate follows, a slow fade may still
    // tilt it across the reach: the steady estimate then follows the tilt.
    if (range == 1.0) {
        evidence.level = std::move(slow);
    }
    evidence.prefix =
        mark_llr_prefix(evidence.energy, evidence.level, evidence.peak, evidence.width, range);
    evidence.followed.reset();
    return range > 1.0;
}

namespace {

/// The frame at `edge` of a stretch of `n` frames, held within it.
std::size_t frame_within(double edge, std::size_t n) {
    return static_cast<std::size_t>(std::clamp(edge, 0.0, static_cast<double>(n)));
}

/// The key-down runs of `outcome` with the peak excess of each one's core.
std::vector<KeyedRun> keyed_runs(const Evidence& evidence, const SearchOutcome& outcome,
                                 double unit) {
    const std::size_t n = evidence.energy.size();
    const auto core = [n](double edge) { return frame_within(edge, n); };
    std::vector<KeyedRun> runs;
    for (std::size_t i = 0; i < outcome.symbols.size(); ++i) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const auto [down, up] = outcome.marks[i][e];
            KeyedRun run{down, up, 0.0};
            for (std::size_t k = core(down + MarkEdgeUnits * unit);
                 k < core(up - MarkEdgeUnits * unit); ++k) {
                run.peak = std::max(run.peak, static_cast<double>(evidence.energy[k]) - 1.0);
            }
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace

std::optional<PeriodicNulls> marks_nulls(const Evidence& evidence, const SearchOutcome& outcome,
                                         double unit) {
    return periodic_nulls(keyed_runs(evidence, outcome, unit));
}

NullsRead follow_nulls(Evidence& evidence, const SearchOutcome& outcome, double unit) {
    const std::size_t n = evidence.energy.size();
    const auto core = [n](double edge) { return frame_within(edge, n); };
    const std::vector<KeyedRun> runs = keyed_runs(evidence, outcome, unit);
    const std::optional<PeriodicNulls> nulls = periodic_nulls(runs);
    if (!nulls || nulls->floor > DeepNullShare) {
        return NullsRead::No;
    }
    // A window's key-down excess under the nulls is the level times the square of the mean
    // amplitude they leave over its frames.
    std::vector<double> amplitude(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        amplitude[k + 1] = amplitude[k] + std::sqrt(nulls->gain(static_cast<double>(k)));
    }
    const auto half = static_cast<std::size_t>(evidence.width / 2);
    std::vector<double> share(n, 1.0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t first = k > half ? k - half : 0;
        const std::size_t last = std::min(n, first + static_cast<std::size_t>(evidence.width));
        const double mean =
            (amplitude[last] - amplitude[first]) / static_cast<double>(last - first);
        share[k] = mean * mean;
    }
    // The level between the nulls: the marks' mean excess against the share the nulls leave.
    double excess = 0.0;
    double expected = 0.0;
    for (const KeyedRun& run : runs) {
        for (std::size_t k = core(run.from + MarkEdgeUnits * unit);
             k < core(run.to - MarkEdgeUnits * unit); ++k) {
            if (share[k] >= OpenShare) {
                excess += evidence.energy[k] - 1.0;
                expected += share[k];
            }
        }
    }
    if (expected <= 0.0) {
        return NullsRead::No;
    }
    const double level = excess / expected;
    // The key-down the marks keep where the fitted nulls leave least.
    double bottom = 0.0;
    double bottom_frames = 0.0;
    for (const KeyedRun& run : runs) {
        for (std::size_t k = core(run.from + MarkEdgeUnits * unit);
             k < core(run.to - MarkEdgeUnits * unit); ++k) {
            if (nulls->gain(static_cast<double>(k)) < BottomGain) {
                bottom += evidence.energy[k] - 1.0;
                bottom_frames += 1.0;
            }
        }
    }
    const bool measured_deep =
        bottom_frames >= BottomFrames && bottom < BottomShare * level * bottom_frames;
    const double between = level * unit / evidence.width;
    if (between < (measured_deep ? DeepNullsFollowed : NullsFollowed)) {
        return NullsRead::No;
    }
    const NullsRead read = between < NullsFollowed ? NullsRead::NearNoise
                           : measured_deep         ? NullsRead::MeasuredDeep
                                                   : NullsRead::Fitted;
    for (std::size_t k = 0; k < n; ++k) {
        evidence.level[k] = static_cast<float>(std::max(level * share[k], 0.01));
    }
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, {}, evidence.width);
    evidence.followed = FollowedNulls{*nulls, level};
    return read;
}

} // namespace orvane::morse
