#pragma once

#include "morse/keying_timing.hpp"
#include "morse/morse_alphabet.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::morse {

/// Marks of the longest character of the beacon alphabet.
inline constexpr int MostMarks = 5;

/// A coherent test of element gaps of one length (BeaconSearch): at each grid position, the
/// log-likelihood ratio key-down against key-up of a gap starting there, and how far it stands
/// in for the per-frame ratio over the gap and the edges beside it.
struct GapTest {
    int steps = 0;
    const double* llr = nullptr;   ///< times `share`, on the grid of the llr prefix sums
    const double* share = nullptr; ///< the same grid
};

/// Key-down evidence of every character at every start on a grid, with each mark and element
/// gap free to stray from its length within the sender's spread. A fist whose errors add up
/// over a long character puts its last marks where fixed offsets from the start miss them;
/// each element here is placed from the one before it instead.
///
/// Characters that end alike share the evidence of their common tail, so the work grows with
/// the distinct tails of the alphabet rather than with its characters.
class ElementChain {
public:
    /// Lays out the elements for `timing` on a grid of `steps_per_unit` steps a dot; false when
    /// the spread lets no element move a step, so that fixed offsets serve as well.
    bool set_timing(const KeyingTiming& timing, int steps_per_unit);

    /// The fewest and the most steps from the start of `symbol` to its last mark's end.
    int least(int symbol) const { return least_[static_cast<std::size_t>(symbol)]; }
    int most(int symbol) const { return most_[static_cast<std::size_t>(symbol)]; }
    /// The most steps from any character's start to its last mark's end.
    int longest() const { return longest_; }
    /// The lengths an element gap may take, in steps.
    std::vector<int> gap_lengths() const;

    /// For each symbol s and start g in [0, count): the best over the elements' places of the
    /// evidence of its marks held key-down and its gaps key-up (the character gap of
    /// `tail_steps` after its last mark too) against keying of unknown text, less the cost of
    /// each departure, into rows[s * stride + g], and the steps from g to its last mark's end
    /// in that best placement into lengths[s * stride + g]. `llr` and `outside` hold the
    /// prefix sums of SearchRequest on the grid, readable on [0, count + longest() +
    /// tail_steps]. Element gaps of a length in `tests` are read by that test.
    void mark_scores(const double* llr, const double* outside, int tail_steps, int count,
                     double* rows, int* lengths, int stride, std::span<const GapTest> tests = {});

    /// Start and end, in steps from the character's start, of each mark of `symbol` in the best
    /// placement whose last mark ends `length` steps after the start; `llr` as for
    /// mark_scores(), from the character's start, readable on [0, length]; `tests` as for
    /// mark_scores(), from the character's start too.
    std::array<std::array<int, 2>, MostMarks> place(int symbol, int length, const double* llr,
                                                    const double* outside,
                                                    std::span<const GapTest> tests = {}) const;

private:
    /// One length an element may take and the cost of departing to it.
    struct Choice {
        int steps = 0;
        double cost = 0.0;
    };
    /// One tail of a pattern: its first mark, the element gap after it and the tail after that.
    struct Tail {
        bool dah = false;
        int next = -1; ///< the tail after the gap, -1 after the last mark
    };

    std::vector<Tail> tails_;                  ///< each after the tail it continues with
    std::array<int, SymbolCount> whole_{};     ///< the tail that is the whole pattern of a symbol
    std::array<std::vector<Choice>, 2> marks_; ///< lengths of a dit and of a dah
    std::vector<Choice> gaps_;                 ///< lengths of an element gap
    /// Scores carry the steps to the last mark's end in their lowest bits, so that one integer
    /// maximum finds both; per tail, the best from a start at each position.
    std::vector<std::vector<std::int32_t>> best_;
    std::vector<std::int32_t> ahead_; ///< scratch: best continuation after a mark's end
    /// Packed evidence of a mark of each length choice starting at each position.
    std::array<std::vector<std::vector<std::int32_t>>, 2> mark_evidence_;
    std::vector<std::vector<std::int32_t>> gap_evidence_; ///< the same for element gaps
    std::array<int, SymbolCount> least_{};
    std::array<int, SymbolCount> most_{};
    int longest_ = 0;
};

} // namespace orvane::morse
