#include "morse/char_confidence.hpp"
#include "morse/morse_alphabet.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace orvane::morse {
namespace {

/// A line at a comfortable level whose marks all hold the level the evidence assumed, except
/// the character at `short_char`, which holds `kept` of it; `followed` is the share of the slow
/// level the fast level kept under the first character.
LineFit line_with_short_char(std::size_t short_char, double kept, double followed = 1.0) {
    LineFit fit;
    fit.level = 200.0;
    for (CharFit& c : fit.chars) {
        c.marks = fit.level;
        c.followed = fit.level;
        c.steady = fit.level;
        c.weakest = fit.level;
        c.weakest_looks = 10.0;
    }
    fit.chars[short_char].marks = kept * fit.level;
    fit.chars[short_char].weakest = kept * fit.level;
    fit.chars[0].steady = fit.level / followed;
    return fit;
}

/// How far the evidence of each character of a line with `fit` is divided.
std::array<double, BeaconLength> evidence_temperatures(const LineFit& fit) {
    const std::array<ConfidenceTerms, BeaconLength> terms = fit_terms(fit);
    std::array<double, BeaconLength> temperatures{};
    for (std::size_t i = 0; i < terms.size(); ++i) {
        temperatures[i] = std::exp(log_temperature(terms[i]));
    }
    return temperatures;
}

TEST(EvidenceTemperature, ShortMarksOfASteadyLineDiscountOnlyTheirOwnCharacter) {
    const auto temperatures = evidence_temperatures(line_with_short_char(5, 0.6));
    EXPECT_GT(temperatures[5], 1.25 * temperatures[4]);
    EXPECT_DOUBLE_EQ(temperatures[4], temperatures[6]);
    EXPECT_LT(temperatures[4], 1.1);
}

TEST(EvidenceTemperature, ShortMarksWhereTheLevelFollowedAFastFadeDiscountTheWholeLine) {
    const auto temperatures = evidence_temperatures(line_with_short_char(5, 0.6, 0.5));
    for (double t : temperatures) {
        EXPECT_DOUBLE_EQ(t, temperatures[5]);
    }
    EXPECT_GE(temperatures[4], evidence_temperatures(line_with_short_char(5, 0.6))[5]);
    // The fade itself lowers the ceiling of every character of the line.
    EXPECT_GT(misread_share(fit_terms(line_with_short_char(5, 0.6, 0.5))[4]),
              misread_share(fit_terms(line_with_short_char(5, 0.6))[4]));
}

TEST(EvidenceTemperature, ShortMarksOnAWeakLineDiscountTheWholeLine) {
    LineFit fit = line_with_short_char(5, 0.6);
    const double weak = 5.0;
    for (CharFit& c : fit.chars) {
        c.marks *= weak / fit.level;
        c.followed *= weak / fit.level;
        c.steady *= weak / fit.level;
        c.weakest *= weak / fit.level;
    }
    fit.level = weak;
    const auto temperatures = evidence_temperatures(fit);
    EXPECT_DOUBLE_EQ(temperatures[4], temperatures[5]);
}

/// A search outcome whose every character is 'E' and leads its closest rival by `lead`, and
/// no character by much more; the other symbols do not fit at all.
SearchOutcome outcome_with_lead(double lead) {
    SearchOutcome outcome;
    outcome.found = true;
    const int e = symbol_index('E');
    const int t = symbol_index('T');
    for (std::size_t i = 0; i < outcome.symbols.size(); ++i) {
        outcome.symbols[i] = e;
        outcome.alternatives[i].fill(-std::numeric_limits<double>::infinity());
        outcome.alternatives[i][static_cast<std::size_t>(e)] = 0.0;
        outcome.alternatives[i][static_cast<std::size_t>(t)] = -lead;
        outcome.no_fit[i] = -3.0 * lead;
    }
    return outcome;
}

TEST(CharConfidence, TermsKeptWithEachGuessGiveItsConfidence) {
    // The benchmark fits the constants to the terms kept with each guess: they must be all
    // that the confidence was made from.
    for (const double lead : {0.5, 3.0, 8.0}) {
        for (const std::array<CharGuess, BeaconLength>& guesses :
             {char_guesses(outcome_with_lead(lead), line_with_short_char(5, 0.6)),
              char_guesses(outcome_with_lead(lead), line_with_short_char(5, 0.6, 0.5))}) {
            for (const CharGuess& guess : guesses) {
                EXPECT_DOUBLE_EQ(guess.confidence, confidence_of(guess.terms)) << lead;
                EXPECT_EQ(guess.uncertain, guess.confidence < UncertainBelow);
            }
        }
    }
}

TEST(CharConfidence, AWideLeadOnASteadyLineIsSureAndAThinOneIsNot) {
    const auto sure = char_guesses(outcome_with_lead(12.0), line_with_short_char(5, 1.0));
    const auto thin = char_guesses(outcome_with_lead(1.0), line_with_short_char(5, 1.0));
    for (std::size_t i = 0; i < sure.size(); ++i) {
        EXPECT_GE(sure[i].confidence, 0.99);
        EXPECT_TRUE(thin[i].uncertain);
        EXPECT_EQ(thin[i].next_best, 'T');
    }
}

TEST(CharConfidence, AMarkLikelySilenceWhereItLeavesAWordGapMakesTheWholeLineUnsure) {
    // Two words of other keying read as one line put a mark in the word gap between them; a
    // beacon's marks deep in noise tell silence from key-down by a nat or two at most.
    const auto clean = char_guesses(outcome_with_lead(12.0), line_with_short_char(5, 1.0));
    struct Case {
        double silence; ///< log-likelihood ratio of the mark in the gap being key-up
        bool sure;
    };
    for (const Case c :
         {Case{-50.0, true}, Case{2.0, true}, Case{12.0, false}, Case{20.0, false}}) {
        LineFit fit = line_with_short_char(5, 1.0);
        fit.chars[6].gap_silence = c.silence;
        const auto guesses = char_guesses(outcome_with_lead(12.0), fit);
        for (std::size_t i = 0; i < guesses.size(); ++i) {
            EXPECT_EQ(guesses[i].uncertain, !c.sure) << c.silence;
            EXPECT_LE(guesses[i].confidence, clean[i].confidence);
            if (c.sure) {
                EXPECT_GE(guesses[i].confidence, 0.99 * clean[i].confidence) << c.silence;
            } else {
                EXPECT_LT(guesses[i].confidence, 0.9) << c.silence;
            }
        }
    }
}

TEST(CharConfidence, NoCharacterOfADoubtfulLineReaches099WhateverItsLead) {
    // A line in doubt is often a reading shifted by a fade or by other keying: its characters
    // that seem sure are wrong too often.
    ConfidenceTerms terms;
    terms.leads.fill(std::numeric_limits<double>::infinity());
    terms.leads[0] = 20.0;
    terms.level = 200.0;
    terms.weakest_spreads = 40.0;
    terms.doubt = 0.0;
    EXPECT_GE(confidence_of(terms), 0.99);
    terms.doubt = 0.25;
    EXPECT_LT(confidence_of(terms), 0.99);
}

} // namespace
} // namespace orvane::morse
