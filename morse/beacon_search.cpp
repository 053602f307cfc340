#include "morse/beacon_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::morse {

namespace {

/// Grid positions per dot: fine enough that a character's start lands within 1/8 dot.
constexpr int StepsPerUnit = 8;
/// Grid steps each character gap may differ from three dots, absorbing speed error and jitter.
constexpr int GapTolerance = 1;
constexpr double Impossible = -std::numeric_limits<double>::infinity();

double prefix_at(std::span<const double> prefix, double frame) {
    const double last = static_cast<double>(prefix.size() - 1);
    const double t = std::clamp(frame, 0.0, last);
    const auto whole = static_cast<std::size_t>(t);
    if (whole + 1 >= prefix.size()) {
        return prefix.back();
    }
    const double frac = t - static_cast<double>(whole);
    return prefix[whole] + frac * (prefix[whole + 1] - prefix[whole]);
}

constexpr int advance(int units) {
    return (units + CharacterGapUnits) * StepsPerUnit;
}
/// Grid steps before a start that the word gap ahead of a line reaches back.
constexpr int LeadSteps = WordGapUnits * StepsPerUnit;
/// Grid steps at each end of a word gap where the evidence still sees the marks beside it.
constexpr int EdgeSteps = StepsPerUnit / 2;

} // namespace

BeaconSearch::BeaconSearch() {
    for (int s = 0; s < SymbolCount; ++s) {
        Keying& keying = keying_[static_cast<std::size_t>(s)];
        int at = 0;
        for (const char element : Alphabet[static_cast<std::size_t>(s)].pattern) {
            const int length = element == '-' ? DashUnits : DotUnits;
            keying.marks[static_cast<std::size_t>(keying.mark_count++)] = {at, length};
            at += length + ElementGapUnits;
        }
        keying.units = at - ElementGapUnits;
    }
    fixed_.fill(-1);
    for (std::size_t i = 0; i < BeaconPrefix.size(); ++i) {
        fixed_[i] = symbol_index(BeaconPrefix[i]);
    }
}

bool BeaconSearch::allowed(int position, int symbol) const {
    const int fixed = fixed_[static_cast<std::size_t>(position)];
    return fixed < 0 || fixed == symbol;
}

void BeaconSearch::sample_grid(const SearchRequest& request, int positions) {
    // Every key edge of a line lies a whole number of grid steps from its start, so the
    // evidence is sampled on the grid once and each character score is a few lookups.
    const double step = request.unit_frames / StepsPerUnit;
    const int count = positions + LeadSteps + advance(LongestSymbolUnits) + 1;
    llr_grid_.resize(static_cast<std::size_t>(count));
    outside_grid_.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        const double t = request.start_first + (j - LeadSteps) * step;
        llr_grid_[static_cast<std::size_t>(j)] = prefix_at(request.llr_prefix, t);
        outside_grid_[static_cast<std::size_t>(j)] = prefix_at(request.outside_prefix, t);
    }
}

void BeaconSearch::score_symbols(const SearchRequest& request, int positions) {
    const double step = request.unit_frames / StepsPerUnit;
    const double frames = static_cast<double>(request.llr_prefix.size() - 1);
    symbol_scores_.assign(static_cast<std::size_t>(SymbolCount) * positions, Impossible);
    const double* llr = llr_grid_.data() + LeadSteps;
    const double* outside = outside_grid_.data() + LeadSteps;
    for (int s = 0; s < SymbolCount; ++s) {
        const Keying& keying = keying_[static_cast<std::size_t>(s)];
        double* row = &symbol_scores_[static_cast<std::size_t>(s) * positions];
        const int fitting = std::min(
            positions,
            static_cast<int>((frames - keying.units * request.unit_frames - request.start_first) /
                             step) +
                1);
        // A character owns its span up to the next character: there every frame is either
        // key-down as it says or key-up, and whatever evidence disagrees is lost.
        const int span = advance(keying.units);
        for (int g = 0; g < fitting; ++g) {
            row[g] = outside[g] - outside[g + span];
        }
        for (int m = 0; m < keying.mark_count; ++m) {
            const int from = keying.marks[static_cast<std::size_t>(m)][0] * StepsPerUnit;
            const int to = from + keying.marks[static_cast<std::size_t>(m)][1] * StepsPerUnit;
            for (int g = 0; g < fitting; ++g) {
                row[g] += llr[g + to] - llr[g + from];
            }
        }
    }
}

void BeaconSearch::score_edges(int positions) {
    const double* outside = outside_grid_.data() + LeadSteps;
    const int after = (WordGapUnits - CharacterGapUnits) * StepsPerUnit;
    lead_in_.resize(static_cast<std::size_t>(positions));
    lead_out_.resize(static_cast<std::size_t>(positions));
    for (int g = 0; g < positions; ++g) {
        // The word gaps leave out the edges next to key-down, where the evidence windows
        // still see the neighbouring marks.
        lead_in_[static_cast<std::size_t>(g)] =
            outside[g - LeadSteps + EdgeSteps] - outside[g - EdgeSteps];
        lead_out_[static_cast<std::size_t>(g)] = outside[g] - outside[g + after - EdgeSteps];
    }
}

SearchOutcome BeaconSearch::run(const SearchRequest& request, bool with_alternatives) {
    SearchOutcome outcome;
    const double step = request.unit_frames / StepsPerUnit;
    const double frames = static_cast<double>(request.llr_prefix.size() - 1);
    if (step <= 0.0 || frames <= request.start_first) {
        return outcome;
    }
    const int fit = static_cast<int>((frames - request.start_first) / step) + 1;
    const int starts =
        std::min(fit, static_cast<int>((request.start_last - request.start_first) / step) + 1);
    // Room past the last fitting start for the gap after the last character.
    grid_ = fit + advance(0) + GapTolerance + 1;
    sample_grid(request, grid_);
    score_symbols(request, grid_);
    score_edges(grid_);
    forward(starts);
    if (trace_back(outcome)) {
        outcome.start_frame = request.start_first + outcome.start_frame * step;
        outcome.end_frame = request.start_first + outcome.end_frame * step;
        if (with_alternatives) {
            fill_alternatives(outcome);
        }
    }
    return outcome;
}

namespace {

/// to[g] = max(to[g], from[g] + scores[g]); the arrays never overlap, so it vectorises.
void relax(const double* __restrict from, const double* __restrict scores, double* __restrict to,
           int count) {
    for (int g = 0; g < count; ++g) {
        to[g] = std::max(to[g], from[g] + scores[g]);
    }
}

/// to[g] = max(to[g], from[g]), likewise.
void relax(const double* __restrict from, double* __restrict to, int count) {
    for (int g = 0; g < count; ++g) {
        to[g] = std::max(to[g], from[g]);
    }
}

} // namespace

void BeaconSearch::forward(int starts) {
    const auto levels = static_cast<std::size_t>(BeaconLength + 1);
    const auto grid = static_cast<std::size_t>(grid_);
    start_.resize(levels);
    nominal_.resize(levels);
    for (std::size_t level = 0; level < levels; ++level) {
        start_[level].assign(grid, Impossible);
        nominal_[level].assign(grid, Impossible);
    }
    std::copy(lead_in_.begin(), lead_in_.begin() + starts, start_[0].begin());
    // Grid positions each level can reach at all, so that the loops skip the rest.
    reach_.assign(levels, {0, 0});
    reach_[0] = {0, starts};

    // Only the best scores are kept; trace_back() finds again which step gave each.
    for (int i = 0; i < BeaconLength; ++i) {
        const std::vector<double>& from = start_[static_cast<std::size_t>(i)];
        std::vector<double>& to = nominal_[static_cast<std::size_t>(i + 1)];
        const auto [lo, hi] = reach_[static_cast<std::size_t>(i)];
        int to_lo = grid_;
        int to_hi = 0;
        for (int s = 0; s < SymbolCount; ++s) {
            if (!allowed(i, s)) {
                continue;
            }
            const int shift = advance(keying_[static_cast<std::size_t>(s)].units);
            to_lo = std::min(to_lo, lo + shift);
            to_hi = std::max(to_hi, std::min(grid_, hi + shift));
            const int last = std::min(hi, grid_ - shift);
            if (last > lo) {
                relax(from.data() + lo, &symbol_scores_[static_cast<std::size_t>(s) * grid + lo],
                      to.data() + lo + shift, last - lo);
            }
        }
        reach_[static_cast<std::size_t>(i + 1)] = {std::max(0, to_lo - GapTolerance),
                                                   std::min(grid_, to_hi + GapTolerance)};
        if (i + 1 == BeaconLength) {
            break;
        }
        std::vector<double>& next = start_[static_cast<std::size_t>(i + 1)];
        const auto [next_lo, next_hi] = reach_[static_cast<std::size_t>(i + 1)];
        for (int d = -GapTolerance; d <= GapTolerance; ++d) {
            const int first = std::max(next_lo, d);
            const int last = std::min(next_hi, grid_ + d);
            if (last > first) {
                relax(to.data() + first - d, next.data() + first, last - first);
            }
        }
    }

    ends_.resize(grid);
    const std::vector<double>& last = nominal_[levels - 1];
    for (std::size_t g = 0; g < grid; ++g) {
        ends_[g] = last[g] + lead_out_[g];
    }
}

int BeaconSearch::shift_into(int level, int position) const {
    const std::vector<double>& next = start_[static_cast<std::size_t>(level)];
    const std::vector<double>& to = nominal_[static_cast<std::size_t>(level)];
    for (int d = -GapTolerance; d <= GapTolerance; ++d) {
        const int source = position - d;
        if (source >= 0 && source < grid_ &&
            to[static_cast<std::size_t>(source)] == next[static_cast<std::size_t>(position)]) {
            return d;
        }
    }
    return 0;
}

int BeaconSearch::symbol_into(int level, int position) const {
    const std::vector<double>& from = start_[static_cast<std::size_t>(level - 1)];
    const double reached =
        nominal_[static_cast<std::size_t>(level)][static_cast<std::size_t>(position)];
    const auto [lo, hi] = reach_[static_cast<std::size_t>(level - 1)];
    for (int s = 0; s < SymbolCount; ++s) {
        const int g = position - advance(keying_[static_cast<std::size_t>(s)].units);
        if (allowed(level - 1, s) && g >= lo && g < hi &&
            from[static_cast<std::size_t>(g)] +
                    symbol_scores_[static_cast<std::size_t>(s) * static_cast<std::size_t>(grid_) +
                                   static_cast<std::size_t>(g)] ==
                reached) {
            return s;
        }
    }
    return -1;
}

bool BeaconSearch::trace_back(SearchOutcome& outcome) const {
    const auto best_end = std::max_element(ends_.begin(), ends_.end());
    if (*best_end == Impossible) {
        return false;
    }
    outcome.score = *best_end;
    int position = static_cast<int>(best_end - ends_.begin());
    outcome.gap_score = lead_out_[static_cast<std::size_t>(position)];
    int last_start = 0;
    for (int i = BeaconLength; i >= 1; --i) {
        if (i < BeaconLength) {
            position -= shift_into(i, position);
        }
        const int symbol = symbol_into(i, position);
        if (symbol < 0) {
            return false;
        }
        outcome.symbols[static_cast<std::size_t>(i - 1)] = symbol;
        position -= advance(keying_[static_cast<std::size_t>(symbol)].units);
        if (i == BeaconLength) {
            last_start = position;
        }
    }
    outcome.found = true;
    outcome.gap_score += lead_in_[static_cast<std::size_t>(position)];
    // In grid steps here; run() turns them into frames.
    outcome.start_frame = position;
    outcome.end_frame =
        last_start + keying_[static_cast<std::size_t>(outcome.symbols.back())].units * StepsPerUnit;
    return true;
}

void BeaconSearch::fill_alternatives(SearchOutcome& outcome) {
    const auto levels = static_cast<std::size_t>(BeaconLength + 1);
    const auto grid = static_cast<std::size_t>(grid_);
    // Best score of the characters from position i on, for a character i starting at g.
    rest_.resize(levels);
    rest_[levels - 1] = lead_out_;
    std::vector<double> after(grid);
    for (int i = BeaconLength - 1; i >= 0; --i) {
        std::vector<double>& here = rest_[static_cast<std::size_t>(i)];
        here.assign(grid, Impossible);
        const std::vector<double>& later = rest_[static_cast<std::size_t>(i + 1)];
        for (int g = 0; g < grid_; ++g) {
            double best = Impossible;
            if (i + 1 == BeaconLength) {
                best = lead_out_[static_cast<std::size_t>(g)];
            } else {
                for (int d = -GapTolerance; d <= GapTolerance; ++d) {
                    const int target = g + d;
                    if (target >= 0 && target < grid_) {
                        best = std::max(best, later[static_cast<std::size_t>(target)]);
                    }
                }
            }
            after[static_cast<std::size_t>(g)] = best;
        }
        for (int s = 0; s < SymbolCount; ++s) {
            const int shift = advance(keying_[static_cast<std::size_t>(s)].units);
            const double* scores = &symbol_scores_[static_cast<std::size_t>(s) * grid];
            if (allowed(i, s)) {
                for (int g = 0; g + shift < grid_; ++g) {
                    here[static_cast<std::size_t>(g)] =
                        std::max(here[static_cast<std::size_t>(g)],
                                 scores[g] + after[static_cast<std::size_t>(g + shift)]);
                }
            }
            const std::vector<double>& from = start_[static_cast<std::size_t>(i)];
            const auto [lo, hi] = reach_[static_cast<std::size_t>(i)];
            double best_any = Impossible;
            for (int g = lo; g < hi && g + shift < grid_; ++g) {
                best_any = std::max(best_any, from[static_cast<std::size_t>(g)] + scores[g] +
                                                  after[static_cast<std::size_t>(g + shift)]);
            }
            outcome.alternatives[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] =
                best_any;
        }
    }
}

} // namespace orvane::morse
