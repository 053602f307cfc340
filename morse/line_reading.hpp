#pragma once

#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/stretch_evidence.hpp"

#include <optional>

namespace orvane::morse {

/// The best line of one search, read out and put through the confidence gate.
struct Reading {
    SearchOutcome outcome;
    HeardBeacon heard;      ///< line and character guesses; time, tone and speed left to fill
    double signal_db = 0.0; ///< tone over noise in 2500 Hz at the line's start
    double level = 0.0;     ///< the line's steady key-down level, as a window's mark SNR
    /// The last character that fits best over the key-up its rivals share after the line,
    /// where the search chose another; put in once the reading is kept.
    std::optional<CharGuess> settled_last;
};

/// Reads the best line whose start lies in `request`'s window, re-levelled for fading, with
/// confidences about this line's characters; empty unless it passes the gate: the prefix
/// heard as "T1", the payload read with enough confidence, and key-up word gaps around it.
std::optional<Reading> read_line(BeaconSearch& search, const Evidence& evidence,
                                 SearchRequest request);

/// The same, where `first` is what `search` found for `request` on `evidence` without
/// alternatives: a caller that has run that search already need not run it again.
std::optional<Reading> read_line(BeaconSearch& search, const Evidence& evidence,
                                 SearchRequest request, const SearchOutcome& first);

} // namespace orvane::morse
