#include "morse/line_fit.hpp"

#include "morse/faded_marks.hpp"
#include "morse/morse_alphabet.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvane::morse {

namespace {

/// Share of a dot left out at each end of a mark or gap, where the evidence windows still
/// see the other key state, and the further share per unit of the sender's relative spread,
/// where its edges may lie; a mark keeps at least the middle MarkCoreShare of its length.
constexpr double EdgeShare = 0.25;
constexpr double EdgePerSpread = 3.0;
constexpr double MarkCoreShare = 0.4;
/// Key-up beyond the sender's character gap, in dots, from which a key-up is a word gap: what
/// the search asks of the gaps around a line, so that a line holding one would have been two.
constexpr double WordGapBeyondCharacterGap = 1.5;
/// Spreads of the sender's character gap beyond that which its own gaps may still reach.
constexpr double GapSpreads = 2.0;
/// A mark is in a fade where the level model followed the level below FadedMarkHigh of the
/// steady one, or where its core lies between FadedMarkLow and FadedMarkHigh of it by
/// FadedSpreads noise spreads: a line whose level swings that deep (FadedMarksShown such marks
/// away from the one weighed) may lose a whole mark to a null, a steady sender's may not.
constexpr double FadedSpreads = 3.0;

struct Sum {
    double excess = 0.0;
    double level = 0.0;
    double steady = 0.0;
    double frames = 0.0;
};

void add_core(const Evidence& evidence, std::span<const float> steady, double from, double to,
              Sum& sum) {
    const double n = static_cast<double>(evidence.energy.size());
    const auto first = static_cast<std::size_t>(std::clamp(std::ceil(from), 0.0, n));
    const auto last = static_cast<std::size_t>(std::clamp(std::ceil(to), 0.0, n));
    for (std::size_t k = first; k < last; ++k) {
        sum.excess += evidence.energy[k] - 1.0;
        sum.level += evidence.level[k];
        sum.steady += k < steady.size() ? steady[k] : evidence.level[k];
        sum.frames += 1.0;
    }
}

/// The core of one mark as the line was read.
struct MarkCore {
    std::size_t character = 0;
    double excess = 0.0;   ///< mean key-down excess
    double looks = 0.0;    ///< independent windows it holds
    double level = 0.0;    ///< mean steady key-down level the evidence assumed there
    double followed = 0.0; ///< the same of the level that follows fast fading too
};

/// The middle of `values` (the upper one of an even count), reordering them.
double median_of(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// Log-likelihood of a core's mean `excess` over `looks` independent windows at a mean excess
/// of `level`, up to a constant: a window's excess has spread sqrt(1 + 2 level).
double core_likelihood(double excess, double looks, double level) {
    const double variance = 1.0 + 2.0 * std::max(0.0, level);
    const double off = excess - std::max(0.0, level);
    return -0.5 * looks * off * off / variance - 0.5 * std::log(variance / looks);
}

/// Whether `core` lies in a fade: the level model followed the level below FadedMarkHigh of
/// the steady one there, or the core holds clearly less than that and clearly more than
/// FadedMarkLow, neither whole nor gone.
bool faded_mark(const MarkCore& core) {
    if (core.followed < FadedMarkHigh * core.level) {
        return true;
    }
    const double high = FadedMarkHigh * core.level;
    const double low = FadedMarkLow * core.level;
    return (high - core.excess) * std::sqrt(core.looks / (1.0 + 2.0 * high)) > FadedSpreads &&
           (core.excess - low) * std::sqrt(core.looks / (1.0 + 2.0 * std::max(low, core.excess))) >
               FadedSpreads;
}

/// Log-likelihood ratio of `core` being key-up, where the line's key-up shows `quiet` excess
/// (other stations' leaks, the windows' reach), against being keyed, where a mark keyed is at
/// its level but for the share `faded` of marks that a fade may have taken as deep as key-up.
double silence_llr(const MarkCore& core, double faded, double quiet) {
    const double up = core_likelihood(core.excess, core.looks, std::max(0.0, quiet));
    const double down = core_likelihood(core.excess, core.looks, core.level);
    if (faded <= 0.0) {
        return up - down;
    }
    // up - log(faded e^up + (1 - faded) e^down), kept finite however far apart they lie.
    const double taken = std::log(faded) + up;
    const double whole = std::log1p(-faded) + down;
    const double larger = std::max(taken, whole);
    return up - larger - std::log1p(std::exp(std::min(taken, whole) - larger));
}

/// First key-down of the mark after mark `e` of character `i`; NaN after the line's last.
double next_mark_start(const SearchOutcome& outcome, std::size_t i, std::size_t e) {
    const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
    if (e + 1 < pattern.size()) {
        return outcome.marks[i][e + 1][0];
    }
    return i + 1 < outcome.symbols.size() ? outcome.marks[i + 1][0][0]
                                          : std::numeric_limits<double>::quiet_NaN();
}

/// Last key-down of the mark before mark `e` of character `i`; NaN before the line's first.
double previous_mark_end(const SearchOutcome& outcome, std::size_t i, std::size_t e) {
    if (e > 0) {
        return outcome.marks[i][e - 1][1];
    }
    if (i == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const auto& before = Alphabet[static_cast<std::size_t>(outcome.symbols[i - 1])].pattern;
    return outcome.marks[i - 1][before.size() - 1][1];
}

} // namespace

LineFit line_fit(const Evidence& evidence, std::span<const float> steady,
                 const SearchOutcome& outcome, double unit) {
    LineFit fit;
    const double edge = (EdgeShare + EdgePerSpread * outcome.timing.spread) * unit;
    const KeyingTiming& timing = outcome.timing;
    // A mark keyed where the sender left a word gap leaves, were it silence, a key-up longer
    // than any character gap of the sender's.
    const double word_gap = timing.character_gap * (1.0 + GapSpreads * timing.sender_spread()) +
                            WordGapBeyondCharacterGap;
    const double width = std::max(1, evidence.width);
    std::vector<MarkCore> cores;
    std::vector<MarkCore> gaps;
    for (std::size_t i = 0; i < fit.chars.size(); ++i) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
        Sum marks;
        Sum spaces;
        double weakest = std::numeric_limits<double>::infinity();
        double weakest_frames = 0.0;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            // Where the search placed the mark, which a jittery sender's may be off its offset.
            const auto [from, to] = outcome.marks[i][e];
            Sum mark;
            const double mark_edge = std::min(edge, 0.5 * (1.0 - MarkCoreShare) * (to - from));
            add_core(evidence, steady, from + mark_edge, to - mark_edge, mark);
            if (mark.frames > 0.0 && mark.excess / mark.frames < weakest) {
                weakest = mark.excess / mark.frames;
                weakest_frames = mark.frames;
            }
            const double frames = std::max(1.0, mark.frames);
            cores.push_back({i, mark.excess / frames, mark.frames / width, mark.steady / frames,
                             mark.level / frames});
            // Were this mark silence, or a dah's part beyond a dit's length (a dit read as a dah
            // whose rest reaches into a gap), the key-up it leaves inside the line.
            const double before = previous_mark_end(outcome, i, e);
            const double after = next_mark_start(outcome, i, e);
            const double dit = timing.dit * unit;
            const bool dah = pattern[e] == '-';
            const std::array<std::array<double, 3>, 3> parts{{
                {from, to, after - before},
                {from + dit, to, dah ? after - (from + dit) : 0.0},
                {from, to - dit, dah ? (to - dit) - before : 0.0},
            }};
            for (const auto& [part_from, part_to, keyup] : parts) {
                if (!(keyup >= word_gap * unit)) {
                    continue;
                }
                Sum part;
                add_core(evidence, steady, part_from + mark_edge, part_to - mark_edge, part);
                if (part.frames > 0.0) {
                    gaps.push_back({i, part.excess / part.frames, part.frames / width,
                                    part.steady / part.frames, part.level / part.frames});
                }
            }
            marks.excess += mark.excess;
            marks.level += mark.level;
            marks.steady += mark.steady;
            marks.frames += mark.frames;
            const double next = e + 1 < pattern.size()     ? outcome.marks[i][e + 1][0]
                                : i + 1 < fit.chars.size() ? outcome.marks[i + 1][0][0]
                                                           : to + timing.character_gap * unit;
            add_core(evidence, steady, to + edge, next - edge, spaces);
        }
        CharFit& c = fit.chars[i];
        c.marks = marks.frames > 0.0 ? marks.excess / marks.frames : 0.0;
        c.mark_looks = marks.frames / width;
        c.followed = marks.frames > 0.0 ? marks.level / marks.frames : 0.0;
        c.steady = marks.frames > 0.0 ? marks.steady / marks.frames : 0.0;
        c.weakest = std::isfinite(weakest) ? weakest : c.marks;
        c.weakest_looks = weakest_frames / width;
        c.spaces = spaces.frames > 0.0 ? spaces.excess / spaces.frames : 0.0;
        c.space_looks = spaces.frames / width;
    }
    std::vector<double> quiet;
    for (const CharFit& c : fit.chars) {
        quiet.push_back(c.spaces);
    }
    const double key_up = median_of(quiet);
    for (const MarkCore& gap : gaps) {
        // The character weighed shows the fade its silence would be, or the dip the level
        // model took into a word gap: only the others tell which.
        const auto faded = std::count_if(cores.begin(), cores.end(), [&](const MarkCore& core) {
            return core.character != gap.character && faded_mark(core);
        });
        const double share = faded >= FadedMarksShown
                                 ? static_cast<double>(faded) / static_cast<double>(cores.size())
                                 : 0.0;
        double& silence = fit.chars[gap.character].gap_silence;
        silence = std::max(silence, silence_llr(gap, share, key_up));
    }
    std::vector<double> levels;
    for (const CharFit& c : fit.chars) {
        levels.push_back(c.marks);
    }
    fit.level = std::max(0.0, median_of(levels));
    return fit;
}

bool mark_missing(const CharFit& fit, double level, double share, double spreads) {
    // A window's energy has spread sqrt(1 + 2 level) on key-down at that level.
    return fit.weakest < share * level &&
           (level - fit.weakest) * std::sqrt(fit.weakest_looks / (1.0 + 2.0 * level)) > spreads;
}

} // namespace orvane::morse
