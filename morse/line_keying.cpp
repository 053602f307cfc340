#include "morse/line_keying.hpp"

#include "morse/beacon_format.hpp"
#include "morse/faded_marks.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/soft_envelope.hpp"
#include "morse/spin_nulls.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace orvane::morse {

namespace {

/// Dots each window of the check sums coherently: wide enough that a station 70 Hz away
/// leaks in some 27 dB down, narrow enough that a character gap leaves a dot of key-up.
constexpr double WindowDots = 1.0;
/// Dots either side whose strongest window sets the level of the marks around a key-up.
constexpr double LevelDots = 5.0;
/// Mark SNR of a window above which key-up is plain: below it, noise may take a short mark
/// away and join two character gaps into one long key-up.
constexpr double PlainMarkSnr = 30.0;
/// Window energy over noise, as a share of the mark SNR, under which a window is key-up: 13 dB
/// below the marks, where a fade inside a beacon seldom goes.
constexpr double QuietShare = 0.05;
/// Dots of key-up the windows show (those with a fifth of a window of mark or less count as
/// key-up) where five dots were keyed; a character gap, however a fist or a fade stretches
/// it, shows under three and a half.
constexpr double WordGapShows = 3.9;
/// Dots of key-up the windows show at a character gap at least (an element gap shows well
/// under one), the gaps a line needs for its usual character gap to be known, and how far
/// beyond that usual gap a word gap lies.
constexpr double CharacterGapShows = 1.5;
constexpr std::size_t LeastGaps = 4;
constexpr double BeyondUsualGap = 1.6;
/// Share of the marks' level, and noise spreads, by which the mean excess of a key-up run's
/// middle (one window in from each end, where the windows still see the marks around it) must
/// stand above noise alone for the run to be a deep fade with its marks still keyed in it, and
/// no gap: a spin null 20 dB deep keeps a hundredth of the level in its marks, while a word
/// gap holds no more than another station's leak, some 27 dB down.
constexpr double FadedShare = 0.006;
constexpr double FadedSpreads = 3.0;
/// Dots beside a key-up run whose strongest window is its edge, the dots beyond the edge whose
/// strongest window is the level there, and the share of that level the edges keep at most
/// (their geometric mean) where the run is the bottom of a fade: a null's slopes lower the
/// marks next to it, so that its middle may keep less than FadedShare, while the marks on
/// both sides of a word gap are keyed at the level of the rest.
constexpr double EdgeDots = 1.0;
constexpr double BeyondEdgeDots = 6.0;
constexpr double SlopeEdgeShare = 0.6;
/// The same where the run's middle shows marks keyed in it and the line fades fast: a null
/// narrow enough to take the end of one mark with the gap beside it lowers that one edge only.
constexpr double KeyedSlopeEdgeShare = 0.8;
/// Dots of key-up such a narrow null shows at most: the character gap's three and two of the
/// mark it takes; a word gap shows six or more.
constexpr double NarrowNullDots = 5.5;
/// Mark SNR of a window from which the slopes alone tell a null: noise alone exceeds
/// QuietShare of it once in e^11 windows, so no noise ends a key-up run early and passes for a
/// faded edge, and the edges' own noise stays near a tenth of the level. Below it the middle
/// must show the marks still keyed.
constexpr double SlopeLevel = 200.0;
/// Dots of key-up a character gap shows with a spin null in it, besides the key-up the null
/// takes from the marks beside it: the gap's three, a half for the sender's spread and one for
/// the level around a null, which the null lowers too.
constexpr double NullGapDots = 4.5;
/// Dots of the marks beside a gap a null may take: a slower null that takes more leaves the
/// line's reading there a guess, and its gap is not excused.
constexpr double NullTakesDots = 2.0;
/// Mark SNR of a dot-long window between the nulls from which a fitted null excuses a long
/// key-up: about -1.5 dB in 2500 Hz at 20 WPM, where an ideal receiver still reads some of the
/// lines through -20 dB nulls twice a second. Lower, noise takes the marks between the nulls as
/// well, and their rate fits noise.
constexpr double NullsExcuseGaps = 100.0;
/// Confidence left to each character of a line that may not be the satellite's.
constexpr double EvenChance = 0.5;

/// The strongest excess of the windows of `energy` in [from, to), clipped to the span.
double strongest_excess(std::span<const float> energy, double from, double to) {
    const auto n = static_cast<double>(energy.size());
    const auto first = static_cast<std::size_t>(std::clamp(from, 0.0, n));
    const auto last = static_cast<std::size_t>(std::clamp(to, 0.0, n));
    double most = 0.0;
    for (std::size_t k = first; k < last; ++k) {
        most = std::max(most, static_cast<double>(energy[k]) - 1.0);
    }
    return most;
}

/// Whether the marks either side of the key-up run [from, to) slope down into it, their edges
/// keeping less than `share` of the level (geometric mean).
bool slopes_into(std::span<const float> energy, std::size_t from, std::size_t to, double unit,
                 double share) {
    const auto before = static_cast<double>(from);
    const auto after = static_cast<double>(to);
    // The stronger side sets the level: at a line's first or last mark, one side holds no
    // marks beyond the edge.
    const double outer = std::max(strongest_excess(energy, before - BeyondEdgeDots * unit, before),
                                  strongest_excess(energy, after, after + BeyondEdgeDots * unit));
    const double edges = strongest_excess(energy, before - EdgeDots * unit, before) *
                         strongest_excess(energy, after, after + EdgeDots * unit);
    return edges < share * share * outer * outer;
}

/// Whether the marks show fast fading: several of the keyed runs between `quiet` windows peak
/// well under the marks' `levels` around them, where a steady sender's stay whole.
bool shows_fast_fading(std::span<const float> energy, std::span<const float> levels,
                       const std::vector<bool>& quiet) {
    int faded_marks = 0;
    double run_peak = 0.0;
    double run_level = 0.0;
    for (std::size_t k = 0; k <= energy.size(); ++k) {
        if (k == energy.size() || quiet[k]) {
            faded_marks += run_level >= SlopeLevel && run_peak < FadedMarkHigh * run_level ? 1 : 0;
            run_peak = 0.0;
            run_level = 0.0;
            continue;
        }
        if (energy[k] - 1.0 > run_peak) {
            run_peak = energy[k] - 1.0;
            run_level = levels[k];
        }
    }
    return faded_marks >= FadedMarksShown;
}

/// The keyed runs between `quiet` windows of `energy`, with their peak excess.
std::vector<KeyedRun> keyed_runs(std::span<const float> energy, const std::vector<bool>& quiet) {
    std::vector<KeyedRun> runs;
    for (std::size_t k = 0; k < energy.size(); ++k) {
        if (quiet[k]) {
            continue;
        }
        if (k == 0 || quiet[k - 1]) {
            runs.push_back({static_cast<double>(k), static_cast<double>(k), 0.0});
        }
        runs.back().to = static_cast<double>(k + 1);
        runs.back().peak = std::max(runs.back().peak, static_cast<double>(energy[k]) - 1.0);
    }
    return runs;
}

} // namespace

double keyed_seconds(const HeardBeacon& beacon) {
    int units = (BeaconLength - 1) * CharacterGapUnits;
    for (const char letter : beacon.line) {
        const int index = symbol_index(letter);
        units += index >= 0 ? pattern_units(Alphabet[static_cast<std::size_t>(index)].pattern)
                            : LongestSymbolUnits;
    }
    return units * 1.2 / std::max(beacon.wpm, 1.0);
}

std::optional<std::size_t> word_gap_inside(std::span<const std::complex<float>> sums,
                                           std::span<const float> noise, double unit,
                                           double character_gap_dots) {
    const int width = std::max(2, static_cast<int>(std::lround(WindowDots * unit)));
    const std::vector<float> energy = window_energy(sums, noise, width);
    const std::size_t n = energy.size();
    std::vector<double> excess_sum(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        excess_sum[k + 1] = excess_sum[k] + energy[k] - 1.0;
    }
    // Key-up is judged against the marks around it, which a fade lowers with it.
    const auto reach = static_cast<std::size_t>(std::lround(LevelDots * unit));
    const std::vector<float> levels = nearby_peak(energy, reach);
    std::vector<bool> quiet(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        quiet[k] = levels[k] >= PlainMarkSnr && energy[k] < 1.0 + QuietShare * levels[k];
    }
    const bool fading = shows_fast_fading(energy, levels, quiet);
    // Noise alone leaves a window's excess at 0 with a spread of 1 per independent window.
    const auto faded = [&](std::size_t from, std::size_t to) {
        const auto trim = static_cast<std::size_t>(width);
        if (to < from + 2 * trim + 1) {
            return false;
        }
        const double frames = static_cast<double>(to - from - 2 * trim);
        const double mean = (excess_sum[to - trim] - excess_sum[from + trim]) / frames;
        const double level = levels[(from + to) / 2];
        const bool keyed = mean * std::sqrt(frames / width) > FadedSpreads;
        return (keyed && mean > FadedShare * level) ||
               (level >= SlopeLevel &&
                slopes_into(energy, from, to, unit,
                            keyed && fading &&
                                    static_cast<double>(to - from) < NarrowNullDots * unit
                                ? KeyedSlopeEdgeShare
                                : SlopeEdgeShare));
    };
    // Only key-up between two marks counts: the ends of the span may reach into the gaps
    // around the line where the sender's lengths are shorter than the textbook's.
    struct Run {
        std::size_t length;
        std::size_t end;
    };
    std::vector<Run> gaps;
    // Spin nulls recur at a steady rate: a key-up run with one of them in it is a null, however
    // little of the level its middle keeps. Fitted only once a run would count as a word gap.
    std::optional<std::optional<PeriodicNulls>> nulls;
    const auto at_null = [&](std::size_t from, std::size_t to) {
        if (!nulls) {
            nulls = periodic_nulls(keyed_runs(energy, quiet));
        }
        if (!*nulls || (*nulls)->level < NullsExcuseGaps) {
            return false;
        }
        // A null keeps under QuietShare of the level for a share of its period; one at a
        // character gap lengthens the key-up by no more, while a word gap is longer whatever its
        // nulls.
        const double quiet_share = 2.0 * std::asin(std::sqrt(QuietShare)) / std::numbers::pi;
        const double longest =
            (NullGapDots + std::min(quiet_share * (*nulls)->period / unit, NullTakesDots)) * unit;
        return static_cast<double>(to - from) <= longest &&
               (*nulls)->within(static_cast<double>(from), static_cast<double>(to));
    };
    bool marked = false;
    std::size_t run = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (quiet[k]) {
            ++run;
            continue;
        }
        if (marked && static_cast<double>(run) >= CharacterGapShows * unit && !faded(k - run, k) &&
            !(static_cast<double>(run) > WordGapShows * unit && at_null(k - run, k))) {
            gaps.push_back({run, k});
        }
        marked = true;
        run = 0;
    }
    if (gaps.size() < LeastGaps) {
        return std::nullopt;
    }
    // A sender's own character gap, however long (Farnsworth spacing), is what most gaps are.
    // Noise splits some of them into shorter runs (a Farnsworth line at -3 dB: a median of half
    // its character gap), so the usual gap is read off the longer ones, and a spaced-out gap the
    // line was read with is the least it is (deeper in noise the longer ones are split too). A
    // textbook gap is not: lines of unrelated traffic read with it had word gaps inside that
    // only the runs' own gaps showed.
    std::vector<std::size_t> lengths;
    for (const Run& gap : gaps) {
        lengths.push_back(gap.length);
    }
    const auto upper = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() * 3 / 4);
    std::nth_element(lengths.begin(), upper, lengths.end());
    const double spaced = spaced_out(character_gap_dots) ? character_gap_dots * unit : 0.0;
    const double usual = std::max(static_cast<double>(*upper), spaced);
    for (const Run& gap : gaps) {
        const auto length = static_cast<double>(gap.length);
        if (length > WordGapShows * unit && length > BeyondUsualGap * usual) {
            return gap.end;
        }
    }
    return std::nullopt;
}

void mark_line_unsure(HeardBeacon& beacon) {
    for (CharGuess& guess : beacon.chars) {
        guess.confidence = std::min(guess.confidence, EvenChance);
        guess.uncertain = true;
    }
}

} // namespace orvane::morse
