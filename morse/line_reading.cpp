#include "morse/line_reading.hpp"

#include "morse/char_confidence.hpp"
#include "morse/line_fit.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Gate: confidence the fixed prefix needs at each position, and the mean the payload needs.
constexpr double PrefixConfidence = 0.5;
constexpr double PayloadConfidence = 0.7;
/// Probability of fitting no character above which a line is not taken as a beacon.
constexpr double NoFitGate = 0.5;
/// Key-down in a line's gaps, as a share of its level and in noise spreads, beyond which the
/// line is another signal's keying read on the beacon's grid: a beacon's gaps are key-up, and
/// its own edges are left out of them.
constexpr double SpaceShare = 0.05;
constexpr double SpaceSpreads = 4.0;

/// A mark with less than this share of its neighbours' level, by more than as many noise
/// spreads, is silence: a line of other keying read across a word gap. A spin null that leaves
/// the beacon readable takes a mark no lower than a tenth of the level.
constexpr double SilentMarkShare = 0.05;
constexpr double SilentMarkSpreads = 3.0;
/// Share of the line's level the characters either side of a silent mark keep when the silence
/// is a word gap inside keying; a null lowers them too.
constexpr double SharpEdgeShare = 0.7;

/// The level of the characters either side of character `i`, at most the line's: a slow fade
/// lowers them with it, while silence inside a line of other keying leaves them whole.
double neighbour_level(const LineFit& fit, std::size_t i) {
    double level = 0.0;
    if (i > 0) {
        level = std::max(level, fit.chars[i - 1].marks);
    }
    if (i + 1 < fit.chars.size()) {
        level = std::max(level, fit.chars[i + 1].marks);
    }
    return std::min(level, fit.level);
}

bool silent_mark(const LineFit& fit) {
    for (std::size_t i = 0; i < fit.chars.size(); ++i) {
        const double around = neighbour_level(fit, i);
        if (around >= SharpEdgeShare * fit.level &&
            mark_missing(fit.chars[i], around, SilentMarkShare, SilentMarkSpreads)) {
            return true;
        }
    }
    return false;
}

bool keyed_in_gaps(const LineFit& fit) {
    return std::any_of(fit.chars.begin(), fit.chars.end(), [&](const CharFit& c) {
        return c.spaces > SpaceShare * fit.level &&
               c.spaces * std::sqrt(c.space_looks) > SpaceSpreads;
    });
}

} // namespace

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base,
                                 SearchRequest request) {
    request.llr_prefix = base.prefix.llr;
    request.outside_prefix = base.prefix.outside;
    const SearchOutcome first = search.run(request, false);
    return read_line(search, base, request, first);
}

std::optional<Reading> read_line(BeaconSearch& search, const Evidence& base, SearchRequest request,
                                 const SearchOutcome& first) {
    if (!first.found) {
        return std::nullopt;
    }
    Evidence evidence = base;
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
    const LineFit fit = line_fit(evidence, base.level, reading.outcome, request.unit_frames);
    // The gate weighs the search's own posteriors; the confidences reported discount them
    // by how well the line fits the level model.
    const std::array<CharGuess, BeaconLength> raw = char_guesses(reading.outcome);
    heard.chars = char_guesses(reading.outcome, fit);
    double payload = 0.0;
    for (std::size_t i = 0; i < heard.chars.size(); ++i) {
        heard.line.push_back(heard.chars[i].best);
        if (i >= BeaconPrefix.size()) {
            payload += raw[i].confidence;
        }
    }
    payload /= PayloadLength;
    const bool prefix_heard =
        raw[0].confidence >= PrefixConfidence && raw[1].confidence >= PrefixConfidence;
    // A line cut out of longer keying has key-down in what should be its word gaps.
    const bool stands_alone = reading.outcome.gap_score > 0.0;
    // A character that fits no pattern is where a line of other keying was joined across a
    // gap; a beacon faded there is reported once the level shows keying again around it.
    int unfit = 0;
    for (const CharGuess& guess : raw) {
        unfit += guess.no_fit > NoFitGate ? 1 : 0;
    }
    if (!prefix_heard || payload < PayloadConfidence || !stands_alone || unfit > 0 ||
        keyed_in_gaps(fit) || silent_mark(fit)) {
        return std::nullopt;
    }
    return reading;
}

} // namespace orvane::morse
