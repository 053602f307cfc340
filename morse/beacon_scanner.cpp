#include "beacon_scanner.hpp"

#include "char_confidence.hpp"
#include "keying_speed.hpp"
#include "soft_envelope.hpp"
#include "working_rate.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <span>

namespace morse {

namespace {

/// Length of the part of a stretch where a beacon may start; the stretch adds one beacon's length.
constexpr double StartWindowSeconds = 8.0;
/// Frames kept before the cursor so that windows centred near it see their whole width.
constexpr double HistorySeconds = 1.0;
/// Coherent window as a share of the dot: long enough to gather the dot's energy, short enough
/// to keep the one-dot gaps inside a character visible.
constexpr double WindowShare = 0.5;
/// Frames either side over which the key-down level is averaged, to follow fading.
constexpr double LevelSeconds = 0.8;
/// Speed trial factors around the estimate, then the finer steps that refine the best.
constexpr std::array<double, 5> CoarseFactors{0.94, 0.97, 1.0, 1.03, 1.06};
constexpr std::array<double, 3> RefineSteps{0.015, 0.0075, 0.00375};
/// Once a beacon has been read the speed is known; it is only followed as it drifts.
constexpr std::array<double, 1> LockedSteps{0.004};
/// Weight of each new beacon's speed in the locked speed, which steadies it at low SNR.
constexpr double LockFollow = 0.3;
/// A speed lock is dropped after this many stretches with a tone but no beacon.
constexpr int MissesBeforeUnlock = 2;
/// Gate: the fixed prefix must be what the audio says, the payload must be read with at least
/// this mean confidence, and the word gaps around the line must be key-up.
constexpr double PrefixConfidence = 0.5;
constexpr double PayloadConfidence = 0.7;

/// Soft evidence of one stretch for one window width.
struct Evidence {
    int width = 0;
    std::vector<float> energy;
    std::vector<float> level;
    LlrPrefix prefix;
};

int window_width(double unit) {
    return std::max(2, static_cast<int>(std::lround(WindowShare * unit)));
}

Evidence evidence_at(std::span<const std::complex<float>> sums, std::span<const float> noise,
                     int width) {
    Evidence evidence;
    evidence.width = width;
    evidence.energy = window_energy(sums, noise, evidence.width);
    const double level = mark_snr_from_moments(evidence.energy);
    evidence.level = local_mark_snr(evidence.energy,
                                    static_cast<std::size_t>(LevelSeconds * FrameRateHz), level);
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, evidence.width);
    return evidence;
}

/// Key-down level per frame, averaged over the key-down frames of `outcome` near each frame.
void follow_level(Evidence& evidence, const SearchOutcome& outcome, double unit) {
    const std::size_t n = evidence.energy.size();
    std::vector<double> sum(n + 1, 0.0);
    std::vector<double> count(n + 1, 0.0);
    std::vector<double> excess(n, 0.0);
    std::vector<double> marked(n, 0.0);
    double t = outcome.start_frame;
    for (std::size_t i = 0; i < outcome.symbols.size(); ++i) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
        for (const char element : pattern) {
            const double length = (element == '-' ? DashUnits : DotUnits) * unit;
            const auto from = static_cast<std::size_t>(std::clamp(t + 0.25 * unit, 0.0, double(n)));
            const auto to =
                static_cast<std::size_t>(std::clamp(t + length - 0.25 * unit, 0.0, double(n)));
            for (std::size_t k = from; k < to; ++k) {
                excess[k] = evidence.energy[k] - 1.0;
                marked[k] = 1.0;
            }
            t += length + ElementGapUnits * unit;
        }
        t += (CharacterGapUnits - ElementGapUnits) * unit;
    }
    for (std::size_t k = 0; k < n; ++k) {
        sum[k + 1] = sum[k] + excess[k];
        count[k + 1] = count[k] + marked[k];
    }
    const auto reach = static_cast<std::ptrdiff_t>(LevelSeconds * FrameRateHz);
    for (std::size_t k = 0; k < n; ++k) {
        const auto lo = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - reach));
        const std::size_t hi = std::min(n, k + static_cast<std::size_t>(reach) + 1);
        const double frames = count[hi] - count[lo];
        if (frames > 4.0 * unit) {
            evidence.level[k] = static_cast<float>(std::max((sum[hi] - sum[lo]) / frames, 0.01));
        }
    }
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, evidence.width);
}

/// The best line of one search, read out and put through the confidence gate.
struct Reading {
    SearchOutcome outcome;
    HeardBeacon heard;
    double signal_db = 0.0;
};

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base,
                                 SearchRequest request) {
    Evidence evidence = base;
    request.llr_prefix = evidence.prefix.llr;
    request.outside_prefix = evidence.prefix.outside;
    const SearchOutcome first = search.run(request, false);
    if (!first.found) {
        return std::nullopt;
    }
    follow_level(evidence, first, request.unit_frames);
    request.llr_prefix = evidence.prefix.llr;
    request.outside_prefix = evidence.prefix.outside;
    // Confidence is about the characters of this beacon, not about which beacon of the
    // stretch it is: alternatives keep its start.
    request.start_first = std::max(request.start_first, first.start_frame - request.unit_frames);
    request.start_last = std::min(request.start_last, first.start_frame + request.unit_frames);
    Reading reading;
    reading.outcome = search.run(request, true);
    if (!reading.outcome.found) {
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(std::clamp(
        reading.outcome.start_frame, 0.0, static_cast<double>(evidence.level.size() - 1)));
    // Window SNR back to SNR in 2500 Hz: see the derivation in soft_envelope.hpp.
    reading.signal_db =
        10.0 * std::log10(std::max(1e-6, WindowSnrTo2500 * evidence.level[start] / evidence.width));
    HeardBeacon& heard = reading.heard;
    heard.chars = char_guesses(reading.outcome);
    double payload = 0.0;
    for (std::size_t i = 0; i < heard.chars.size(); ++i) {
        heard.line.push_back(heard.chars[i].best);
        if (i >= BeaconPrefix.size()) {
            payload += heard.chars[i].confidence;
        }
    }
    payload /= PayloadLength;
    const bool prefix_heard = heard.chars[0].confidence >= PrefixConfidence &&
                              heard.chars[1].confidence >= PrefixConfidence;
    // A line cut out of longer keying has key-down in what should be its word gaps.
    const bool stands_alone = reading.outcome.gap_score > 0.0;
    if (!prefix_heard || payload < PayloadConfidence || !stands_alone) {
        return std::nullopt;
    }
    return reading;
}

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
    // Evidence depends on the speed only through the window width, which nearby trial speeds
    // share; each width is worked out once.
    std::map<int, Evidence> evidence_by_width;
    const auto evidence_for = [&](double unit) -> const Evidence& {
        const int width = window_width(unit);
        auto found = evidence_by_width.find(width);
        if (found == evidence_by_width.end()) {
            found = evidence_by_width.emplace(width, evidence_at(sums, noise, width)).first;
        }
        return found->second;
    };
    double best_unit = guess;
    double best_score = -std::numeric_limits<double>::infinity();
    const auto consider = [&](double unit) {
        const Evidence& evidence = evidence_for(unit);
        request.llr_prefix = evidence.prefix.llr;
        request.outside_prefix = evidence.prefix.outside;
        request.unit_frames = unit;
        const double score = search_.run(request, false).score;
        if (score > best_score) {
            best_score = score;
            best_unit = unit;
        }
    };
    if (locked_unit_) {
        consider(guess);
        for (const double step : LockedSteps) {
            const double centre = best_unit;
            consider(centre * (1.0 - step));
            consider(centre * (1.0 + step));
        }
    } else {
        for (const double factor : CoarseFactors) {
            consider(guess * factor);
        }
        for (const double step : RefineSteps) {
            const double centre = best_unit;
            consider(centre * (1.0 - step));
            consider(centre * (1.0 + step));
        }
    }

    const Evidence& evidence = evidence_for(best_unit);
    request.unit_frames = best_unit;
    std::optional<Reading> reading = read_line(search_, evidence, request);
    // Two beacons may start in one window; the earlier one must not be skipped.
    const double shortest = ShortestBeaconUnits * best_unit;
    while (reading && reading->outcome.start_frame - shortest > request.start_first) {
        SearchRequest earlier = request;
        earlier.start_last = reading->outcome.start_frame - shortest;
        std::optional<Reading> before = read_line(search_, evidence, earlier);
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
