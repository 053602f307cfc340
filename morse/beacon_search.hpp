#pragma once

#include "morse/beacon_format.hpp"
#include "morse/element_chain.hpp"
#include "morse/keying_timing.hpp"
#include "morse/soft_envelope.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orvane::morse {

/// Where and at what speed to look for one beacon in a stretch of soft evidence.
struct SearchRequest {
    std::span<const double> llr_prefix; ///< prefix sums of the per-frame ratio
    std::span<const double>
        outside_prefix;       ///< prefix sums of the evidence of frames no line claims
    double unit_frames = 0.0; ///< dot length
    double start_first = 0.0; ///< earliest frame for the first key-down
    double start_last = 0.0;  ///< latest frame for the first key-down
    KeyingTiming timing;      ///< the sender's lengths, in dots of `unit_frames`
    /// The stretch's frames, for a coherent test of each short element gap of a character;
    /// without them those gaps are read from the per-frame ratio alone.
    KeyUpFrames key_ups;
};

/// The best beacon in the stretch, with the evidence for every alternative character.
struct SearchOutcome {
    bool found = false;
    double score = 0.0;       ///< log-likelihood ratio of the line against no keying at all
    double start_frame = 0.0; ///< first key-down
    double end_frame = 0.0;   ///< last key-up
    /// Log-likelihood ratio of the word gaps before and after the line being key-up against
    /// keying of unknown text; below 0 when the line is cut out of longer keying.
    double gap_score = 0.0;
    std::array<int, BeaconLength> symbols{};
    KeyingTiming timing;                            ///< the lengths the line was read with
    std::array<double, BeaconLength> char_starts{}; ///< first key-down of each character
    /// First key-down and first key-up after each mark of each character, as the line was
    /// read; marks past a character's pattern are left at zero.
    std::array<std::array<std::array<double, 2>, MostMarks>, BeaconLength> marks{};
    /// Best score of any line that has symbol s at position i, with the other positions free
    /// except the fixed prefix, and a word gap after it that stands the line alone as well as
    /// the best line's does, the last character's weighed over the key-up the best line
    /// claims after it; filled when asked for.
    std::array<std::array<double, SymbolCount>, BeaconLength> alternatives{};
    /// Best score of any line whose character i is no character at all: key-down and key-up
    /// as in unknown keying, of any length a character may have, at its prior odds.
    std::array<double, BeaconLength> no_fit{};
};

/// Finds the beacon line that best explains the evidence: "T1" and eight characters, each keyed
/// with the sender's own lengths, each character gap allowed to stretch or shrink as far as the
/// sender's spread asks, with key-up a little longer than a character gap before and after. Outside
/// the beacon each frame may be key-down or key-up as in keying of unknown text, so that
/// neighbouring beacons do not pull a candidate line their way, while a line that explains its
/// frames better than unknown text gains by it.
class BeaconSearch {
public:
    BeaconSearch();

    /// Runs the search; `with_alternatives` also fills SearchOutcome::alternatives.
    /// Scores are log-likelihood ratios of the line against unknown keying over its span.
    SearchOutcome run(const SearchRequest& request, bool with_alternatives);

private:
    struct Keying {
        std::array<std::array<int, 2>, MostMarks>
            marks{}; ///< start and end of each key-down, in steps
        /// Steps either side of each start and end that the sender's spread leaves uncertain.
        std::array<std::array<int, 2>, MostMarks> margins{};
        int mark_count = 0;
        int steps = 0; ///< first key-down to last key-up
    };

    /// The coherent test of an element gap of one length starting at each grid position (lead-in
    /// first), key-down against key-up.
    struct KeyUpTest {
        int length = 0;            ///< the gap, in steps
        std::vector<double> llr;   ///< the test's ratio, times `share`
        std::vector<double> share; ///< how far the test stands in for the per-frame ratio
    };

    /// Lays out every character's marks on the grid for `timing`.
    void set_timing(const KeyingTiming& timing);
    /// Grid steps from the start of `symbol` to the nominal start of the next character.
    int advance(int symbol) const;
    /// The same for `symbol` starting at `position`, from where its marks were placed.
    int advance_at(int symbol, int position) const;
    void sample_grid(const SearchRequest& request, int positions);
    void score_symbols(const SearchRequest& request, int positions);
    /// Fills key_up_tests_ for the element gaps of the current timing, where they are short.
    void test_key_ups(const SearchRequest& request);
    /// Adds to `sum` (starts [0, count)) the coherent test of the gap before mark `m` of
    /// `keying` in place of what the per-frame ratio says over it and the edges beside it, so
    /// that a character keyed through the gap differs from it by that test alone.
    void add_key_up_test(const Keying& keying, int m, const double* llr, const double* outside,
                         double* sum, int count) const;
    void score_edges(int positions);
    void forward(int starts);
    /// Carries the best scores `from` the starts [lo, hi) through `symbol` into `to`, each to
    /// where that start's own marks ended.
    void scatter(int symbol, int lo, int hi, const std::vector<double>& from,
                 std::vector<double>& to) const;
    bool trace_back(SearchOutcome& outcome);
    /// The marks of `symbol` starting at `position` as the search placed them, in grid steps.
    void place_marks(int symbol, int position,
                     std::array<std::array<double, 2>, MostMarks>& marks) const;
    /// Gap shift that gave the best start of character `level` at `position`.
    int shift_into(int level, int position) const;
    /// Symbol of character `level - 1` that gave the best score at `position`, -1 for none,
    /// and where it started.
    std::pair<int, int> symbol_into(int level, int position) const;
    void fill_alternatives(SearchOutcome& outcome);
    /// SearchOutcome::no_fit of character `i`, given the best continuation `after` of a
    /// character gap ending at each position.
    double no_fit_at(int i, const std::vector<double>& after) const;
    bool allowed(int position, int symbol) const;

    std::array<Keying, SymbolCount> keying_{};
    std::array<int, BeaconLength> fixed_{};     ///< symbol at each prefix position, -1 for payload
    std::vector<double> llr_grid_;              ///< prefix sums sampled on the grid, lead-in first
    std::vector<double> outside_grid_;          ///< the same for the outside evidence
    std::vector<double> symbol_scores_;         ///< SymbolCount rows of grid positions
    std::array<int, SymbolCount> mark_order_{}; ///< symbols in the order of their marks' places
    /// Leading marks each symbol in that order shares with the one before it.
    std::array<int, SymbolCount> shared_marks_{};
    std::array<std::vector<double>, MostMarks> mark_sums_; ///< evidence of the first m+1 marks
    std::vector<int> shift_lengths_;   ///< each distinct length of a symbol with its gap, in steps
    std::vector<double> shift_scores_; ///< rows of the best symbol score of each such length
    std::vector<int> lengths_;         ///< same rows: steps to the last mark's end, when chained
    std::vector<double> lead_in_;      ///< cost of the word gap before a start there
    std::vector<double> lead_out_;     ///< cost of the word gap after a line ending there
    std::vector<std::vector<double>> start_;   ///< best score up to a character starting there
    std::vector<std::vector<double>> nominal_; ///< same, before the gap tolerance is applied
    std::vector<double> ends_;                 ///< best score of a line ending there
    std::vector<std::vector<double>> rest_;    ///< best score of the characters from there on
    std::vector<std::pair<int, int>> reach_;   ///< grid positions a level can reach, [first, last)
    int grid_ = 0;
    int longest_ = 0;     ///< steps of the longest character
    int gap_steps_ = 0;   ///< the sender's character gap
    int lead_steps_ = 0;  ///< key-up a line needs before its first mark
    int after_steps_ = 0; ///< key-up a line needs after its last character gap
    int tolerance_ = 1;   ///< steps each character gap may move
    ElementChain chain_;  ///< marks placed one after another, for a sender with a spread
    bool chained_ = false;
    double found_lead_in_ = 0.0; ///< lead_in_ at the start of the line trace_back() found
    int found_end_ = 0;          ///< grid position where that line's word gap begins
    /// The last character's rivals are weighed over the key-up after the best line.
    bool weigh_common_ = false;
    /// One per element gap length of the current timing; empty where the per-frame ratio reads
    /// the gaps.
    std::vector<KeyUpTest> key_up_tests_;
    std::vector<GapTest> gap_tests_; ///< the same for the element chain
};

} // namespace orvane::morse
