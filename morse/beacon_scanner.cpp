#include "beacon_scanner.hpp"

#include "keying_speed.hpp"
#include "line_reading.hpp"
#include "stretch_evidence.hpp"
#include "working_rate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <span>

namespace morse {

namespace {

/// Length of the part of a stretch where a beacon may start; the stretch adds one beacon's length.
constexpr double StartWindowSeconds = 8.0;
/// Frames kept before the cursor so that windows centred near it see their whole width.
constexpr double HistorySeconds = 1.0;
/// Speed trial factors around the estimate, then the finer steps that refine the best.
constexpr std::array<double, 5> CoarseFactors{0.94, 0.97, 1.0, 1.03, 1.06};
constexpr std::array<double, 3> RefineSteps{0.015, 0.0075, 0.00375};
/// Once a beacon has been read the speed is known; it is only followed as it drifts.
constexpr std::array<double, 1> LockedSteps{0.004};
/// Weight of each new beacon's speed in the locked speed, which steadies it at low SNR.
constexpr double LockFollow = 0.3;
/// A speed lock is dropped after this many stretches with a tone but no beacon.
constexpr int MissesBeforeUnlock = 2;

} // namespace

double BeaconScanner::longest_beacon_frames() const {
    const double unit =
        locked_unit_ ? *locked_unit_ * 1.1 : unit_seconds(SlowestWpm) * FrameRateHz * 1.05;
    return LongestBeaconUnits * unit;
}

bool BeaconScanner::tone_in(std::int64_t from, std::int64_t to) const {
    for (std::int64_t k = std::max(from, first_); k < to; ++k) {
        if (at(k).tone_present) {
            return true;
        }
    }
    return false;
}

void BeaconScanner::scan(bool at_end, std::vector<HeardBeacon>& out) {
    const auto window = static_cast<std::int64_t>(StartWindowSeconds * FrameRateHz);
    for (;;) {
        const std::int64_t available = first_ + static_cast<std::int64_t>(frames_.size());
        const std::int64_t wanted =
            cursor_ + window + static_cast<std::int64_t>(longest_beacon_frames());
        if (!at_end && available < wanted) {
            break;
        }
        if (cursor_ >= available) {
            break;
        }
        const std::int64_t end = std::min(wanted, available);
        std::optional<HeardBeacon> heard;
        if (tone_in(cursor_, end)) {
            heard = decode_stretch(end);
        }
        if (!heard) {
            cursor_ += window;
        } else {
            out.push_back(*heard);
        }
        const auto history = static_cast<std::int64_t>(HistorySeconds * FrameRateHz);
        while (first_ < cursor_ - history && !frames_.empty()) {
            frames_.pop_front();
            ++first_;
        }
    }
}

double BeaconScanner::choose_unit(double guess, SearchRequest request, EvidenceByWidth& evidence) {
    double best_unit = guess;
    double best_score = -std::numeric_limits<double>::infinity();
    const auto consider = [&](double unit) {
        const Evidence& trial = evidence.at(unit);
        request.llr_prefix = trial.prefix.llr;
        request.outside_prefix = trial.prefix.outside;
        request.unit_frames = unit;
        const double score = search_.run(request, false).score;
        if (score > best_score) {
            best_score = score;
            best_unit = unit;
        }
    };
    const auto refine = [&](std::span<const double> steps) {
        for (const double step : steps) {
            const double centre = best_unit;
            consider(centre * (1.0 - step));
            consider(centre * (1.0 + step));
        }
    };
    if (locked_unit_) {
        consider(guess);
        refine(LockedSteps);
    } else {
        for (const double factor : CoarseFactors) {
            consider(guess * factor);
        }
        refine(RefineSteps);
    }
    return best_unit;
}

std::optional<HeardBeacon> BeaconScanner::decode_stretch(std::int64_t end) {
    const std::int64_t begin = first_;
    const auto n = static_cast<std::size_t>(end - begin);
    std::vector<std::complex<float>> sums(n);
    std::vector<float> noise(n);
    for (std::size_t k = 0; k < n; ++k) {
        const BasebandFrame& frame = at(begin + static_cast<std::int64_t>(k));
        sums[k] = frame.sum;
        noise[k] = frame.noise;
    }
    const double window = StartWindowSeconds * FrameRateHz;
    const auto give_up = [&]() -> std::optional<HeardBeacon> {
        if (locked_unit_ && ++misses_while_locked_ >= MissesBeforeUnlock) {
            locked_unit_.reset();
            misses_while_locked_ = 0;
        }
        return std::nullopt;
    };

    double guess = 0.0;
    if (locked_unit_) {
        guess = *locked_unit_;
    } else {
        const auto estimate = estimate_unit_frames(sums, noise, FrameRateHz);
        if (!estimate) {
            return give_up();
        }
        guess = *estimate;
    }

    SearchRequest request;
    request.start_first = static_cast<double>(cursor_ - begin);
    request.start_last = request.start_first + window;
    EvidenceByWidth evidence(sums, noise);
    const double best_unit = choose_unit(guess, request, evidence);
    request.unit_frames = best_unit;
    const Evidence& chosen = evidence.at(best_unit);
    std::optional<Reading> reading = read_line(search_, chosen, request);
    // Two beacons may start in one window; the earlier one must not be skipped.
    const double shortest = ShortestBeaconUnits * best_unit;
    while (reading && reading->outcome.start_frame - shortest > request.start_first) {
        SearchRequest earlier = request;
        earlier.start_last = reading->outcome.start_frame - shortest;
        std::optional<Reading> before = read_line(search_, chosen, earlier);
        if (!before) {
            break;
        }
        reading = before;
    }
    if (!reading) {
        return give_up();
    }
    const SearchOutcome& outcome = reading->outcome;
    HeardBeacon heard = reading->heard;
    signal_db_ = reading->signal_db;
    heard.time_offset_s = (static_cast<double>(begin) + outcome.start_frame) / FrameRateHz;
    heard.tone_hz = at(begin + static_cast<std::int64_t>(outcome.start_frame)).tone_hz;
    heard.wpm = 1.2 / (best_unit / FrameRateHz);
    wpm_ = heard.wpm;
    locked_unit_ =
        locked_unit_ ? (1.0 - LockFollow) * *locked_unit_ + LockFollow * best_unit : best_unit;
    misses_while_locked_ = 0;
    cursor_ = begin + static_cast<std::int64_t>(outcome.end_frame + best_unit);
    return heard;
}

} // namespace morse
