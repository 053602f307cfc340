#include "morse/line_fit.hpp"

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

} // namespace

LineFit line_fit(const Evidence& evidence, std::span<const float> steady,
                 const SearchOutcome& outcome, double unit) {
    LineFit fit;
    const double edge = (EdgeShare + EdgePerSpread * outcome.timing.spread) * unit;
    const KeyingTiming& timing = outcome.timing;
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
        const double width = std::max(1, evidence.width);
        c.marks = marks.frames > 0.0 ? marks.excess / marks.frames : 0.0;
        c.mark_looks = marks.frames / width;
        c.followed = marks.frames > 0.0 ? marks.level / marks.frames : 0.0;
        c.steady = marks.frames > 0.0 ? marks.steady / marks.frames : 0.0;
        c.weakest = std::isfinite(weakest) ? weakest : c.marks;
        c.weakest_looks = weakest_frames / width;
        c.spaces = spaces.frames > 0.0 ? spaces.excess / spaces.frames : 0.0;
        c.space_looks = spaces.frames / width;
    }
    std::vector<double> levels;
    for (const CharFit& c : fit.chars) {
        levels.push_back(c.marks);
    }
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    fit.level = std::max(0.0, *middle);
    return fit;
}

bool mark_missing(const CharFit& fit, double level, double share, double spreads) {
    // A window's energy has spread sqrt(1 + 2 level) on key-down at that level.
    return fit.weakest < share * level &&
           (level - fit.weakest) * std::sqrt(fit.weakest_looks / (1.0 + 2.0 * level)) > spreads;
}

} // namespace orvane::morse
