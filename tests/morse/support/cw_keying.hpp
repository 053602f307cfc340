#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvane::cwgen {

/// How a sender keys: lengths in dot units and how much each one strays.
///
/// The defaults are textbook keying. Weighting follows the keyer convention: at weighting W
/// every mark is 2(W-50)/100 units longer and the key-up after it as much shorter, so the speed
/// stays; mark_scale and space_scale instead stretch marks and key-ups as a badly set keyer does.
struct Keying {
    double dah_units = 3.0;           ///< dah length, the dah:dit ratio
    double character_gap_units = 3.0; ///< key-up between characters
    double word_gap_units = 7.0;      ///< key-up between words and between beacon lines
    double weighting = 50.0;          ///< percent, 50 is textbook
    double mark_scale = 1.0;          ///< every mark's length multiplied by this
    double space_scale = 1.0;         ///< every key-up's length multiplied by this
    double jitter = 0.0; ///< each mark and key-up multiplied by 1+u, u uniform in +-jitter
};

/// One key-down interval and the character it belongs to.
struct Mark {
    double from = 0.0;
    double to = 0.0;
    int line = 0;      ///< index of the text it keys
    int character = 0; ///< index of the character within that text
};

/// Where each text's first key-down starts and what was keyed.
struct KeyedTexts {
    std::vector<Mark> marks;
    std::vector<double> starts;
    double end = 0.0; ///< after the word gap that follows the last text
};

/// Keys `texts` one after another from `start`, a word gap after each and one for every run of
/// spaces inside a text; `seed` draws the jitter. Throws std::invalid_argument for a character
/// with no Morse code.
KeyedTexts key_texts(const std::vector<std::string>& texts, double unit, double start,
                     const Keying& keying, std::uint32_t seed);

/// The Morse pattern of `letter` ('.' and '-'): the beacon alphabet and the punctuation of
/// ordinary traffic. Throws std::invalid_argument when there is none.
std::string_view pattern_of(char letter);

} // namespace orvane::cwgen
