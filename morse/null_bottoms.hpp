#pragma once

#include "morse/beacon_search.hpp"
#include "morse/stretch_evidence.hpp"

namespace orvane::morse {

/// Power share of the level under which spin nulls leave a stretch of a character too weak for
/// the search's windows to tell key-down from key-up (10 dB under the level).
inline constexpr double NullBottomShare = 0.1;

/// Weighs again each payload character of `outcome` read on `evidence` that follows spin
/// nulls, against each rival of the same length that differs from it only where the nulls
/// leave less than NullBottomShare: a dah whose middle lies at a null's bottom, or two dits and
/// their gap. There the search's half-dot windows each hold half the deciding dot's energy, and
/// their ratios add up to less than one coherent window over the dot where the two differ
/// shows; the rival's score takes that window's ratio in half, and the character that then
/// scores best is put in with its marks.
/// Without followed nulls `outcome` is left as it was.
void weigh_null_bottoms(SearchOutcome& outcome, const Evidence& evidence);

} // namespace orvane::morse
