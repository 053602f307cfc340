#include "morse/beacon_search.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace orvane::morse {

namespace {

/// Grid positions per dot: fine enough that a character's start lands within 1/8 dot.
constexpr int StepsPerUnit = 8;
/// Grid steps each character gap may differ from the sender's own, at least and at most:
/// textbook keying only needs room for speed error, a jittery fist several tenths of a dot.
constexpr int LeastTolerance = 1;
constexpr int MostTolerance = 12;
/// Spread of a character's length in grid steps per unit of relative element spread (the
/// root of the summed squared element lengths of a typical character is about four dots), and
/// how many such spreads the tolerance covers.
constexpr double CharacterSpreadSteps = 4.0 * StepsPerUnit;
constexpr double ToleranceSpreads = 2.0;
/// The same where each element is placed from the one before and the next character starts
/// from where the last mark ended: only the character gap's own spread is left.
constexpr double ChainedSpreadSteps = 3.0 * StepsPerUnit;
/// Spreads of an edge's place that its margin covers, and the widest margin, which keeps a
/// core of every dot to score.
constexpr double MarginSpreads = 0.5;
constexpr int MostMargin = StepsPerUnit / 2 - 1;
/// Cost of each grid step a character gap departs from the sender's beyond the first, in
/// nats: a gap that needs moving is less likely than one that does not.
constexpr double ShiftCost = 0.3;
/// Log prior odds of a character that fits no pattern (a fade, a click, another signal)
/// against one that does.
constexpr double NoFitLogPrior = -4.0;
/// Key-up a line needs before its first and after its last mark beyond the sender's own
/// character gap, in dots: enough to tell a line from characters cut out of longer keying
/// without asking for a full word gap, which many keyers shorten.
constexpr double WordGapBeyondCharacterGap = 1.5;
/// Where the runs show the sender's word gap, the key-up after the line reaches this close to
/// its shortest, in dots: in a word gap of seven a last character with one more mark than sent
/// still leaves a textbook line its 1.5 dots, and deep in noise the key-up it then claims of
/// the word gap favours it. The shortest is the measured one less one of the sender's spreads,
/// and no longer than a textbook word gap in proportion to the character gap: a word gap
/// measured on few runs may be the silence before the first line.
constexpr double WordGapMargin = 0.5;
/// Spread the noise may add to the measured lengths for the word gap to be reached for (about
/// -8 dB in 2500 Hz at 20 WPM): deeper, the lengths bend towards the noise, and the key-up a line
/// read with them claims made them win over textbook ones at a dot some per cent off, which the
/// speed lock then kept (ebook2cw's 20 WPM at -9 dB read at 19.6).
constexpr double ReachedWordGapNoise = 0.06;
/// Element gaps shorter than this, in dots, are tested as one window held against the phase of
/// the marks either side, where a dah is as long as two dits and the gap between them (within
/// AlikeLength dots): a window of half a dot centred in a gap of 0.6 sees those marks from
/// most of the gap's frames, and a heavy fist's ".." and "-" differ in nothing else. A dah
/// keeps its phase through, so the frames where ".." has its gap are key-down in phase with
/// the frames either side, and only the noise's part in that phase is left under a real gap.
constexpr double ShortElementGap = 0.8;
constexpr double AlikeLength = 0.25;
/// Share of a dot left out of the phase reference at the far end of each dit beside the gap.
constexpr double ReferenceEdge = 0.25;
/// Key-down level (mark SNR) of the gap's window from which the test starts to stand in for the
/// per-frame ratio, and from which it does so wholly.
constexpr double UntestedGapSnr = 8.0;
constexpr double TestedGapSnr = 12.0;
constexpr double Impossible = -std::numeric_limits<double>::infinity();
/// Starts apart that one pass of a scatter takes in turn.
constexpr int ScatterStride = 4;
/// Elements per block of the inner loops: a fixed count the compiler turns into vector code.
constexpr int Block = 8;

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

int steps(double dots) {
    return std::max(1, static_cast<int>(std::lround(dots * StepsPerUnit)));
}
/// Grid steps at each end of a word gap where the evidence still sees the marks beside it.
constexpr int EdgeSteps = StepsPerUnit / 2;

/// Steps either side of a key edge `dots` into a character that a sender of relative element
/// spread `spread` may put it: the errors of the elements before it add up.
int edge_margin(double spread, double dots) {
    const double spread_steps = spread * std::sqrt(std::max(1.0, dots)) * StepsPerUnit;
    return std::min(MostMargin, static_cast<int>(std::lround(MarginSpreads * spread_steps)));
}

double shift_cost(int shift) {
    return ShiftCost * std::max(0, std::abs(shift) - 1);
}

/// to[g] = max(to[g], from[g] + scores[g]); the arrays never overlap and the blocks have a
/// fixed length, so it vectorises.
void relax(const double* __restrict from, const double* __restrict scores, double* __restrict to,
           int count) {
    int g = 0;
    for (; g + Block <= count; g += Block) {
        for (int k = 0; k < Block; ++k) {
            to[g + k] = std::max(to[g + k], from[g + k] + scores[g + k]);
        }
    }
    for (; g < count; ++g) {
        to[g] = std::max(to[g], from[g] + scores[g]);
    }
}

/// to[g] = max(to[g], from[g] - cost), likewise.
void relax(const double* __restrict from, double cost, double* __restrict to, int count) {
    int g = 0;
    for (; g + Block <= count; g += Block) {
        for (int k = 0; k < Block; ++k) {
            to[g + k] = std::max(to[g + k], from[g + k] - cost);
        }
    }
    for (; g < count; ++g) {
        to[g] = std::max(to[g], from[g] - cost);
    }
}

/// row[g] += the key-down evidence from `down` to `up` and the outside evidence over the
/// margins [rise_from, rise_to) and [fall_from, fall_to), in blocks that vectorise.
void add_mark(const double* __restrict down, const double* __restrict up,
              const double* __restrict rise_from, const double* __restrict rise_to,
              const double* __restrict fall_from, const double* __restrict fall_to,
              double* __restrict row, int count) {
    int g = 0;
    for (; g + Block <= count; g += Block) {
        // Unrolled whole, the block becomes vector code; GCC leaves a body this long rolled.
#pragma GCC unroll 8
        for (int k = 0; k < Block; ++k) {
            row[g + k] += up[g + k] - down[g + k] + (rise_to[g + k] - rise_from[g + k]) +
                          (fall_to[g + k] - fall_from[g + k]);
        }
    }
    for (; g < count; ++g) {
        row[g] += up[g] - down[g] + (rise_to[g] - rise_from[g]) + (fall_to[g] - fall_from[g]);
    }
}

} // namespace

BeaconSearch::BeaconSearch() {
    fixed_.fill(-1);
    for (std::size_t i = 0; i < BeaconPrefix.size(); ++i) {
        fixed_[i] = symbol_index(BeaconPrefix[i]);
    }
}

void BeaconSearch::set_timing(const KeyingTiming& timing) {
    longest_ = 0;
    const double spread = timing.sender_spread();
    for (int s = 0; s < SymbolCount; ++s) {
        Keying& keying = keying_[static_cast<std::size_t>(s)];
        keying.mark_count = 0;
        // Edges are placed from the character's start in dots, so rounding errors do not add up.
        double at = 0.0;
        for (const char element : Alphabet[static_cast<std::size_t>(s)].pattern) {
            const double length = element == '-' ? timing.dah : timing.dit;
            const int from = static_cast<int>(std::lround(at * StepsPerUnit));
            const int to = static_cast<int>(std::lround((at + length) * StepsPerUnit));
            keying.margins[static_cast<std::size_t>(keying.mark_count)] = {
                edge_margin(spread, at), edge_margin(spread, at + length)};
            keying.marks[static_cast<std::size_t>(keying.mark_count++)] = {from,
                                                                           std::max(from + 1, to)};
            at += length + timing.element_gap;
        }
        // Every mark and element gap keeps a core of two steps to score.
        for (int m = 0; m < keying.mark_count; ++m) {
            auto& [from, to] = keying.marks[static_cast<std::size_t>(m)];
            auto& [before, after] = keying.margins[static_cast<std::size_t>(m)];
            const int room = std::max(0, (to - from - 2) / 2);
            before = std::min(before, room);
            after = std::min(after, room);
            if (m + 1 < keying.mark_count) {
                const int gap = keying.marks[static_cast<std::size_t>(m + 1)][0] - to;
                after = std::min(after, std::max(0, (gap - 2) / 2));
                auto& next_before = keying.margins[static_cast<std::size_t>(m + 1)][0];
                next_before = std::min(next_before, std::max(0, (gap - 2) / 2));
            }
        }
        keying.steps = keying.marks[static_cast<std::size_t>(keying.mark_count - 1)][1];
        longest_ = std::max(longest_, keying.steps);
    }
    // Symbols whose first marks lie alike share their evidence: taken in the order of their
    // marks, each starts from the marks it shares with the one before.
    const auto placed = [&](int s) {
        const Keying& keying = keying_[static_cast<std::size_t>(s)];
        std::array<std::array<int, 4>, MostMarks> edges{};
        for (int m = 0; m < keying.mark_count; ++m) {
            const auto [from, to] = keying.marks[static_cast<std::size_t>(m)];
            const auto [before, after] = keying.margins[static_cast<std::size_t>(m)];
            edges[static_cast<std::size_t>(m)] = {from, to, before, after};
        }
        return std::pair{edges, keying.mark_count};
    };
    for (int s = 0; s < SymbolCount; ++s) {
        mark_order_[static_cast<std::size_t>(s)] = s;
    }
    std::sort(mark_order_.begin(), mark_order_.end(), [&](int a, int b) {
        const auto [edges_a, count_a] = placed(a);
        const auto [edges_b, count_b] = placed(b);
        return std::lexicographical_compare(edges_a.begin(), edges_a.begin() + count_a,
                                            edges_b.begin(), edges_b.begin() + count_b);
    });
    shared_marks_[0] = 0;
    for (std::size_t k = 1; k < mark_order_.size(); ++k) {
        const auto [edges, count] = placed(mark_order_[k]);
        const auto [before, before_count] = placed(mark_order_[k - 1]);
        int shared = 0;
        while (shared < std::min(count, before_count) &&
               edges[static_cast<std::size_t>(shared)] ==
                   before[static_cast<std::size_t>(shared)]) {
            ++shared;
        }
        shared_marks_[k] = shared;
    }
    gap_steps_ = steps(timing.character_gap);
    lead_steps_ = steps(timing.character_gap + WordGapBeyondCharacterGap);
    const double shortest_word_gap =
        std::min(timing.word_gap * (1.0 - timing.sender_spread()),
                 WordGapUnits / CharacterGapUnits * timing.character_gap) -
        WordGapMargin;
    after_steps_ =
        steps(timing.word_gap_measured && timing.noise_spread <= ReachedWordGapNoise
                  ? std::max(WordGapBeyondCharacterGap, shortest_word_gap - timing.character_gap)
                  : WordGapBeyondCharacterGap);
    weigh_common_ =
        !timing.guessed && timing.spread > 0.0 && timing.noise_spread <= ReachedWordGapNoise;
    chained_ = chain_.set_timing(timing, StepsPerUnit);
    const double character_spread = chained_ ? ChainedSpreadSteps : CharacterSpreadSteps;
    tolerance_ =
        std::clamp(static_cast<int>(std::lround(ToleranceSpreads * spread * character_spread)),
                   LeastTolerance, MostTolerance);
}

int BeaconSearch::advance(int symbol) const {
    return keying_[static_cast<std::size_t>(symbol)].steps + gap_steps_;
}

int BeaconSearch::advance_at(int symbol, int position) const {
    if (!chained_) {
        return advance(symbol);
    }
    return lengths_[static_cast<std::size_t>(symbol) * static_cast<std::size_t>(grid_) +
                    static_cast<std::size_t>(position)] +
           gap_steps_;
}

bool BeaconSearch::allowed(int position, int symbol) const {
    const int fixed = fixed_[static_cast<std::size_t>(position)];
    return fixed < 0 || fixed == symbol;
}

void BeaconSearch::sample_grid(const SearchRequest& request, int positions) {
    // Every key edge of a line lies a whole number of grid steps from its start, so the
    // evidence is sampled on the grid once and each character score is a few lookups.
    const double step = request.unit_frames / StepsPerUnit;
    const int count = positions + lead_steps_ + longest_ + gap_steps_ + MostTolerance + 1 +
                      (chained_ ? chain_.longest() : 0);
    llr_grid_.resize(static_cast<std::size_t>(count));
    outside_grid_.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        const double t = request.start_first + (j - lead_steps_) * step;
        llr_grid_[static_cast<std::size_t>(j)] = prefix_at(request.llr_prefix, t);
        outside_grid_[static_cast<std::size_t>(j)] = prefix_at(request.outside_prefix, t);
    }
}

void BeaconSearch::test_key_ups(const SearchRequest& request) {
    key_up_tests_.clear();
    gap_tests_.clear();
    const KeyUpFrames& frames = request.key_ups;
    const KeyingTiming& timing = request.timing;
    if (frames.frames == nullptr || frames.level.empty() || timing.element_gap >= ShortElementGap ||
        std::abs(timing.dah - 2.0 * timing.dit - timing.element_gap) > AlikeLength) {
        return;
    }
    std::vector<int> lengths;
    if (chained_) {
        lengths = chain_.gap_lengths();
    } else {
        for (const Keying& keying : keying_) {
            for (int m = 1; m < keying.mark_count; ++m) {
                lengths.push_back(keying.marks[static_cast<std::size_t>(m)][0] -
                                  keying.marks[static_cast<std::size_t>(m - 1)][1]);
            }
        }
    }
    const double step = request.unit_frames / StepsPerUnit;
    const auto n = static_cast<double>(frames.level.size());
    const int count = static_cast<int>(llr_grid_.size());
    // Frames of the marks either side that give the phase, short of the far edge of a dit.
    const auto mark =
        static_cast<std::size_t>(std::lround((timing.dit - ReferenceEdge) * request.unit_frames));
    for (const int length : lengths) {
        if (std::any_of(key_up_tests_.begin(), key_up_tests_.end(),
                        [&](const KeyUpTest& test) { return test.length == length; })) {
            continue;
        }
        KeyUpTest test{length, std::vector<double>(static_cast<std::size_t>(count), 0.0),
                       std::vector<double>(static_cast<std::size_t>(count), 0.0)};
        for (int j = 0; j < count; ++j) {
            const double from = request.start_first + (j - lead_steps_) * step;
            const auto first = static_cast<std::size_t>(std::clamp(std::round(from), 0.0, n));
            const auto last =
                static_cast<std::size_t>(std::clamp(std::round(from + length * step), 0.0, n));
            if (last < first + 2) {
                continue;
            }
            // A key-down window's mark SNR grows with its frames.
            const double level =
                frames.level[(first + last) / 2] * static_cast<double>(last - first) / frames.width;
            const std::size_t before = first > mark ? first - mark : 0;
            const std::size_t after = std::min(frames.level.size(), last + mark);
            const CoherentPrefix& sums = *frames.frames;
            // Both sides together: a tone a little off the tracked one turns the phase
            // steadily, and the gap lies halfway.
            const std::complex<double> around =
                sums.sums[first] - sums.sums[before] + sums.sums[after] - sums.sums[last];
            // Deep in noise the test says less than the frames' own ratio does about where
            // a line's marks lie, and the score a fist's lines gain by it would choose fists
            // there: it takes over from the ratio as the gap's key-down level rises.
            const double share =
                std::clamp((level - UntestedGapSnr) / (TestedGapSnr - UntestedGapSnr), 0.0, 1.0);
            test.share[static_cast<std::size_t>(j)] = share;
            test.llr[static_cast<std::size_t>(j)] =
                share * in_phase_llr(sums, first, last, around, level);
        }
        key_up_tests_.push_back(std::move(test));
    }
    for (const KeyUpTest& test : key_up_tests_) {
        gap_tests_.push_back(
            {test.length, test.llr.data() + lead_steps_, test.share.data() + lead_steps_});
    }
}

void BeaconSearch::add_key_up_test(const Keying& keying, int m, const double* llr,
                                   const double* outside, double* sum, int count) const {
    const int from = keying.marks[static_cast<std::size_t>(m)][0];
    const int before = keying.margins[static_cast<std::size_t>(m)][0];
    const int end = keying.marks[static_cast<std::size_t>(m - 1)][1];
    const int after = keying.margins[static_cast<std::size_t>(m - 1)][1];
    const auto test = std::find_if(key_up_tests_.begin(), key_up_tests_.end(),
                                   [&](const KeyUpTest& t) { return t.length == from - end; });
    const double* key_down = test->llr.data() + lead_steps_ + end;
    const double* share = test->share.data() + lead_steps_ + end;
    for (int g = 0; g < count; ++g) {
        sum[g] += share[g] * (llr[g + from + before] - llr[g + end - after] -
                              (outside[g + end + after] - outside[g + end - after]) -
                              (outside[g + from + before] - outside[g + from - before])) -
                  key_down[g];
    }
}

void BeaconSearch::score_symbols(const SearchRequest& request, int positions) {
    const double step = request.unit_frames / StepsPerUnit;
    const double frames = static_cast<double>(request.llr_prefix.size() - 1);
    // Every row is written in full below.
    symbol_scores_.resize(static_cast<std::size_t>(SymbolCount) * positions);
    const double* llr = llr_grid_.data() + lead_steps_;
    const double* outside = outside_grid_.data() + lead_steps_;
    if (chained_) {
        lengths_.resize(symbol_scores_.size());
        chain_.mark_scores(llr, outside, gap_steps_, positions, symbol_scores_.data(),
                           lengths_.data(), positions, gap_tests_);
    }
    const auto fitting_of = [&](const Keying& keying) {
        return std::clamp(
            static_cast<int>((frames - keying.steps * step - request.start_first) / step) + 1, 0,
            positions);
    };
    if (chained_) {
        for (int s = 0; s < SymbolCount; ++s) {
            double* row = &symbol_scores_[static_cast<std::size_t>(s) * positions];
            std::fill(row + fitting_of(keying_[static_cast<std::size_t>(s)]), row + positions,
                      Impossible);
        }
        return;
    }
    // The marks' evidence so far for each depth of the current symbol's marks.
    int widest = 0;
    for (const Keying& keying : keying_) {
        widest = std::max(widest, fitting_of(keying));
    }
    for (std::vector<double>& depth : mark_sums_) {
        depth.resize(static_cast<std::size_t>(widest));
    }
    for (std::size_t k = 0; k < mark_order_.size(); ++k) {
        const int s = mark_order_[k];
        const Keying& keying = keying_[static_cast<std::size_t>(s)];
        // The frames around each edge that the sender may place either way count for neither.
        for (int m = shared_marks_[k]; m < keying.mark_count; ++m) {
            const auto [from, to] = keying.marks[static_cast<std::size_t>(m)];
            const auto [before, after] = keying.margins[static_cast<std::size_t>(m)];
            double* sum = mark_sums_[static_cast<std::size_t>(m)].data();
            if (m == 0) {
                std::fill(sum, sum + widest, 0.0);
            } else {
                std::copy_n(mark_sums_[static_cast<std::size_t>(m - 1)].data(), widest, sum);
            }
            add_mark(llr + from + before, llr + to - after, outside + from - before,
                     outside + from + before, outside + to - after, outside + to + after, sum,
                     widest);
            if (m > 0 && !key_up_tests_.empty()) {
                add_key_up_test(keying, m, llr, outside, sum, widest);
            }
        }
        double* row = &symbol_scores_[static_cast<std::size_t>(s) * positions];
        const int fitting = fitting_of(keying);
        // A character owns its span up to the next character: there every frame is either
        // key-down as it says or key-up, and whatever evidence disagrees is lost.
        const int span = advance(s);
        const double* marks = mark_sums_[static_cast<std::size_t>(keying.mark_count - 1)].data();
        for (int g = 0; g < fitting; ++g) {
            row[g] = outside[g] - outside[g + span] + marks[g];
        }
        std::fill(row + fitting, row + positions, Impossible);
    }
}

void BeaconSearch::score_edges(int positions) {
    const double* outside = outside_grid_.data() + lead_steps_;
    const int after = after_steps_;
    lead_in_.resize(static_cast<std::size_t>(positions));
    lead_out_.resize(static_cast<std::size_t>(positions));
    for (int g = 0; g < positions; ++g) {
        // The word gaps leave out the edges next to key-down, where the evidence windows
        // still see the neighbouring marks.
        lead_in_[static_cast<std::size_t>(g)] =
            outside[g - lead_steps_ + EdgeSteps] - outside[g - EdgeSteps];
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
    set_timing(request.timing);
    outcome.timing = request.timing;
    const int fit = static_cast<int>((frames - request.start_first) / step) + 1;
    const int starts =
        std::min(fit, static_cast<int>((request.start_last - request.start_first) / step) + 1);
    // Room past the last fitting start for the gap after the last character.
    grid_ = fit + gap_steps_ + tolerance_ + 1;
    sample_grid(request, grid_);
    test_key_ups(request);
    score_symbols(request, grid_);
    score_edges(grid_);
    forward(starts);
    if (trace_back(outcome)) {
        outcome.start_frame = request.start_first + outcome.start_frame * step;
        outcome.end_frame = request.start_first + outcome.end_frame * step;
        for (double& start : outcome.char_starts) {
            start = request.start_first + start * step;
        }
        for (std::size_t i = 0; i < BeaconLength; ++i) {
            const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
            for (std::size_t m = 0; m < pattern.size(); ++m) {
                for (double& edge : outcome.marks[i][m]) {
                    edge = request.start_first + edge * step;
                }
            }
        }
        if (with_alternatives) {
            fill_alternatives(outcome);
        }
    }
    return outcome;
}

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

    // A payload character of any symbol moves the line on by the symbol's length alone, so
    // the symbols of one length are taken together by the best of their scores: adding the
    // score before a start keeps their order, and trace_back() finds the same symbol again.
    shift_lengths_.clear();
    if (!chained_) {
        for (int s = 0; s < SymbolCount; ++s) {
            const int shift = advance(s);
            const double* scores = &symbol_scores_[static_cast<std::size_t>(s) * grid];
            const auto known = std::find(shift_lengths_.begin(), shift_lengths_.end(), shift);
            const auto row = static_cast<std::size_t>(known - shift_lengths_.begin()) * grid;
            if (known == shift_lengths_.end()) {
                shift_lengths_.push_back(shift);
                shift_scores_.resize(shift_lengths_.size() * grid);
                std::copy_n(scores, grid, shift_scores_.begin() + static_cast<std::ptrdiff_t>(row));
                continue;
            }
            double* best = &shift_scores_[row];
            for (std::size_t g = 0; g < grid; ++g) {
                best[g] = std::max(best[g], scores[g]);
            }
        }
    }

    // Only the best scores are kept; trace_back() finds again which step gave each.
    for (int i = 0; i < BeaconLength; ++i) {
        const std::vector<double>& from = start_[static_cast<std::size_t>(i)];
        std::vector<double>& to = nominal_[static_cast<std::size_t>(i + 1)];
        const auto [lo, hi] = reach_[static_cast<std::size_t>(i)];
        int to_lo = grid_;
        int to_hi = 0;
        const bool by_length = !chained_ && fixed_[static_cast<std::size_t>(i)] < 0;
        const int rows = by_length ? static_cast<int>(shift_lengths_.size()) : SymbolCount;
        for (int r = 0; r < rows; ++r) {
            const int s = r;
            if (!by_length && !allowed(i, s)) {
                continue;
            }
            const int shift = by_length ? shift_lengths_[static_cast<std::size_t>(r)] : advance(s);
            const double* scores = by_length ? &shift_scores_[static_cast<std::size_t>(r) * grid]
                                             : &symbol_scores_[static_cast<std::size_t>(s) * grid];
            if (chained_) {
                // Each start carries on from where its own last mark ended.
                to_lo = std::min(to_lo, lo + chain_.least(s) + gap_steps_);
                to_hi = std::max(to_hi, std::min(grid_, hi + chain_.most(s) + gap_steps_));
                scatter(s, lo, hi, from, to);
                continue;
            }
            to_lo = std::min(to_lo, lo + shift);
            to_hi = std::max(to_hi, std::min(grid_, hi + shift));
            const int last = std::min(hi, grid_ - shift);
            if (last > lo) {
                relax(from.data() + lo, scores + lo, to.data() + lo + shift, last - lo);
            }
        }
        reach_[static_cast<std::size_t>(i + 1)] = {std::max(0, to_lo - tolerance_),
                                                   std::min(grid_, to_hi + tolerance_)};
        if (i + 1 == BeaconLength) {
            break;
        }
        std::vector<double>& next = start_[static_cast<std::size_t>(i + 1)];
        const auto [next_lo, next_hi] = reach_[static_cast<std::size_t>(i + 1)];
        for (int d = -tolerance_; d <= tolerance_; ++d) {
            const int first = std::max(next_lo, d);
            const int last = std::min(next_hi, grid_ + d);
            if (last > first) {
                relax(to.data() + first - d, shift_cost(d), next.data() + first, last - first);
            }
        }
    }

    ends_.resize(grid);
    const std::vector<double>& last = nominal_[levels - 1];
    for (std::size_t g = 0; g < grid; ++g) {
        ends_[g] = last[g] + lead_out_[g];
    }
}

void BeaconSearch::scatter(int symbol, int lo, int hi, const std::vector<double>& from,
                           std::vector<double>& to) const {
    const std::size_t row = static_cast<std::size_t>(symbol) * static_cast<std::size_t>(grid_);
    const double* scores = &symbol_scores_[row];
    const int* lengths = &lengths_[row];
    // Below `last` every target lies within the grid.
    const int last = std::min(hi, grid_ - chain_.longest() - gap_steps_);
    const int advance = gap_steps_;
    double* reached = to.data();
    const double* best = from.data();
    // Neighbouring starts mostly end at the same edge: taken in an order where they do not
    // follow each other, no store waits for the one before.
    for (int phase = 0; phase < ScatterStride; ++phase) {
        for (int g = lo + phase; g < last; g += ScatterStride) {
            double& into = reached[g + lengths[g] + advance];
            into = std::max(into, best[g] + scores[g]);
        }
    }
    for (int g = std::max(lo, last); g < hi; ++g) {
        const int target = g + lengths[g] + advance;
        if (target < grid_) {
            reached[target] = std::max(reached[target], best[g] + scores[g]);
        }
    }
}

int BeaconSearch::shift_into(int level, int position) const {
    const std::vector<double>& next = start_[static_cast<std::size_t>(level)];
    const std::vector<double>& to = nominal_[static_cast<std::size_t>(level)];
    for (int d = -tolerance_; d <= tolerance_; ++d) {
        const int source = position - d;
        if (source >= 0 && source < grid_ &&
            to[static_cast<std::size_t>(source)] - shift_cost(d) ==
                next[static_cast<std::size_t>(position)]) {
            return d;
        }
    }
    return 0;
}

std::pair<int, int> BeaconSearch::symbol_into(int level, int position) const {
    const std::vector<double>& from = start_[static_cast<std::size_t>(level - 1)];
    const double reached =
        nominal_[static_cast<std::size_t>(level)][static_cast<std::size_t>(position)];
    const auto [lo, hi] = reach_[static_cast<std::size_t>(level - 1)];
    for (int s = 0; s < SymbolCount; ++s) {
        if (!allowed(level - 1, s)) {
            continue;
        }
        const int first =
            position - gap_steps_ - (chained_ ? chain_.most(s) : advance(s) - gap_steps_);
        const int last =
            position - gap_steps_ - (chained_ ? chain_.least(s) : advance(s) - gap_steps_);
        for (int g = std::max(lo, first); g < std::min(hi, last + 1); ++g) {
            if (g + advance_at(s, g) == position &&
                from[static_cast<std::size_t>(g)] +
                        symbol_scores_[static_cast<std::size_t>(s) *
                                           static_cast<std::size_t>(grid_) +
                                       static_cast<std::size_t>(g)] ==
                    reached) {
                return {s, g};
            }
        }
    }
    return {-1, 0};
}

bool BeaconSearch::trace_back(SearchOutcome& outcome) {
    const auto best_end = std::max_element(ends_.begin(), ends_.end());
    if (*best_end == Impossible) {
        return false;
    }
    outcome.score = *best_end;
    int position = static_cast<int>(best_end - ends_.begin());
    found_end_ = position;
    outcome.gap_score = lead_out_[static_cast<std::size_t>(position)];
    int last_start = 0;
    for (int i = BeaconLength; i >= 1; --i) {
        if (i < BeaconLength) {
            position -= shift_into(i, position);
        }
        const auto [symbol, start] = symbol_into(i, position);
        if (symbol < 0) {
            return false;
        }
        outcome.symbols[static_cast<std::size_t>(i - 1)] = symbol;
        position = start;
        place_marks(symbol, position, outcome.marks[static_cast<std::size_t>(i - 1)]);
        outcome.char_starts[static_cast<std::size_t>(i - 1)] = position;
        if (i == BeaconLength) {
            last_start = position;
        }
    }
    outcome.found = true;
    found_lead_in_ = lead_in_[static_cast<std::size_t>(position)];
    outcome.gap_score += found_lead_in_;
    // In grid steps here; run() turns them into frames.
    outcome.start_frame = position;
    outcome.end_frame = last_start + advance_at(outcome.symbols.back(), last_start) - gap_steps_;
    return true;
}

void BeaconSearch::place_marks(int symbol, int position,
                               std::array<std::array<double, 2>, MostMarks>& marks) const {
    const Keying& keying = keying_[static_cast<std::size_t>(symbol)];
    std::array<std::array<int, 2>, MostMarks> placed = keying.marks;
    if (chained_) {
        std::vector<GapTest> tests = gap_tests_;
        for (GapTest& test : tests) {
            test.llr += position;
            test.share += position;
        }
        placed = chain_.place(symbol, advance_at(symbol, position) - gap_steps_,
                              llr_grid_.data() + lead_steps_ + position,
                              outside_grid_.data() + lead_steps_ + position, tests);
    }
    for (int m = 0; m < keying.mark_count; ++m) {
        for (std::size_t edge = 0; edge < 2; ++edge) {
            marks[static_cast<std::size_t>(m)][edge] =
                position + placed[static_cast<std::size_t>(m)][edge];
        }
    }
}

double BeaconSearch::no_fit_at(int i, const std::vector<double>& after) const {
    // The best continuation within reach of each start: a sliding maximum of `after` over
    // the lengths a character may have, then the best start.
    const int shortest = keying_[static_cast<std::size_t>(symbol_index('E'))].steps + gap_steps_;
    const int longest = longest_ + gap_steps_;
    const std::vector<double>& from = start_[static_cast<std::size_t>(i)];
    const auto [lo, hi] = reach_[static_cast<std::size_t>(i)];
    std::deque<int> window; // positions of `after`, their values falling
    double best = Impossible;
    int added = std::min(grid_, hi + longest);
    for (int g = hi - 1; g >= lo; --g) {
        while (added > g + shortest) {
            --added;
            if (added < grid_) {
                while (!window.empty() && after[static_cast<std::size_t>(window.back())] <=
                                              after[static_cast<std::size_t>(added)]) {
                    window.pop_back();
                }
                window.push_back(added);
            }
        }
        while (!window.empty() && window.front() > g + longest) {
            window.pop_front();
        }
        if (!window.empty()) {
            best = std::max(best, from[static_cast<std::size_t>(g)] +
                                      after[static_cast<std::size_t>(window.front())]);
        }
    }
    return best + NoFitLogPrior;
}

void BeaconSearch::fill_alternatives(SearchOutcome& outcome) {
    const auto levels = static_cast<std::size_t>(BeaconLength + 1);
    const auto grid = static_cast<std::size_t>(grid_);
    // Best score of the characters from position i on, for a character i starting at g.
    rest_.resize(levels);
    // Every alternative is a line that stands alone as well as this one: without the word gap
    // after it, a line read on into the next beacon's strong characters, past a few short ones
    // of this one taken as no character, outscored the line itself and the gate dropped it.
    const double least_gap = std::min(0.0, outcome.gap_score);
    rest_[levels - 1] = lead_out_;
    // The last character's rivals are weighed over the same key-up after the line as the best
    // one: one more dot than sent claimed as much key-up again after its own end, and that made
    // up for the silence under the extra dot on a clean recording. Past the best line's word
    // gap the next line may start: what a later character gap claims there is given back, and
    // none is claimed after a character that fits no pattern. Only with lengths measured above
    // the noise: read with textbook or guessed lengths deep in noise, that key-up is no surer.
    const double* outside = outside_grid_.data() + lead_steps_;
    const int common = found_end_ + after_steps_ - EdgeSteps;
    std::vector<double> last_ends(grid);
    std::vector<double> unfit_ends(grid);
    for (int g = 0; g < grid_; ++g) {
        const auto at = static_cast<std::size_t>(g);
        const bool alone = found_lead_in_ + lead_out_[at] >= least_gap;
        rest_[levels - 1][at] = alone ? lead_out_[at] : Impossible;
        last_ends[at] = !alone          ? Impossible
                        : weigh_common_ ? outside[g] - outside[std::max(common, g - gap_steps_)]
                                        : lead_out_[at];
        unfit_ends[at] = !alone          ? Impossible
                         : weigh_common_ ? outside[g] - outside[std::max(common, g)]
                                         : lead_out_[at];
    }
    std::vector<double> after(grid);
    for (int i = BeaconLength - 1; i >= 0; --i) {
        std::vector<double>& here = rest_[static_cast<std::size_t>(i)];
        here.assign(grid, Impossible);
        const std::vector<double>& later = rest_[static_cast<std::size_t>(i + 1)];
        for (int g = 0; g < grid_; ++g) {
            double best = Impossible;
            if (i + 1 == BeaconLength) {
                best = later[static_cast<std::size_t>(g)];
            } else {
                for (int d = -tolerance_; d <= tolerance_; ++d) {
                    const int target = g + d;
                    if (target >= 0 && target < grid_) {
                        best =
                            std::max(best, later[static_cast<std::size_t>(target)] - shift_cost(d));
                    }
                }
            }
            after[static_cast<std::size_t>(g)] = best;
        }
        for (int s = 0; s < SymbolCount; ++s) {
            const int shift = advance(s);
            const double* scores = &symbol_scores_[static_cast<std::size_t>(s) * grid];
            if (allowed(i, s)) {
                if (chained_) {
                    for (int g = 0; g < grid_; ++g) {
                        const int target = g + advance_at(s, g);
                        if (target < grid_) {
                            here[static_cast<std::size_t>(g)] =
                                std::max(here[static_cast<std::size_t>(g)],
                                         scores[g] + after[static_cast<std::size_t>(target)]);
                        }
                    }
                } else {
                    for (int g = 0; g + shift < grid_; ++g) {
                        here[static_cast<std::size_t>(g)] =
                            std::max(here[static_cast<std::size_t>(g)],
                                     scores[g] + after[static_cast<std::size_t>(g + shift)]);
                    }
                }
            }
            const std::vector<double>& from = start_[static_cast<std::size_t>(i)];
            const std::vector<double>& weighed = i + 1 == BeaconLength ? last_ends : after;
            const auto [lo, hi] = reach_[static_cast<std::size_t>(i)];
            double best_any = Impossible;
            for (int g = lo; g < hi; ++g) {
                const int target = g + advance_at(s, g);
                if (target < grid_) {
                    best_any = std::max(best_any, from[static_cast<std::size_t>(g)] + scores[g] +
                                                      weighed[static_cast<std::size_t>(target)]);
                }
            }
            outcome.alternatives[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] =
                best_any;
        }
        outcome.no_fit[static_cast<std::size_t>(i)] =
            no_fit_at(i, i + 1 == BeaconLength ? unfit_ends : after);
    }
}

} // namespace orvane::morse
