#include "morse/line_reading.hpp"

#include "morse/char_confidence.hpp"
#include "morse/faded_marks.hpp"
#include "morse/line_fit.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/null_bottoms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::morse {

namespace {

/// Gate: confidence the fixed prefix needs at each position, and the mean the payload needs.
constexpr double PrefixConfidence = 0.5;
constexpr double PayloadConfidence = 0.7;
/// Probability of fitting no character above which a line is not taken as a beacon.
constexpr double NoFitGate = 0.5;
/// Key-down in a line's gaps, as a share of its level and in noise spreads, beyond which the
/// line is another signal's keying read on the beacon's grid: a beacon's gaps are key-up, and
/// its own edges are left out of them.
constexpr double SpaceShare = 0.05;
constexpr double SpaceSpreads = 4.0;
/// Dots of key-up beyond the sender's character gap that the search weighs before a line's
/// first mark and after its last, the dots next to the line's own marks left out of them for
/// the sender's spread and the windows' reach, and the share of the line's level a dot there
/// must keep to be a mark: another station leaks in a tenth of it or less.
constexpr double AroundUnits = 1.5;
constexpr double AroundEdgeUnits = 0.5;
constexpr double AroundMarkShare = 0.5;
/// In a spin null the level the nulls leave there stands for the line's, a dot at
/// AroundNullShare of it is a mark, and noise must lack it by AroundNullSpreads: at 0 dB a dot
/// at a -10 dB null's bottom still stands well out of the noise, while the nulls, put at the
/// line's own marks, may sit a little off where the next character is keyed.
constexpr double AroundNullShare = 0.4;
constexpr double AroundNullSpreads = 6.0;
/// Power share the nulls leave at their bottoms from which the level they leave there is
/// weighed (-15 dB): deeper ones take the next character anyway, and misplaced by a little they
/// would hold the key-up after the line to a level no noise could keep under.
constexpr double AroundNullFloor = 0.03;

/// A mark with less than this share of its neighbours' level, by more than as many noise
/// spreads, is silence: a line of other keying read across a word gap.
constexpr double SilentMarkShare = 0.05;
constexpr double SilentMarkSpreads = 3.0;
/// Noise spreads of key-down by which a stretch of key-up inside a mark lies below the line's
/// level: a real mark's dot falls that far once in some 3 million tries.
constexpr double SplitSpreads = 5.0;
/// Noise spreads of key-up within which a stretch's mean excess is the noise's alone, however
/// small a share of the line's level that leaves: near the noise a dot of key-up spreads over
/// more than SilentMarkShare of it.
constexpr double KeyUpSpreads = 3.0;
/// Power share of the line's level the deepest null the field brings leaves (-20 dB).
constexpr double DeepestNullShare = 0.01;
/// Share of the line's level that another station's leak (some 27 dB down) may put in a word
/// gap; a mark above it and the noise is taken as faded where the line shows fast fading.
constexpr double LeakShare = 0.006;
/// Share of the line's level the characters either side of a silent mark keep when the silence
/// is a word gap inside keying; a slow fade lowers them too.
constexpr double SharpEdgeShare = 0.7;
/// Share of the line's level under which the slow level of a character's own marks shows it in
/// a slow fade's null, where a mark down in the noise is the null's and not silence: a mark put
/// in other keying's word gap leaves the slow level of its character nearly whole.
constexpr double SlowNullShare = 0.5;
/// Share of a dot left out at each end of a mark, where the windows see the other key state.
constexpr double EdgeUnits = 0.25;
/// Key-down level of a line (the median of its characters', which spin fading holds below its
/// peaks) from which the marks stand far enough out of the noise that fading shown in them is
/// the signal's, and a mark down in the noise where fading shows is a null's rather than
/// silence; such a line with a character unsure is also worth reading again with key-down as
/// deep as a -20 dB null. Spin nulls keep lines there from about +5 dB in 2500 Hz at 20 WPM,
/// where an ideal receiver reads every line; below it noise fakes fading and unrelated lines
/// would pass.
constexpr double NullReadable = 100.0;
/// Down to this level a mark in the noise where fading shows is still a null's when the search
/// is sure of the payload anyway (the mean of its posteriors at least SurePayload): the lines
/// noise makes up there come out with characters it leaves unsure.
constexpr double SureNullReadable = 50.0;
constexpr double SurePayload = 0.9;
/// A "T" heard weakly is still the beacon's where a slow fade holds the line's start down: the
/// slow level under it below FadedStartShare of the line's level and the "1" after it weaker than
/// RisingOneShare of that level, the "1" heard at SureOne at least and the payload at
/// SureRisingPayload. Other keying read across a silence where the "T" would be keeps its "1"
/// at its full level.
constexpr double FadedStartShare = 0.6;
constexpr double RisingOneShare = 0.85;
constexpr double SureOne = 0.95;
constexpr double SureRisingPayload = 0.85;
/// Confidence left at most to a character read through spin nulls near the noise.
constexpr double NearNoiseConfidence = 0.9;
/// Confidence left to a character that two readings of a line, with and without the nulls a
/// spin leaves, read differently.
constexpr double DisputedConfidence = 0.5;

/// The level of the characters either side of character `i`, at most the line's: a slow fade
/// lowers them with it, while silence inside a line of other keying leaves them whole.
double neighbour_level(const LineFit& fit, std::size_t i) {
    double level = 0.0;
    if (i > 0) {
        level = std::max(level, fit.chars[i - 1].marks);
    }
    if (i + 1 < fit.chars.size()) {
        level = std::max(level, fit.chars[i + 1].marks);
    }
    return std::min(level, fit.level);
}

/// Whether the prefix of a line is heard as "T1" (`raw` the search's own posteriors), or its
/// weak "T" is where a slow fade holds the line's start down, or lies at the bottom of a spin
/// null (`t_in_null`), and the rest is sure.
bool prefix_heard(const std::array<CharGuess, BeaconLength>& raw, const LineFit& fit,
                  double payload, bool t_in_null) {
    if (raw[0].confidence >= PrefixConfidence && raw[1].confidence >= PrefixConfidence) {
        return true;
    }
    const CharFit& t = fit.chars[0];
    const CharFit& one = fit.chars[1];
    return raw[1].confidence >= SureOne && payload >= SureRisingPayload &&
           (t_in_null ||
            (t.steady < FadedStartShare * fit.level && one.marks < RisingOneShare * fit.level));
}

/// The frames [first, last) of a span `size` long that [from, to) covers, clipped to it.
std::pair<std::size_t, std::size_t> frames_within(std::size_t size, double from, double to) {
    const double n = static_cast<double>(size);
    return {static_cast<std::size_t>(std::clamp(std::ceil(from), 0.0, n)),
            static_cast<std::size_t>(std::clamp(std::ceil(to), 0.0, n))};
}

/// Mean of `values` over [from, to), `fallback` where that holds no frame.
double mean_over(std::span<const float> values, double from, double to, double fallback) {
    const auto [first, last] = frames_within(values.size(), from, to);
    double sum = 0.0;
    for (std::size_t k = first; k < last; ++k) {
        sum += values[k];
    }
    return last > first ? sum / static_cast<double>(last - first) : fallback;
}

/// Mean key-down excess of `energy` over [from, to), 0 where that holds no frame.
double mean_excess(std::span<const float> energy, double from, double to) {
    return mean_over(energy, from, to, 1.0) - 1.0;
}

/// Whether the marks of `outcome` show fast fading: several between FadedMarkLow and FadedMarkHigh
/// of the line's `level`, or of the `steady` level where that is lower. A fast fade leaves the
/// steady level up while it takes the marks down; a level that drifts slowly under a whole
/// stretch of the line, as in the evidence of a clean live recording, takes both down and shows
/// no fading: counted against the line's median such characters let a misread line excuse its
/// missing marks as faded.
bool fading_shown(const Evidence& evidence, std::span<const float> steady,
                  const SearchOutcome& outcome, double unit, double level) {
    int faded = 0;
    for (std::size_t c = 0; c < outcome.symbols.size(); ++c) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[c])].pattern;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const auto [from, to] = outcome.marks[c][e];
            const double first = from + EdgeUnits * unit;
            const double last = to - EdgeUnits * unit;
            const double excess = mean_excess(evidence.energy, first, last);
            const double around = std::min(level, mean_over(steady, first, last, level));
            faded += excess > FadedMarkLow * around && excess < FadedMarkHigh * around ? 1 : 0;
        }
    }
    return faded >= FadedMarksShown;
}

/// Whether the weakest mark of `c` stands out of the noise, and above what another station's
/// leak might put in a word gap, by enough to be a faded mark and no silence. Noise alone
/// leaves a core's mean excess at 0 with a spread of 1 per independent look.
bool above_noise(const CharFit& c, double level) {
    return c.weakest > LeakShare * level &&
           c.weakest * std::sqrt(c.weakest_looks) > SilentMarkSpreads;
}

/// Whether the weakest mark of `c` lies below what the deepest null leaves of the line's
/// `level` by SilentMarkSpreads of the noise: so strong a line keeps its marks out of the noise
/// even there, and a mark that holds nothing is silence, however the line's level swings.
bool below_deepest_null(const CharFit& c, double level) {
    return (DeepestNullShare * level - c.weakest) * std::sqrt(c.weakest_looks) > SilentMarkSpreads;
}

/// Whether the weakest mark of character `c` of `outcome` lies at the bottom of one of the
/// periodic `nulls`.
bool weakest_in_null(const Evidence& evidence, const SearchOutcome& outcome, std::size_t c,
                     double unit, const PeriodicNulls& nulls) {
    const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[c])].pattern;
    double weakest = std::numeric_limits<double>::infinity();
    double middle = 0.0;
    for (std::size_t e = 0; e < pattern.size(); ++e) {
        const auto [from, to] = outcome.marks[c][e];
        const double excess =
            mean_excess(evidence.energy, from + EdgeUnits * unit, to - EdgeUnits * unit);
        if (excess < weakest) {
            weakest = excess;
            middle = 0.5 * (from + to);
        }
    }
    return std::isfinite(weakest) && nulls.gain(middle) < NullBottomShare;
}

/// Whether a mark of the line read is silence between two words of other keying rather than
/// a mark lost in a fade; `payload` is the mean posterior of its payload characters. With
/// `nulls`, the periodic nulls the reading was made through, a mark at the bottom of one of
/// them is a null's; `faded`, whether the line shows fast fading (fading_shown()).
bool silent_mark(const LineFit& fit, const Evidence& evidence, bool faded,
                 const SearchOutcome& outcome, double unit, double payload,
                 const std::optional<PeriodicNulls>& nulls) {
    const bool strong =
        fit.level >= NullReadable || (fit.level >= SureNullReadable && payload >= SurePayload);
    for (std::size_t i = 0; i < fit.chars.size(); ++i) {
        const double around = neighbour_level(fit, i);
        if (around >= SharpEdgeShare * fit.level &&
            fit.chars[i].steady >= SlowNullShare * fit.level &&
            mark_missing(fit.chars[i], around, SilentMarkShare, SilentMarkSpreads) &&
            !((above_noise(fit.chars[i], fit.level) ||
               (strong && !below_deepest_null(fit.chars[i], fit.level))) &&
              faded) &&
            !(nulls && weakest_in_null(evidence, outcome, i, unit, *nulls))) {
            return true;
        }
    }
    return false;
}

/// Noise spreads by which a mean excess `excess` over `looks` independent windows lies below
/// key-down at `level`, on the root of the energy: a key-down window's energy spreads as
/// sqrt(1 + 2 level), yet it never falls below the noise alone, so its low tail is far lighter
/// than that spread's Gaussian, while the root spreads alike at every level and its tail keeps
/// near the Gaussian's.
double spreads_below(double level, double excess, double looks) {
    const double spread = std::sqrt((1.0 + 2.0 * level) / (4.0 * looks * (1.0 + level)));
    return (std::sqrt(1.0 + level) - std::sqrt(std::max(0.0, 1.0 + excess))) / spread;
}

/// The strongest excess of the windows of `energy` in [from, to), clipped to the span.
double strongest_excess(std::span<const float> energy, double from, double to) {
    const auto [first, last] = frames_within(energy.size(), from, to);
    double most = 0.0;
    for (std::size_t k = first; k < last; ++k) {
        most = std::max(most, static_cast<double>(energy[k]) - 1.0);
    }
    return most;
}

/// Where the core of a mark [from, to), at a dot of `unit` frames, holds a stretch of key-up
/// one to two dots long: its mean excess under SilentMarkShare of the line's `level` or within
/// KeyUpSpreads of the noise, below the level by SplitSpreads of the key-down's noise
/// (spreads_below()), so that noise seldom takes a mark there, and key-down at SharpEdgeShare
/// of the level within a dot on one side: a null's slopes lower the marks either side of its
/// bottom, while keying leaves them whole. The frame of the stretch's middle; none where no
/// stretch is so.
std::optional<double> split_at(const Evidence& evidence, double from, double to, double unit,
                               double level) {
    const double first = from + EdgeUnits * unit;
    const double last = to - EdgeUnits * unit;
    for (const double dots : {1.0, 1.5, 2.0}) {
        const double length = dots * unit;
        const double looks = length / std::max(1, evidence.width);
        for (double at = first; at + length <= last; at += 0.25 * unit) {
            const double excess = mean_excess(evidence.energy, at, at + length);
            if ((excess < SilentMarkShare * level || excess * std::sqrt(looks) < KeyUpSpreads) &&
                spreads_below(level, excess, looks) > SplitSpreads &&
                std::max(strongest_excess(evidence.energy, at - unit, at),
                         strongest_excess(evidence.energy, at + length, at + length + unit)) >=
                    SharpEdgeShare * level) {
                return at + 0.5 * length;
            }
        }
    }
    return std::nullopt;
}

/// Whether a dah of the line read holds key-up where the line shows no fading: two characters
/// of a longer group read as one of the same length ("E" and "2" as "0", key-up in the middle
/// of its first dahs), which the search's bounded per-window ratios let pass, fitting a group
/// of nine characters after "T1" to the beacon's eight. With `nulls`, a dah split at the bottom
/// of one of them is the null's; where the line shows fast fading (`faded`) it is the fading's.
bool split_mark(const LineFit& fit, const Evidence& evidence, bool faded,
                const SearchOutcome& outcome, double unit,
                const std::optional<PeriodicNulls>& nulls) {
    if (faded) {
        return false;
    }
    for (std::size_t c = 0; c < outcome.symbols.size(); ++c) {
        if (neighbour_level(fit, c) < SharpEdgeShare * fit.level ||
            fit.chars[c].steady < SlowNullShare * fit.level) {
            continue;
        }
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[c])].pattern;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const auto [from, to] = outcome.marks[c][e];
            const std::optional<double> split = split_at(evidence, from, to, unit, fit.level);
            if (split && !(nulls && nulls->gain(*split) < NullBottomShare)) {
                return true;
            }
        }
    }
    return false;
}

/// Whether a mark stands in the key-up the search weighs around the line, before its first
/// mark or after its last (its sender's character gap and AroundUnits more): a dot of it at
/// AroundMarkShare of the line's level or more, by SpaceSpreads of its noise. The search weighs
/// the two sides together, and a long key-up on one bought a line cut out of a longer group,
/// the next character keyed on the other ("T1" and nine characters read as the first ten).
/// With `nulls`, the spin nulls the line's marks show, a dot in one of them is weighed against
/// the level the null leaves there: the next character keyed in a null never reaches half the
/// line's level.
bool keyed_around(const Evidence& evidence, const SearchOutcome& outcome, double unit, double level,
                  const std::optional<PeriodicNulls>& nulls) {
    const double reach = (outcome.timing.character_gap + AroundUnits) * unit;
    const double near = AroundEdgeUnits * unit;
    const double far = EdgeUnits * unit;
    const double n = static_cast<double>(evidence.energy.size());
    const double looks = unit / std::max(1, evidence.width);
    const std::array<std::array<double, 2>, 2> sides{{
        {outcome.start_frame - reach + far, outcome.start_frame - near},
        {outcome.end_frame + near, outcome.end_frame + reach - far},
    }};
    return std::any_of(sides.begin(), sides.end(), [&](const std::array<double, 2>& side) {
        const double from = std::clamp(side[0], 0.0, n);
        const double to = std::clamp(side[1], 0.0, n);
        for (double at = from; at + unit <= to; at += 0.25 * unit) {
            const double excess = mean_excess(evidence.energy, at, at + unit);
            const double spreads = excess * std::sqrt(looks);
            if (excess > AroundMarkShare * level && spreads > SpaceSpreads) {
                return true;
            }
            const double left = nulls && nulls->floor >= AroundNullFloor
                                    ? nulls->level * nulls->gain(at + 0.5 * unit)
                                    : level;
            if (left < level && excess > AroundNullShare * left && spreads > AroundNullSpreads) {
                return true;
            }
        }
        return false;
    });
}

bool keyed_in_gaps(const LineFit& fit) {
    return std::any_of(fit.chars.begin(), fit.chars.end(), [&](const CharFit& c) {
        return c.spaces > SpaceShare * fit.level &&
               c.spaces * std::sqrt(c.space_looks) > SpaceSpreads;
    });
}

/// Leaves `guess` unsure, at no more than `most`.
void cap(CharGuess& guess, double most) {
    guess.confidence = std::min(guess.confidence, most);
    guess.uncertain = true;
}

/// The last character of `outcome` that its alternatives, weighed over the key-up common to
/// them, show fitting best, with its confidence, where the search chose another. The search
/// lets each line claim the key-up after its own end: a mark more than sent, at a null's
/// bottom after the line, then gains the key-up past the true line's end. The line's marks,
/// ends and score stay as the search read them, since what comes after is scanned from them.
std::optional<CharGuess> settled_last(const SearchOutcome& outcome, const LineFit& fit) {
    const auto& last = outcome.alternatives.back();
    const auto best = static_cast<int>(std::max_element(last.begin(), last.end()) - last.begin());
    const int chosen = outcome.symbols.back();
    if (best == chosen ||
        !(last[static_cast<std::size_t>(best)] > last[static_cast<std::size_t>(chosen)])) {
        return std::nullopt;
    }
    SearchOutcome settled = outcome;
    settled.symbols.back() = best;
    return char_guesses(settled, fit).back();
}

} // namespace

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base,
                                 SearchRequest request) {
    request.llr_prefix = base.prefix.llr;
    request.outside_prefix = base.prefix.outside;
    request.key_ups = base.key_ups();
    const SearchOutcome first = search.run(request, false);
    return read_line(search, base, request, first);
}

namespace {

/// The line read on `evidence`, re-levelled from `first`, through the gate; `nulls` says how
/// the evidence follows spin nulls: through nulls measured deep a mark down in one of them is no
/// silence, and near the noise every character is left unsure.
std::optional<Reading> read_levelled(BeaconSearch& search, const Evidence& base,
                                     const Evidence& evidence, SearchRequest request,
                                     const SearchOutcome& first,
                                     NullsRead nulls_read = NullsRead::No) {
    request.llr_prefix = evidence.prefix.llr;
    request.outside_prefix = evidence.prefix.outside;
    request.key_ups = evidence.key_ups();
    // Confidence is about the characters of this beacon, not about which beacon of the
    // stretch it is: alternatives keep its start.
    request.start_first = std::max(request.start_first, first.start_frame - request.unit_frames);
    request.start_last = std::min(request.start_last, first.start_frame + request.unit_frames);
    Reading reading;
    reading.outcome = search.run(request, true);
    if (!reading.outcome.found) {
        return std::nullopt;
    }
    weigh_null_bottoms(reading.outcome, evidence);
    const auto start = static_cast<std::size_t>(std::clamp(
        reading.outcome.start_frame, 0.0, static_cast<double>(evidence.level.size() - 1)));
    // Window SNR back to SNR in 2500 Hz: see the derivation in soft_envelope.hpp.
    reading.signal_db =
        10.0 * std::log10(std::max(1e-6, WindowSnrTo2500 * evidence.level[start] / evidence.width));
    HeardBeacon& heard = reading.heard;
    const LineFit fit = line_fit(evidence, base.level, reading.outcome, request.unit_frames);
    reading.level = fit.level;
    // The gate weighs the search's own posteriors; the confidences reported discount them
    // by how well the line fits the level model.
    const std::array<CharGuess, BeaconLength> raw = char_guesses(reading.outcome);
    heard.chars = char_guesses(reading.outcome, fit);
    double payload = 0.0;
    for (std::size_t i = 0; i < heard.chars.size(); ++i) {
        heard.line.push_back(heard.chars[i].best);
        if (i >= BeaconPrefix.size()) {
            payload += raw[i].confidence;
        }
    }
    payload /= PayloadLength;
    // A line cut out of longer keying has key-down in what should be its word gaps.
    const bool stands_alone = reading.outcome.gap_score > 0.0;
    // A character that fits no pattern is where a line of other keying was joined across a
    // gap; a beacon faded there is reported once the level shows keying again around it.
    int unfit = 0;
    for (const CharGuess& guess : raw) {
        unfit += guess.no_fit > NoFitGate ? 1 : 0;
    }
    // Through spin nulls measured deep, a mark at the bottom of one is the null's, not silence.
    const bool measured =
        nulls_read == NullsRead::MeasuredDeep || nulls_read == NullsRead::NearNoise;
    const std::optional<PeriodicNulls> nulls =
        measured ? marks_nulls(evidence, reading.outcome, request.unit_frames) : std::nullopt;
    const bool t_in_null =
        nulls && weakest_in_null(evidence, reading.outcome, 0, request.unit_frames, *nulls);
    if (!prefix_heard(raw, fit, payload, t_in_null) || payload < PayloadConfidence ||
        !stands_alone || unfit > 0 || keyed_in_gaps(fit)) {
        return std::nullopt;
    }
    const bool faded =
        fading_shown(evidence, base.level, reading.outcome, request.unit_frames, fit.level);
    const std::optional<PeriodicNulls> spun =
        nulls || !faded ? nulls : marks_nulls(evidence, reading.outcome, request.unit_frames);
    if (keyed_around(evidence, reading.outcome, request.unit_frames, fit.level, spun)) {
        return std::nullopt;
    }
    if (split_mark(fit, evidence, faded, reading.outcome, request.unit_frames, nulls) ||
        silent_mark(fit, evidence, faded, reading.outcome, request.unit_frames, payload, nulls)) {
        return std::nullopt;
    }
    // Near the noise the key-down left at a null's bottom is about as likely noise as a mark,
    // and the nulls' place rests on the line's own marks alone: no character read through them
    // is sure.
    reading.settled_last = settled_last(reading.outcome, fit);
    if (nulls_read == NullsRead::NearNoise) {
        for (CharGuess& guess : heard.chars) {
            cap(guess, NearNoiseConfidence);
        }
        if (reading.settled_last) {
            cap(*reading.settled_last, NearNoiseConfidence);
        }
    }
    return reading;
}

/// Mean confidence of the payload characters of `reading`.
double payload_confidence(const Reading& reading) {
    double sum = 0.0;
    for (std::size_t i = BeaconPrefix.size(); i < reading.heard.chars.size(); ++i) {
        sum += reading.heard.chars[i].confidence;
    }
    return sum / PayloadLength;
}

/// Marks unsure, at no more than an even chance, every character on which readings `a` and `b`
/// of one line differ: read with the nulls and without, the line's keying there may be either.
void dispute(Reading& a, Reading& b) {
    for (std::size_t i = 0; i < a.heard.chars.size(); ++i) {
        if (a.heard.chars[i].best != b.heard.chars[i].best) {
            for (Reading* reading : {&a, &b}) {
                cap(reading->heard.chars[i], DisputedConfidence);
                if (i + 1 == a.heard.chars.size() && reading->settled_last) {
                    cap(*reading->settled_last, DisputedConfidence);
                }
            }
        }
    }
}

/// `reading` with the last character put in that fits best over the key-up its rivals share.
std::optional<Reading> settle(std::optional<Reading> reading) {
    if (reading && reading->settled_last) {
        reading->heard.chars.back() = *reading->settled_last;
        reading->heard.line.back() = reading->settled_last->best;
    }
    return reading;
}

/// Whether every payload character of `reading` is sure.
bool sure_payload(const Reading& reading) {
    return std::none_of(reading.heard.chars.begin() + BeaconPrefix.size(),
                        reading.heard.chars.end(),
                        [](const CharGuess& guess) { return guess.uncertain; });
}

} // namespace

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base, SearchRequest request,
                                 const SearchOutcome& first) {
    if (!first.found) {
        return std::nullopt;
    }
    Evidence evidence = base;
    const bool swings = follow_level(evidence, first, request.unit_frames);
    std::optional<Reading> reading = read_levelled(search, base, evidence, request, first);
    // Nulls deeper than the swing the marks show take marks the reading then misses: where the
    // level swings and no line passes, or a strong line passes with a character unsure, the line
    // is read once more with key-down allowed as deep as a -20 dB null, and the reading with the
    // surer payload kept. Sure lines that pass at the shown depth keep their sharper edges.
    if (swings && (!reading || (reading->level >= NullReadable && !sure_payload(*reading)))) {
        evidence = deepest_first_reading(base);
        SearchRequest again = request;
        again.llr_prefix = evidence.prefix.llr;
        again.outside_prefix = evidence.prefix.outside;
        again.key_ups = evidence.key_ups();
        const SearchOutcome deep = search.run(again, false);
        if (deep.found) {
            follow_level(evidence, deep, request.unit_frames, FadeDepth::Deepest);
            std::optional<Reading> deeper = read_levelled(search, base, evidence, request, deep);
            if (deeper &&
                (!reading || payload_confidence(*deeper) > payload_confidence(*reading))) {
                reading = std::move(deeper);
            }
        }
    }
    // Spin nulls recur at a steady rate: where the marks show them, the line is read once more
    // with key-down taken as deep as they leave it at each window, so that a null in a dah
    // reads as its middle while a gap away from a null stays key-up. The nulls are fitted to
    // the marks of the line read where one passed: the first search's marks, read before the
    // level was followed, miss some of them. A line that passes through fitted nulls is kept
    // over an unsure one read without them, however much surer that one is: a dah split in a
    // null reads as two dits with about as much confidence as the dah. A sure line is read
    // through them too where its level swings and stands well out of the noise, and gives way
    // only to a line the nulls read otherwise that is sure too: in a null's bottom the search
    // adds a dit or joins two as readily as it mends a dah, and a sure line kept keeps its own
    // lengths and start, which lead the lines after it. The characters two readings dispute
    // are left unsure either way. Near 0 dB the nulls are followed only where the key-down the
    // marks keep at their bottoms shows them deep, and a mark down in one of them is then no
    // silence.
    const bool sure = reading && sure_payload(*reading);
    if (sure && !(swings && reading->level >= NullReadable)) {
        return settle(std::move(reading));
    }
    evidence = base;
    const NullsRead nulls =
        follow_nulls(evidence, reading ? reading->outcome : first, request.unit_frames);
    if (nulls != NullsRead::No) {
        SearchRequest again = request;
        again.llr_prefix = evidence.prefix.llr;
        again.outside_prefix = evidence.prefix.outside;
        again.key_ups = evidence.key_ups();
        const SearchOutcome spun = search.run(again, false);
        if (spun.found) {
            std::optional<Reading> through =
                read_levelled(search, base, evidence, request, spun, nulls);
            const bool through_sure = through && sure_payload(*through);
            if (through && reading) {
                dispute(*through, *reading);
            }
            if (through &&
                (!sure || (through_sure && through->heard.line != reading->heard.line))) {
                reading = std::move(through);
            }
        }
    }
    return settle(std::move(reading));
}

} // namespace orvane::morse
