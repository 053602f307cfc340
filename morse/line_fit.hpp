#pragma once

#include "morse/beacon_format.hpp"
#include "morse/beacon_search.hpp"
#include "morse/stretch_evidence.hpp"

#include <array>
#include <limits>
#include <span>

namespace orvane::morse {

/// How the energy under one character of a reading fits the line's own key-down level.
struct CharFit {
    double marks = 0.0;         ///< mean key-down excess over the cores of its marks
    double mark_looks = 0.0;    ///< independent windows those cores hold
    double spaces = 0.0;        ///< mean excess over the cores of its gaps, the gap after it too
    double space_looks = 0.0;   ///< likewise
    double followed = 0.0;      ///< mean key-down level the evidence assumed under its marks
    double steady = 0.0;        ///< the same of the level that follows slow fading only
    double weakest = 0.0;       ///< mean key-down excess over the core of its weakest mark
    double weakest_looks = 0.0; ///< independent windows that core holds
    /// Log-likelihood ratio of key-up against key-down at the steady level over the core of
    /// the mark (or a dah's part beyond a dit) of this character most likely silent among those
    /// whose silence would leave a key-up inside the line as long as a word gap: other keying's
    /// word gap that the reading filled. -infinity where no mark would.
    double gap_silence = -std::numeric_limits<double>::infinity();
};

/// The fit of every character of `outcome` and the line's steady key-down level.
struct LineFit {
    std::array<CharFit, BeaconLength> chars{};
    double level = 0.0; ///< median of the characters' mark excess: the sender's steady level
};

/// Measures the fit of `outcome`'s characters on `evidence`, read at a dot of `unit` frames;
/// `steady` is the key-down level per frame before it followed fast fading.
LineFit line_fit(const Evidence& evidence, std::span<const float> steady,
                 const SearchOutcome& outcome, double unit);

/// Whether the weakest mark of `fit` holds less than `share` of the line's `level`, by more
/// than `spreads` of its noise.
bool mark_missing(const CharFit& fit, double level, double share, double spreads);

} // namespace orvane::morse
