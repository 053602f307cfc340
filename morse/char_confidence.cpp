#include "morse/char_confidence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::morse {

namespace {

/// Log of the temperature of a steady line at high SNR, and the weights in it of: a fade the
/// level model did not follow (the larger of the character's own shortfall and the line's
/// weakest where that is shared), the inverse root of the line's window SNR, and a missing mark
/// (held at 0.5 or more: the table has too few such lines to weigh them alone). A fast fade the
/// level did follow costs through the ceiling alone: the fit gave it no weight here.
///
/// With them, the ceiling: the log-odds of the share of characters read wrong whatever their
/// leads (a reading shifted by a fade or by other keying, a mark lost in the noise), at no
/// doubt, and its weights of the log of the line's doubt, of the fast fade, and of the inverse
/// of one more than the noise spreads of the character's weakest mark.
///
/// Fitted by bench/morse/fit_confidence.py to the payload characters the field table
/// (--seed 1000, 48 beacons a cell, every variant) heard, by their log-loss with the tone,
/// keying, fading and second-signal groups weighted alike, plus a light penalty on each
/// variant's wrong characters at 0.99 or more and one on the characters an ideal receiver
/// loses that come out wrong at UncertainBelow; the ceiling's weight of the fast fade then
/// raised until no such character was left on that seed or the table's own (a calibrated 0.95
/// is wrong once in 20, and the terms tell too little of which). The wrong lines printed are
/// left to the calibration: a penalty on them held back characters at 0.90-0.95 that were
/// right 98 times in 100. Judged on the table's own seed and on unrelated traffic.
constexpr double SteadyLogTemperature = -0.7751;
constexpr double FadeWeight = 1.2249;
constexpr double NoiseWeight = 1.3506;
constexpr double MissingMarkWeight = 0.5;
constexpr double CeilingLogOdds = -1.8416;
constexpr double CeilingDoubtWeight = 0.6947;
constexpr double CeilingFastFadeWeight = 1.9639;
constexpr double CeilingFaintWeight = 2.3518;
/// Depth of a followed fast fade (1 - share of the slow level kept) from which the shortfall of
/// a line's weakest character counts against all of them: the level model lost the fade there.
constexpr double FastFadeShare = 0.2;
/// Window SNR at which the level estimate is too rough to tell which character a fade hit, so
/// that the weakest character's shortfall counts against all; above it, that share falls as
/// RoughLevel / level. Without fading, a weighted sender's short marks are its own characters'.
constexpr double RoughLevel = 10.0;
/// A mark with less than this share of the line's level, by more than MissingMarkSpreads of
/// its noise, is missing: a null deeper than the level model follows, or silence (a word gap)
/// that a reading of other keying put a mark in.
constexpr double MissingMarkShare = 0.2;
constexpr double MissingMarkSpreads = 4.0;
/// Log prior odds of a word gap inside a line where its reading put a mark, against that mark
/// keyed: lines of other keying joined across a word gap are rare beside the beacons heard,
/// but a faint dit in the gap at -5 dB must still leave its line unsure.
constexpr double GapLogPrior = -8.0;
/// Added to a line's doubt before its logarithm is taken, so that a line without any has one.
constexpr double DoubtFloor = 1e-4;

constexpr double Infinite = std::numeric_limits<double>::infinity();

/// The chosen symbol's posterior against every other and against none fitting, its scores
/// divided by `temperature`.
CharGuess posterior(const SearchOutcome& outcome, std::size_t i, double temperature) {
    std::array<double, SymbolCount> scores = outcome.alternatives[i];
    for (double& score : scores) {
        score /= temperature;
    }
    const int chosen = outcome.symbols[i];
    const double no_fit = outcome.no_fit[i] / temperature;
    const double top = std::max(*std::max_element(scores.begin(), scores.end()), no_fit);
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
    CharGuess guess;
    guess.best = Alphabet[static_cast<std::size_t>(chosen)].letter;
    guess.next_best = Alphabet[static_cast<std::size_t>(runner_up)].letter;
    guess.confidence =
        total > 0.0 && std::isfinite(chosen_score) ? std::exp(chosen_score - top) / total : 0.0;
    guess.uncertain = guess.confidence < UncertainBelow;
    guess.no_fit = total > 0.0 && std::isfinite(no_fit) ? std::exp(no_fit - top) / total : 0.0;
    return guess;
}

/// The leads of the chosen symbol at `i` over its closest rivals, no character among them.
std::array<double, RivalsWeighed> leads_at(const SearchOutcome& outcome, std::size_t i) {
    const auto chosen = static_cast<std::size_t>(outcome.symbols[i]);
    const double own = outcome.alternatives[i][chosen];
    std::array<double, SymbolCount + 1> all{};
    std::size_t n = 0;
    for (std::size_t s = 0; s < outcome.alternatives[i].size(); ++s) {
        if (s != chosen) {
            all[n++] = own - outcome.alternatives[i][s];
        }
    }
    all[n++] = own - outcome.no_fit[i];
    for (double& lead : all) {
        lead = std::isnan(lead) ? Infinite : lead;
    }
    std::array<double, RivalsWeighed> leads{};
    leads.fill(Infinite);
    const std::size_t kept = std::min(leads.size(), n);
    std::partial_sort_copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), leads.begin(),
                           leads.begin() + static_cast<std::ptrdiff_t>(kept));
    if (!std::isfinite(own)) {
        leads.fill(-Infinite);
    }
    return leads;
}

/// Posterior of a character over its rivals, its `leads` divided by `temperature`.
double posterior_of(const std::array<double, RivalsWeighed>& leads, double temperature) {
    double rivals = 0.0;
    for (const double lead : leads) {
        rivals += std::exp(-lead / temperature);
    }
    return 1.0 / (1.0 + rivals);
}

} // namespace

std::array<ConfidenceTerms, BeaconLength> fit_terms(const LineFit& fit) {
    std::array<ConfidenceTerms, BeaconLength> terms{};
    if (fit.level <= 0.0) {
        return terms;
    }
    double lowest = 1.0;
    double deepest = 1.0;
    bool missing = false;
    double gap_silence = -Infinite;
    for (const CharFit& c : fit.chars) {
        gap_silence = std::max(gap_silence, c.gap_silence);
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
    for (std::size_t i = 0; i < fit.chars.size(); ++i) {
        const CharFit& c = fit.chars[i];
        const double kept = c.followed > 0.0 ? std::clamp(c.marks / c.followed, 0.0, 1.0) : 1.0;
        ConfidenceTerms& t = terms[i];
        t.own_shortfall = 1.0 - kept;
        t.line_shortfall = shared * (1.0 - lowest);
        t.fast_fade = 1.0 - deepest;
        // A window's energy has spread sqrt(1 + 2 level) on key-down at that level.
        t.weakest_spreads = std::max(0.0, c.weakest) *
                            std::sqrt(c.weakest_looks / (1.0 + 2.0 * std::max(0.0, c.weakest)));
        t.level = fit.level;
        t.mark_missing = missing;
        t.gap_silence = gap_silence;
    }
    return terms;
}

double log_temperature(const ConfidenceTerms& terms) {
    if (terms.level <= 0.0) {
        return 0.0;
    }
    return SteadyLogTemperature + NoiseWeight / std::sqrt(terms.level) +
           (terms.mark_missing ? MissingMarkWeight : 0.0) +
           FadeWeight * std::max(terms.own_shortfall, terms.line_shortfall);
}

double misread_share(const ConfidenceTerms& terms) {
    if (terms.level <= 0.0) {
        return 0.0;
    }
    const double log_odds = CeilingLogOdds +
                            CeilingDoubtWeight * std::log(terms.doubt + DoubtFloor) +
                            CeilingFastFadeWeight * terms.fast_fade +
                            CeilingFaintWeight / (1.0 + terms.weakest_spreads);
    return 1.0 / (1.0 + std::exp(-log_odds));
}

double joined_share(const ConfidenceTerms& terms) {
    return 1.0 / (1.0 + std::exp(-(terms.gap_silence + GapLogPrior)));
}

double confidence_of(const ConfidenceTerms& terms) {
    return (1.0 - misread_share(terms)) * (1.0 - joined_share(terms)) *
           posterior_of(terms.leads, std::exp(log_temperature(terms)));
}

bool line_trusted(const HeardBeacon& beacon, double min_confidence) {
    return std::all_of(beacon.chars.begin(), beacon.chars.end(),
                       [&](const CharGuess& guess) { return guess.confidence >= min_confidence; });
}

std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome, const LineFit& fit) {
    std::array<ConfidenceTerms, BeaconLength> terms = fit_terms(fit);
    double doubt = 0.0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        terms[i].leads = leads_at(outcome, i);
        doubt += 1.0 - posterior_of(terms[i].leads, 1.0);
    }
    doubt /= static_cast<double>(terms.size());
    std::array<CharGuess, BeaconLength> guesses{};
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        terms[i].doubt = doubt;
        CharGuess& guess = guesses[i];
        guess = posterior(outcome, i, std::exp(log_temperature(terms[i])));
        guess.terms = terms[i];
        guess.confidence = confidence_of(guess.terms);
        guess.uncertain = guess.confidence < UncertainBelow;
    }
    return guesses;
}

std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome) {
    std::array<CharGuess, BeaconLength> guesses{};
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        guesses[i] = posterior(outcome, i, 1.0);
    }
    return guesses;
}

} // namespace orvane::morse
