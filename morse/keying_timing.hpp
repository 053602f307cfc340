#pragma once

#include "morse/keying_runs.hpp"
#include "morse/morse_alphabet.hpp"

#include <optional>
#include <span>

namespace orvane::morse {

/// How one sender keys: each length in dots, where a dot and the key-up after it make two
/// dots together (so that weighting, which trades key-up for key-down, keeps the speed).
struct KeyingTiming {
    double dit = DotUnits;
    double dah = DashUnits;
    double element_gap = ElementGapUnits;
    double character_gap = CharacterGapUnits;
    double word_gap = WordGapUnits;
    double spread = 0.0; ///< relative spread of a single mark or key-up around its length
    /// Of `spread`, what the noise alone adds to the lengths as the runs show them.
    double noise_spread = 0.0;
    /// The lengths are one of the likely fists, not measured: they hold only as closely as the
    /// fists lie to each other.
    bool guessed = false;
    /// `word_gap` is the sender's own, measured on word gaps in the runs, not one assumed.
    bool word_gap_measured = false;

    /// The sender's own spread: the measured one less what the noise adds, in quadrature.
    double sender_spread() const;
    /// Length of `pattern` from its first key-down to its last key-up, in dots.
    double pattern_length(std::string_view pattern) const;
    /// Length of the characters `symbols` (indices into Alphabet), each with the character gap
    /// after it, in dots.
    double line_length(std::span<const int> symbols) const;
};

/// A sender's speed and timing as found in the keying.
struct SenderTiming {
    double unit_frames = 0.0;
    KeyingTiming timing;
};

/// Estimates dit, dah, element gap, character gap and word gap separately (and their spread)
/// from the key-down and key-up runs of a stretch, whatever the speed; empty when the runs are
/// too few to tell each length.
std::optional<SenderTiming> estimate_sender_timing(std::span<const KeyRun> runs);

/// Fists other than textbook that keying too deep in noise for its runs to tell the lengths
/// may come from, for the search to weigh against each other: weighted heavier and lighter,
/// dahs short and long, and marks stretched with the key-ups shrunk by as much.
std::span<const KeyingTiming> likely_fists();

/// A fist with both marks scaled down, the key-up after each element making up the dot (unixcw's
/// cw at weighting 30), for keying too deep in noise for its runs to tell the lengths: at half
/// its dot it looks like textbook marks with long element gaps.
KeyingTiming scaled_light_fist();

/// Textbook lengths keyed unevenly, each element free to stray as a hand key's do, for keying
/// too deep in noise for its runs to tell the spread and that none of likely_fists() fits.
KeyingTiming uneven_fist();

/// Whether `timing` is far enough from textbook keying that searching with it may tell more
/// than searching with textbook lengths.
bool differs_from_textbook(const KeyingTiming& timing);

} // namespace orvane::morse
