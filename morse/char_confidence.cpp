#include "morse/char_confidence.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

bool line_trusted(const HeardBeacon& beacon, double min_confidence) {
    return std::all_of(beacon.chars.begin(), beacon.chars.end(),
                       [&](const CharGuess& guess) { return guess.confidence >= min_confidence; });
}

std::array<CharGuess, BeaconLength> char_guesses(const SearchOutcome& outcome) {
    std::array<CharGuess, BeaconLength> guesses{};
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        const auto& scores = outcome.alternatives[i];
        const int chosen = outcome.symbols[i];
        const double no_fit = outcome.no_fit[i];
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

} // namespace orvane::morse
