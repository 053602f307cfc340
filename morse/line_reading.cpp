#include "morse/line_reading.hpp"

#include "morse/char_confidence.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Gate: confidence the fixed prefix needs at each position, and the mean the payload needs.
constexpr double PrefixConfidence = 0.5;
constexpr double PayloadConfidence = 0.7;
/// Probability of fitting no character above which a line is not taken as a beacon.
constexpr double NoFitGate = 0.5;

} // namespace

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base,
                                 SearchRequest request) {
    Evidence evidence = base;
    request.llr_prefix = evidence.prefix.llr;
    request.outside_prefix = evidence.prefix.outside;
    const SearchOutcome first = search.run(request, false);
    if (!first.found) {
        return std::nullopt;
    }
    follow_level(evidence, first, request.unit_frames);
    request.llr_prefix = evidence.prefix.llr;
    request.outside_prefix = evidence.prefix.outside;
    // Confidence is about the characters of this beacon, not about which beacon of the
    // stretch it is: alternatives keep its start.
    request.start_first = std::max(request.start_first, first.start_frame - request.unit_frames);
    request.start_last = std::min(request.start_last, first.start_frame + request.unit_frames);
    Reading reading;
    reading.outcome = search.run(request, true);
    if (!reading.outcome.found) {
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(std::clamp(
        reading.outcome.start_frame, 0.0, static_cast<double>(evidence.level.size() - 1)));
    // Window SNR back to SNR in 2500 Hz: see the derivation in soft_envelope.hpp.
    reading.signal_db =
        10.0 * std::log10(std::max(1e-6, WindowSnrTo2500 * evidence.level[start] / evidence.width));
    HeardBeacon& heard = reading.heard;
    heard.chars = char_guesses(reading.outcome);
    double payload = 0.0;
    for (std::size_t i = 0; i < heard.chars.size(); ++i) {
        heard.line.push_back(heard.chars[i].best);
        if (i >= BeaconPrefix.size()) {
            payload += heard.chars[i].confidence;
        }
    }
    payload /= PayloadLength;
    const bool prefix_heard = heard.chars[0].confidence >= PrefixConfidence &&
                              heard.chars[1].confidence >= PrefixConfidence;
    // A line cut out of longer keying has key-down in what should be its word gaps.
    const bool stands_alone = reading.outcome.gap_score > 0.0;
    // A character that fits no pattern is where a line of other keying was joined across a
    // gap; a beacon faded there is reported once the level shows keying again around it.
    int unfit = 0;
    for (const CharGuess& guess : heard.chars) {
        unfit += guess.no_fit > NoFitGate ? 1 : 0;
    }
    if (!prefix_heard || payload < PayloadConfidence || !stands_alone || unfit > 0) {
        return std::nullopt;
    }
    return reading;
}

} // namespace orvane::morse
