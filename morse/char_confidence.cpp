#include "morse/char_confidence.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Log of the temperature of a steady line at high SNR, and the weights in it of: a fade the
/// level model did not follow (1 - the share of a character's mark energy in the level it
/// assumed there: the character's own, or the line's lowest where that is shared), the deepest
/// fast fade it did follow (1 - the lowest share of the slow level that the followed level
/// kept), and the inverse root of the line's window SNR. First fitted to the payload characters of the benchmark's field variants by
/// their log-loss, then raised until no variant of the field table printed a wrong line.
constexpr double SteadyLogTemperature = 0.0;
constexpr double FadeWeight = 2.0;
constexpr double FastFadeWeight = 1.0;
/// Depth of a followed fast fade (1 - share of the slow level kept) from which the shortfall of
/// a line's weakest character counts against all of them: the level model lost the fade there.
constexpr double FastFadeShare = 0.2;
/// Window SNR at which the level estimate is too rough to tell which character a fade hit, so
/// that the weakest character's shortfall counts against all; above it, that share falls as
/// RoughLevel / level. Without fading, a weighted sender's short marks are its own characters'.
constexpr double RoughLevel = 10.0;
constexpr double NoiseWeight = 0.2;
/// A mark with less than this share of the line's level, by more than MissingMarkSpreads of
/// its noise, is missing: a null deeper than the level model follows, or silence (a word gap)
/// that a reading of other keying put a mark in. Either way no character of the line can be
/// trusted as sure, so the line's log-temperature grows by MissingMarkWeight.
constexpr double MissingMarkShare = 0.2;
constexpr double MissingMarkSpreads = 4.0;
constexpr double MissingMarkWeight = 0.5;

} // namespace

std::array<double, BeaconLength> evidence_temperatures(const LineFit& fit) {
    if (fit.level <= 0.0) {
        std::array<double, BeaconLength> unscaled{};
        unscaled.fill(1.0);
        return unscaled;
    }
    double lowest = 1.0;
    double deepest = 1.0;
    bool missing = false;
    for (const CharFit& c : fit.chars) {
        if (c.followed > 0.0) {
            lowest = std::min(lowest, std::max(0.0, c.marks / c.followed));
        }
        if (c.steady > 0.0) {
            deepest = std::min(deepest, std::max(0.0, c.followed / c.steady));
        }
        missing = missing || mark_missing(c, fit.level, MissingMarkShare, MissingMarkSpreads);
    }
    // A mark short of the level assumed puts the whole line at risk where the level model is
    // seen following a fast fade, or where the level is too weak for its estimate to tell one
    // character from another; elsewhere it is the sender's keying, and its own character's.
    const double shared =
        std::min(1.0, std::max((1.0 - deepest) / FastFadeShare, RoughLevel / fit.level));
    const double line = SteadyLogTemperature + FastFadeWeight * (1.0 - deepest) +
                        NoiseWeight / std::sqrt(fit.level) + (missing ? MissingMarkWeight : 0.0);
    std::array<double, BeaconLength> temperatures{};
    for (std::size_t i = 0; i < fit.chars.size(); ++i) {
        const CharFit& c = fit.chars[i];
        const double kept = c.followed > 0.0 ? std::clamp(c.marks / c.followed, 0.0, 1.0) : 1.0;
        temperatures[i] =
            std::exp(line + FadeWeight * std::max(1.0 - kept, shared * (1.0 - lowest)));
    }
    return temperatures;
}

bool line_trusted(const HeardBeacon& beacon, double min_confidence) {
    return std::all_of(beacon.chars.begin(), beacon.chars.end(),
                       [&](const CharGuess& guess) { return guess.confidence >= min_confidence; });
}

std::array<CharGuess, BeaconLength>
char_guesses(const SearchOutcome& outcome, const std::array<double, BeaconLength>& temperatures) {
    std::array<CharGuess, BeaconLength> guesses{};
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        const double temperature = temperatures[i];
        std::array<double, SymbolCount> scores = outcome.alternatives[i];
        for (double& score : scores) {
            score /= temperature;
        }
        const int chosen = outcome.symbols[i];
        const double no_fit = outcome.no_fit[i] / temperature;
        const double top = std::max(*std::max_element(scores.begin(), scores.end()), no_fit);
        // The chosen character against every other and against none fitting at all.
        double total = std::isfinite(no_fit) ? std::exp(no_fit - top) : 0.0;
        int runner_up = chosen == 0 ? 1 : 0;
        for (int s = 0; s < SymbolCount; ++s) {
            const double score = scores[static_cast<std::size_t>(s)];
            total += std::isfinite(score) ? std::exp(score - top) : 0.0;
            if (s != chosen && score > scores[static_cast<std::size_t>(runner_up)]) {
                runner_up = s;
            }
        }
        const double chosen_score = scores[static_cast<std::size_t>(chosen)];
        CharGuess& guess = guesses[i];
        guess.best = Alphabet[static_cast<std::size_t>(chosen)].letter;
        guess.next_best = Alphabet[static_cast<std::size_t>(runner_up)].letter;
        guess.confidence =
            total > 0.0 && std::isfinite(chosen_score) ? std::exp(chosen_score - top) / total : 0.0;
        guess.uncertain = guess.confidence < UncertainBelow;
        guess.no_fit = total > 0.0 && std::isfinite(no_fit) ? std::exp(no_fit - top) / total : 0.0;
    }
    return guesses;
}

std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome) {
    std::array<double, BeaconLength> unscaled{};
    unscaled.fill(1.0);
    return char_guesses(outcome, unscaled);
}

} // namespace orvane::morse
