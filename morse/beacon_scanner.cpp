#include "morse/beacon_scanner.hpp"

#include "morse/char_confidence.hpp"
#include "morse/keying_runs.hpp"
#include "morse/keying_speed.hpp"
#include "morse/keying_timing.hpp"
#include "morse/level_swing.hpp"
#include "morse/line_keying.hpp"
#include "morse/line_reading.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/stretch_evidence.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <span>
#include <utility>

namespace orvane::morse {

namespace {

/// Length of the part of a stretch where a beacon may start; the stretch adds one beacon's length.
constexpr double StartWindowSeconds = 8.0;
/// Frames kept before the cursor so that windows centred near it see their whole width.
constexpr double HistorySeconds = 1.0;
/// Speed trial factors around the estimate, then the finer steps that refine the best.
constexpr std::array<double, 5> CoarseFactors{0.94, 0.97, 1.0, 1.03, 1.06};
constexpr std::array<double, 3> RefineSteps{0.015, 0.0075, 0.00375};
/// A dot measured from the sender's own lengths is close already: no trial factors, and two
/// finer steps, whose reach the element chain's tolerance covers.
constexpr std::array<double, 1> MeasuredFactors{1.0};
constexpr std::array<double, 2> MeasuredSteps{0.01, 0.005};
/// Trial factors around the dot each likely fist is first tried at.
constexpr std::array<double, 3> FistFactors{0.96, 1.0, 1.04};
/// Once a beacon has been read the speed is known; it is only followed as it drifts.
constexpr std::array<double, 1> LockedSteps{0.004};
/// Relative spread of element lengths above which a sender's timing gets a search of its own
/// even where its mean lengths are textbook: the search then places each element within it.
constexpr double SpreadWorthASearch = 0.04;
/// Relative spread beyond which the runs are not one sender's timing (two stations of a QSO at
/// different speeds, keying torn up by noise): a fist twice as uneven as +-20 % jitter still
/// stays well below it.
constexpr double MostSenderSpread = 0.2;
/// Mark SNR of a window below which noise splits and merges runs so often that the lengths
/// they show say more about the noise than about the sender (about -7 dB in 2500 Hz at 20 WPM);
/// above it, OwnTimingMargin keeps lengths bent by the noise from winning.
constexpr double LeastTimingSnr = 8.0;
/// Log-likelihood ratio by which a search with the sender's own lengths must beat textbook
/// lengths: measured in noise, the lengths bend towards it, and they fit it a little anyway.
constexpr double OwnTimingMargin = 5.0;
/// The same margin where the speed is locked on textbook lengths: those have read lines
/// already, and of the many stretches they meet, a few fit lengths bent by the noise better by
/// chance (a light fist's short dots, blurred by the window, fit textbook lengths best).
constexpr double LockedOwnTimingMargin = 20.0;
/// Log-likelihood ratio by which a search with one of the likely fists' lengths must beat
/// textbook lengths: below it, a jittery textbook fist in deep noise fits one of them as often
/// as not.
constexpr double FistMargin = 8.0;
/// The same margin for textbook lengths keyed unevenly, tried only where no fist of other
/// lengths wins: the freedom it gives each element fits noise and a second signal a little
/// anyway, and it must not take the place of the fist whose lengths the sender keys.
constexpr double UnevenFistMargin = 16.0;
/// Highest confidence of a character read with a likely fist's lengths: where the sender's
/// lie between the fists', a fixed grid of marks can be surest of the wrong character.
constexpr double GuessedFistSurest = 0.98;
/// Ratio of the key-down level's 90th to its 10th percentile over a stretch's marks beyond which
/// the level swings (a slow fade): the runs are cut at one threshold for the stretch, so the
/// marks in its dips come out short and the key-ups long, and lengths measured from them are
/// the fade's, not the sender's. On a steady level the ratio stays near 1.4 at the least SNR
/// timing is read at; fades of 6 dB give 2 and more.
constexpr double MostLevelSwing = 1.8;
/// The same ratio of the energy's nearby peak (which follows fades too fast for the level) beyond
/// which the marks fade within the stretch: the lengths it shows are then torn by the nulls.
/// A steady level's peak swings up to about 2.6 at the least SNR timing is read at; -10 dB
/// spin nulls give 2.9 and more.
constexpr double MostPeakSwing = 2.75;
/// Above that SNR a steady level's peak swings less, by the noise's share of the marks (our
/// generator's about 1.6 at a mark SNR of 35, 1.2 at 500; clean live recordings, their level
/// drifting, up to 2.1), while -20 dB nulls twice a second, too narrow for the peak to dip far
/// into, still swing it 2.4 and more at +3 dB. The least swing that counts as fading at a mark
/// SNR is this floor plus a noise term over its square root.
constexpr double SteadyPeakSwing = 2.2;
constexpr double PeakSwingNoise = 2.0;
/// How far the dot the sender's lengths fit best at may lie from the one the lengths searched
/// first fit best at, where the marks fade within the stretch: further, the lengths are the
/// nulls' (marks cut short, gaps stretched) at a dot some per cent short.
constexpr double FadedOwnUnitShare = 0.025;
/// Share of the stretch's mark SNR a window's excess needs for its level to count in the swing.
constexpr double SwingMarkShare = 0.25;
/// Dot length, in dots, below which a fist is light enough for its lengths to be read again at
/// a window suited to its dots.
constexpr double LightDit = 0.8;
/// Spread the noise may add to the lengths measured for them to count as measured cleanly
/// (about 0 dB in 2500 Hz at 20 WPM); deeper in noise a light fist's dots come out too short.
constexpr double CleanNoiseSpread = 0.03;
/// Relative spread that noise alone adds to the run lengths, times the square root of the mark
/// SNR of the window they are read at: textbook keying shows 0.2 to 0.5 over 12 to 30 WPM, the
/// least is taken so that a jittery sender keeps its own.
constexpr double NoiseSpreadAtUnitSnr = 0.2;
/// Spread the noise may add to the lengths measured (a mark SNR of 16, about -4 dB in 2500 Hz
/// at 20 WPM) beyond which the likely fists are weighed too, as where the runs cannot tell the
/// lengths at all: measured this deep in noise, a light fist's dots come out short (weighting
/// 30 at 30 WPM, -6 dB: 0.52 to 0.56 dots for 0.6), and the fist it is keyed with fits better.
constexpr double NoisyTimingSpread = 0.05;
/// Speed whose window the sender's lengths are read at when the guessed speed's shows none.
constexpr double ShortWindowWpm = 30.0;
/// Weight of each new beacon's speed in the locked speed, which steadies it at low SNR.
constexpr double LockFollow = 0.3;
/// A speed lock is dropped after this many stretches with a tone but no beacon.
constexpr int MissesBeforeUnlock = 2;
/// How far from a locked dot a line read afresh may be keyed and still count as the same
/// sender's: a lock on a compromise of a light or heavy fist's lengths is a few per cent off,
/// another station keying a line of the beacon's shape further.
constexpr double SameSenderShare = 0.12;
/// Early looks fall one dot apart, at the dot of the locked speed; before a speed is known, at
/// the fastest, so that a word gap of any speed is caught (a character gap of slow keying may
/// pass for one, which costs a search, nothing else).
constexpr double LookWpm = FastestWpm;
/// Dots of key-up past a word gap's seven before a beacon is released, for the evidence
/// windows and the tone tracker's edges to settle.
constexpr double GapMarginUnits = 1.0;
/// A word gap and its margin are seen as this many dots of key-up just before the look point;
/// a look each dot catches them even when the next beacon follows after the least word gap.
constexpr double QuietUnits = WordGapUnits + GapMarginUnits;
/// Keying before the gap is sought over this span, as a mean frame energy above noise alone;
/// noise alone stays far below the least excess.
constexpr double KeyingBeforeSeconds = 2.0;
constexpr double MinKeyingExcess = 0.15;
/// The gap counts as key-up while its excess is below this share of the keying's.
constexpr double QuietShare = 0.3;

/// Confidence under which every character of a line leaves it no reading at all: the level
/// model fits none of it.
constexpr double FitsNowhere = 0.1;
/// Key-up a line's word gap may lack at the audio's end and still count as heard: the search
/// places a line's edges this close.
constexpr double EdgeGapToleranceUnits = 0.5;

/// The word gap of a sender with character gaps of `character_gap` dots: a spaced-out sender
/// (Farnsworth) stretches it with its character gap.
double sender_word_gap(double character_gap) {
    return spaced_out(character_gap)
               ? static_cast<double>(WordGapUnits) / CharacterGapUnits * character_gap
               : WordGapUnits;
}

/// Whether no character of `heard` is read with any confidence. An early look finds such a line
/// where a deep fade inside a line passed for its word gap and the search fitted a line to what
/// keying came before: the long stretch, which holds the keying after the fade, reads it.
bool fits_nowhere(const HeardBeacon& heard) {
    return std::all_of(heard.chars.begin(), heard.chars.end(),
                       [](const CharGuess& guess) { return guess.confidence < FitsNowhere; });
}

/// Whether `timing` may be textbook keying as spin nulls show it: they cut marks short and
/// stretch the gaps, and never leave a dit longer than the gap after it (a heavy fist's).
bool shaped_by_nulls(const KeyingTiming& timing) {
    return timing.dit <= timing.element_gap;
}

/// Swing of the energy's nearby peak over a stretch's marks at mark SNR `mark_snr` beyond which
/// they fade within the stretch.
double most_peak_swing(double mark_snr) {
    return std::min(MostPeakSwing, SteadyPeakSwing + PeakSwingNoise / std::sqrt(mark_snr));
}

/// The swing of `level` at the windows of `energy` that hold key-down at mark SNR `mark_snr`
/// (level_swing()); 1 with too few of them.
double marks_level_swing(std::span<const float> energy, std::span<const float> level,
                         double mark_snr) {
    std::vector<double> levels;
    for (std::size_t k = 0; k < energy.size(); ++k) {
        if (energy[k] - 1.0 > SwingMarkShare * mark_snr) {
            levels.push_back(level[k]);
        }
    }
    return levels.size() < 10 ? 1.0 : level_swing(std::move(levels));
}

/// The dot whose evidence window a search with `timing` reads: for a light fist measured
/// cleanly in the keying, the length of its dots, since a window suited to the dot blurs short
/// dots over the key-up around them and so favours longer marks than the sender's. Lengths
/// measured in noise come out with short dots whatever the fist, and guessed ones are no
/// measurement: both keep the dot's window, so as not to gain on textbook lengths by the
/// window alone.
double window_unit(double unit, const KeyingTiming& timing) {
    if (timing.guessed || timing.dit >= LightDit || timing.noise_spread > CleanNoiseSpread) {
        return unit;
    }
    return unit * timing.dit / DotUnits;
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
    ended_ = at_end;
    const auto window = static_cast<std::int64_t>(StartWindowSeconds * FrameRateHz);
    for (;;) {
        const std::int64_t available = first_ + static_cast<std::int64_t>(frames_.size());
        const std::int64_t wanted =
            cursor_ + window + static_cast<std::int64_t>(longest_beacon_frames());
        // Early looks and whole stretches are taken in stream order.
        if (next_look_ <= available && next_look_ < wanted) {
            if (early_looks_) {
                look_early(next_look_, out);
            }
            next_look_ += std::max<std::int64_t>(1, std::lround(look_unit()));
            continue;
        }
        if (!at_end && available < wanted) {
            break;
        }
        if (cursor_ >= available) {
            break;
        }
        const std::int64_t end = std::min(wanted, available);
        std::optional<Candidate> found;
        if (tone_in(cursor_, end)) {
            found = find_line(end, cursor_ + window);
            if (!found && locked_unit_ && !fixed_unit_) {
                // The lock holds the lengths one line was read with, which may be a
                // compromise that fits that line only: the stretch is read afresh at once
                // rather than losing lines until the lock is dropped.
                const std::optional<double> lock = std::exchange(locked_unit_, std::nullopt);
                found = find_line(end, cursor_ + window);
                if (!found || std::abs(found->unit / *lock - 1.0) > SameSenderShare) {
                    found.reset();
                    locked_unit_ = lock;
                }
            }
            if (!found) {
                note_miss();
            }
        }
        if (!found) {
            cursor_ += window;
        } else {
            out.push_back(accept(*found));
        }
        drop_history();
    }
}

void BeaconScanner::drop_history() {
    const auto history = static_cast<std::int64_t>(HistorySeconds * FrameRateHz);
    while (first_ < cursor_ - history && !frames_.empty()) {
        frames_.pop_front();
        ++first_;
    }
}

double BeaconScanner::look_unit() const {
    return locked_unit_ ? *locked_unit_ : unit_seconds(LookWpm) * FrameRateHz;
}

double BeaconScanner::mean_energy(std::int64_t from, std::int64_t to) const {
    double sum = 0.0;
    for (std::int64_t k = from; k < to; ++k) {
        const BasebandFrame& frame = at(k);
        if (frame.noise > 0.0f) {
            sum += std::norm(frame.sum) / frame.noise;
        }
    }
    return sum / static_cast<double>(std::max<std::int64_t>(1, to - from));
}

bool BeaconScanner::word_gap_before(std::int64_t end) const {
    const double unit = look_unit();
    const std::int64_t quiet_begin = end - std::lround(QuietUnits * unit);
    const auto before = static_cast<std::int64_t>(KeyingBeforeSeconds * FrameRateHz);
    if (quiet_begin - before < first_) {
        return false;
    }
    // Frame energies average 1 on noise alone and 1 + mark SNR while the key is down.
    const double keying = mean_energy(quiet_begin - before, quiet_begin) - 1.0;
    const double quiet = mean_energy(quiet_begin, end) - 1.0;
    return keying > MinKeyingExcess && quiet < QuietShare * keying;
}

void BeaconScanner::look_early(std::int64_t end, std::vector<HeardBeacon>& out) {
    const bool quiet = word_gap_before(end);
    quiet_looks_ = quiet ? quiet_looks_ + 1 : 0;
    const bool due = recheck_at_ && end >= *recheck_at_;
    // The search runs when a gap has just been heard, and once more when a line it read
    // before its gap was complete can be read with the gap. Where it found nothing, the
    // flicker of a deep fade must not start it again within the same gap.
    if (!due && (quiet_looks_ != 1 || end < quiet_search_from_)) {
        return;
    }
    recheck_at_.reset();
    // Each beacon released moves the cursor on; another may already be complete behind it.
    while (cursor_ < end && tone_in(cursor_, end)) {
        // Any start the frames can hold: the word gap after the line is what decides.
        const std::optional<Candidate> found = find_line(end, end);
        if (!found) {
            quiet_search_from_ = end + std::lround(QuietUnits * look_unit());
            return;
        }
        if (fits_nowhere(found->reading.heard)) {
            return;
        }
        // A spaced-out sender (Farnsworth) stretches its word gap with its character gap, and
        // a character gap as long as a textbook word gap passes for one: the line waits for
        // its own word gap, or a "T1" group read up to a character gap inside it is released.
        // A textbook line is released after a textbook word gap, as before: waiting as long
        // for a gap read a little long cost lines of light keying deep in noise and of spin
        // fading (weighting 30 at -9 dB, -20 dB nulls at +9 dB).
        const double word_gap = sender_word_gap(found->reading.outcome.timing.character_gap);
        const double line_end = static_cast<double>(found->begin) +
                                found->reading.outcome.end_frame +
                                (word_gap + GapMarginUnits) * found->unit;
        if (line_end > static_cast<double>(end)) {
            // Read again once the whole gap is in: the line must still be the best then. A
            // line still incomplete then waits for the next gap.
            if (due) {
                return;
            }
            recheck_at_ = static_cast<std::int64_t>(std::ceil(line_end));
            return;
        }
        out.push_back(accept(*found));
        drop_history();
    }
}

BeaconScanner::UnitChoice BeaconScanner::choose_unit(double guess, SearchRequest request,
                                                     EvidenceByWidth& evidence,
                                                     std::span<const double> coarse,
                                                     std::span<const double> steps) {
    UnitChoice best{guess, {}};
    double best_score = -std::numeric_limits<double>::infinity();
    const auto consider = [&](double unit) {
        const Evidence& trial = evidence.at(window_unit(unit, request.timing));
        request.llr_prefix = trial.prefix.llr;
        request.outside_prefix = trial.prefix.outside;
        request.key_ups = trial.key_ups();
        request.unit_frames = unit;
        SearchOutcome outcome = search_.run(request, false);
        if (outcome.score > best_score) {
            best_score = outcome.score;
            best = {unit, std::move(outcome)};
        }
    };
    const auto refine = [&](std::span<const double> fine) {
        for (const double step : fine) {
            const double centre = best.unit;
            consider(centre * (1.0 - step));
            consider(centre * (1.0 + step));
        }
    };
    if (locked_unit_) {
        consider(guess);
        refine(LockedSteps);
    } else {
        for (const double factor : coarse) {
            consider(guess * factor);
        }
        refine(steps);
    }
    return best;
}

BeaconScanner::TimingSeen BeaconScanner::sender_timing(double guess,
                                                       EvidenceByWidth& evidence) const {
    // The runs are read at the window that suits the guessed dot; where the lengths found
    // point to another speed, they are read again at the window that suits that one.
    // A guess thrown off by weighted keying may smooth the dots away: then the runs are read
    // at a window short enough for fast keying.
    std::optional<SenderTiming> sender;
    double unit = guess;
    double read_snr = 0.0;
    bool fast_fading = false;
    bool fading = false;
    for (int round = 0; round < 3; ++round) {
        const Evidence& trial = evidence.at(unit);
        const double mark_snr = mark_snr_from_moments(trial.energy);
        if (mark_snr < LeastTimingSnr) {
            return {std::nullopt, true};
        }
        // A swinging level's lengths are the fade's: textbook lengths stay.
        if (marks_level_swing(trial.energy, trial.level, mark_snr) > MostLevelSwing) {
            return {};
        }
        if (round == 0) {
            const double swing = marks_level_swing(trial.energy, trial.peak, mark_snr);
            fast_fading = swing > MostPeakSwing;
            fading = swing > most_peak_swing(mark_snr);
        }
        const std::vector<KeyRun> runs = keying_runs(trial.energy, mark_snr);
        sender = estimate_sender_timing(runs);
        read_snr = mark_snr;
        if (!sender && round == 0) {
            unit = std::min(guess, unit_seconds(ShortWindowWpm) * FrameRateHz);
            continue;
        }
        if (!sender || window_width(sender->unit_frames) == window_width(unit)) {
            break;
        }
        unit = sender->unit_frames;
    }
    if (!sender) {
        return {std::nullopt, true};
    }
    if (sender->timing.dit < LightDit &&
        NoiseSpreadAtUnitSnr / std::sqrt(read_snr) <= CleanNoiseSpread) {
        // A window suited to the dot smooths a light fist's short dots into shorter runs
        // still: its lengths are read again at a window suited to the dots.
        const Evidence& trial = evidence.at(sender->unit_frames * sender->timing.dit);
        const double mark_snr = mark_snr_from_moments(trial.energy);
        if (mark_snr >= LeastTimingSnr) {
            if (auto light = estimate_sender_timing(keying_runs(trial.energy, mark_snr))) {
                sender = light;
                read_snr = mark_snr;
            }
        }
    }
    sender->timing.noise_spread = NoiseSpreadAtUnitSnr / std::sqrt(read_snr);
    if (sender->timing.spread > MostSenderSpread ||
        (!differs_from_textbook(sender->timing) && sender->timing.spread < SpreadWorthASearch)) {
        return {};
    }
    return {sender, false, fast_fading, fading};
}

BeaconScanner::UnitChoice BeaconScanner::choose_fist(UnitChoice textbook, SearchRequest& request,
                                                     EvidenceByWidth& evidence) {
    // Each fist is tried around the dot that keys the textbook line as long as textbook
    // lengths did (a line read at the wrong dot may be off by several per cent), then the best
    // is refined.
    const double textbook_length = KeyingTiming{}.line_length(textbook.outcome.symbols);
    UnitChoice best;
    KeyingTiming best_timing;
    double best_score = -std::numeric_limits<double>::infinity();
    for (const KeyingTiming& fist : likely_fists()) {
        SearchRequest trial = request;
        trial.timing = fist;
        const double unit =
            textbook.unit * textbook_length / fist.line_length(textbook.outcome.symbols);
        UnitChoice choice = choose_unit(unit, trial, evidence, FistFactors, {});
        if (choice.outcome.score > best_score) {
            best_score = choice.outcome.score;
            best = std::move(choice);
            best_timing = fist;
        }
    }
    SearchRequest trial = request;
    trial.timing = best_timing;
    best = choose_unit(best.unit, trial, evidence, MeasuredFactors, MeasuredSteps);
    if (best.outcome.score <= textbook.outcome.score + FistMargin) {
        // No fist of other lengths fits: textbook lengths keyed unevenly may.
        SearchRequest loose = request;
        loose.timing = uneven_fist();
        UnitChoice uneven =
            choose_unit(textbook.unit, loose, evidence, MeasuredFactors, MeasuredSteps);
        if (uneven.outcome.score <= textbook.outcome.score + UnevenFistMargin) {
            return textbook;
        }
        request.timing = loose.timing;
        return uneven;
    }
    request.timing = best_timing;
    return best;
}

void BeaconScanner::fix_unit(std::optional<double> unit_frames) {
    fixed_unit_ = unit_frames;
    locked_unit_ = unit_frames;
    misses_while_locked_ = 0;
}

void BeaconScanner::note_miss() {
    if (fixed_unit_) {
        return;
    }
    // A line an early look found at the locked speed, and waits to read again with its whole
    // word gap, still holds the lock: under deep fading the beacons before it are often lost,
    // and read afresh, its speed measured through the nulls comes out a few per cent fast.
    if (locked_unit_ && !recheck_at_ && ++misses_while_locked_ >= MissesBeforeUnlock) {
        locked_unit_.reset();
        misses_while_locked_ = 0;
    }
}

std::optional<BeaconScanner::Candidate> BeaconScanner::find_line(std::int64_t end,
                                                                 std::int64_t last_start) {
    const std::int64_t begin = first_;
    const auto n = static_cast<std::size_t>(end - begin);
    std::vector<std::complex<float>> sums(n);
    std::vector<float> noise(n);
    for (std::size_t k = 0; k < n; ++k) {
        const BasebandFrame& frame = at(begin + static_cast<std::int64_t>(k));
        sums[k] = frame.sum;
        noise[k] = frame.noise;
    }
    double guess = 0.0;
    std::optional<double> light_unit;
    if (locked_unit_) {
        guess = *locked_unit_;
    } else {
        const auto estimate = estimate_unit_frames(sums, noise, FrameRateHz);
        if (!estimate) {
            return std::nullopt;
        }
        guess = estimate->unit_frames;
        light_unit = estimate->light_unit;
    }

    SearchRequest request;
    request.start_first = static_cast<double>(cursor_ - begin);
    request.start_last = static_cast<double>(last_start - begin);
    EvidenceByWidth evidence(sums, noise);
    UnitChoice best;
    bool own_timing = false;
    // The sender's own lengths where the keying shows them, kept when they explain the stretch
    // better than the lengths searched with first. Where the marks fade within the stretch,
    // lengths that nulls could have shaped are the nulls': marks cut short, gaps long, a dot
    // some per cent short that a speed lock then keeps for many lines.
    const auto try_own = [&](const TimingSeen& seen, double margin) {
        const std::optional<SenderTiming>& sender = seen.sender;
        if (!sender) {
            return;
        }
        SearchRequest own = request;
        own.timing = sender->timing;
        UnitChoice own_best =
            choose_unit(sender->unit_frames, own, evidence, MeasuredFactors, MeasuredSteps);
        if (!locked_unit_ && seen.fading && shaped_by_nulls(sender->timing) &&
            std::abs(own_best.unit / best.unit - 1.0) > FadedOwnUnitShare) {
            return;
        }
        if (own_best.outcome.score > best.outcome.score + margin) {
            best = std::move(own_best);
            request.timing = sender->timing;
            own_timing = true;
        }
    };
    if (locked_unit_) {
        request.timing = locked_timing_;
        best = choose_unit(guess, request, evidence, CoarseFactors, RefineSteps);
        own_timing = locked_own_timing_;
        if (!locked_own_timing_ && !locked_timing_.guessed) {
            // A speed locked on textbook lengths (the first lines too deep in noise, or keyed
            // close to textbook there) is searched with them until a stretch shows the
            // sender's own. A likely fist that won is kept: it beat textbook by a wider margin
            // than lengths measured this deep in noise must.
            // Lengths keyed at another speed are another station's.
            const TimingSeen seen = sender_timing(guess, evidence);
            if (!seen.fast_fading && seen.sender &&
                std::abs(seen.sender->unit_frames / guess - 1.0) <= SameSenderShare) {
                try_own(seen, LockedOwnTimingMargin);
            }
        }
    } else {
        // Textbook lengths first.
        best = choose_unit(guess, request, evidence, CoarseFactors, RefineSteps);
        const TimingSeen seen = sender_timing(guess, evidence);
        const bool noisy = seen.sender && seen.sender->timing.noise_spread > NoisyTimingSpread;
        if ((seen.unreadable || noisy) && best.outcome.found) {
            // Too deep in noise to measure the lengths well: the likely fists are weighed, and
            // lengths measured must beat the best of them.
            best = choose_fist(std::move(best), request, evidence);
        }
        try_own(seen, OwnTimingMargin);
        if (light_unit) {
            // Both marks scaled down fit the runs better at a dot of their own, often twice
            // the guess: that fist, and the lengths the runs show at its dot, are searched
            // there too.
            SearchRequest light = request;
            light.timing = scaled_light_fist();
            UnitChoice choice =
                choose_unit(*light_unit, light, evidence, FistFactors, MeasuredSteps);
            if (choice.outcome.found && choice.outcome.score > best.outcome.score + FistMargin) {
                best = std::move(choice);
                request.timing = light.timing;
                own_timing = false;
            }
            // Whether the marks fade is judged at the guess's window: the light dot's, wider,
            // smooths narrow nulls out of the peak.
            TimingSeen light_seen = sender_timing(*light_unit, evidence);
            light_seen.fading = light_seen.fading || seen.fading;
            try_own(light_seen, OwnTimingMargin);
        }
    }
    const double best_unit = best.unit;
    request.unit_frames = best_unit;
    const Evidence& chosen = evidence.at(window_unit(best_unit, request.timing));
    // The search at the chosen dot has run already: the reading starts from its outcome.
    std::optional<Reading> reading = read_line(search_, chosen, request, best.outcome);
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
        return std::nullopt;
    }
    if (request.timing.guessed) {
        // The search's odds hold for the fist's lengths, which are near the sender's only.
        for (CharGuess& read : reading->heard.chars) {
            read.confidence = std::min(read.confidence, GuessedFistSurest);
            read.uncertain = read.confidence < UncertainBelow;
        }
    }
    return Candidate{*reading, best_unit, begin, own_timing};
}

bool BeaconScanner::cut_by_end(const Candidate& candidate) const {
    if (!ended_) {
        return false;
    }
    const SearchOutcome& outcome = candidate.reading.outcome;
    const double heard =
        (sender_word_gap(outcome.timing.character_gap) - EdgeGapToleranceUnits) * candidate.unit;
    const double after = static_cast<double>(first_ + static_cast<std::int64_t>(frames_.size())) -
                         (static_cast<double>(candidate.begin) + outcome.end_frame);
    return after < heard;
}

HeardBeacon BeaconScanner::accept(const Candidate& candidate) {
    const SearchOutcome& outcome = candidate.reading.outcome;
    const double unit = candidate.unit;
    HeardBeacon heard = candidate.reading.heard;
    // The character after the line may be all the audio left out: the line is reported, but it
    // may be part of a longer group. A recording that starts at a line's first mark is left
    // alone: one started on hearing the beacon does just that.
    if (cut_by_end(candidate)) {
        mark_line_unsure(heard);
    }
    signal_db_ = candidate.reading.signal_db;
    heard.time_offset_s =
        (static_cast<double>(candidate.begin) + outcome.start_frame) / FrameRateHz;
    heard.tone_hz = at(candidate.begin + static_cast<std::int64_t>(outcome.start_frame)).tone_hz;
    heard.wpm = 1.2 / (unit / FrameRateHz);
    heard.character_gap_dots = outcome.timing.character_gap;
    wpm_ = heard.wpm;
    if (fixed_unit_) {
        locked_unit_ = fixed_unit_;
    } else {
        locked_unit_ = locked_unit_ ? (1.0 - LockFollow) * *locked_unit_ + LockFollow * unit : unit;
    }
    locked_timing_ = outcome.timing;
    locked_own_timing_ = candidate.own_timing;
    misses_while_locked_ = 0;
    cursor_ = candidate.begin + static_cast<std::int64_t>(outcome.end_frame + unit);
    return heard;
}

} // namespace orvane::morse
