/*
 * Turns texts into key-down intervals on one running clock. Each character is looked up as a
 * dot-dash pattern, each element becomes a mark, and the clock then moves over the key-up that
 * follows. Texts continue where the previous one left off.
 */
#include "tests/morse/support/cw_keying.hpp"

#include "morse/morse_alphabet.hpp"

#include <array>
#include <stdexcept>
#include <utility>

namespace orvane::cwgen {

namespace {

/// Punctuation heard in ordinary traffic, beyond the beacon alphabet.
constexpr std::array<std::pair<char, std::string_view>, 5> Punctuation{{
    {'/', "-..-."},
    {'?', "..--.."},
    {'=', "-...-"},
    {'.', ".-.-.-"},
    {',', "--..--"},
}};

} // namespace

// The beacon alphabet is tried first; a negative index means the letter is not in it, and only
// then is the punctuation searched.
std::string_view pattern_of(char letter) {
    const int index = orvane::morse::symbol_index(letter);
    if (index >= 0) {
        return orvane::morse::Alphabet[static_cast<std::size_t>(index)].pattern;
    }
    for (const auto& [mark, pattern] : Punctuation) {
        if (mark == letter) {
            return pattern;
        }
    }
    throw std::invalid_argument("no Morse code for '" + std::string(1, letter) + "'");
}

KeyedTexts key_texts(const std::vector<std::string>& texts, double unit, double start,
                     const Keying& keying, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(-keying.jitter, keying.jitter);
    // Without jitter no draw is made and every length is exactly its textbook multiple of unit.
    const auto stray = [&] { return keying.jitter > 0.0 ? 1.0 + spread(rng) : 1.0; };
    // In dot units: a weighting of 60 gives 0.2, so a mark gains 0.2 units and the key-up after it
    // loses 0.2.
    const double weight = 2.0 * (keying.weighting - 50.0) / 100.0;
    const double space = keying.space_scale;

    KeyedTexts keyed;
    double t = start;
    for (std::size_t line = 0; line < texts.size(); ++line) {
        const std::string& text = texts[line];
        keyed.starts.push_back(t);
        for (std::size_t c = 0; c < text.size(); ++c) {
            // A space keys nothing itself. The word gap was already added after the character
            // before it, so several spaces in a row still make one gap.
            if (text[c] == ' ') {
                continue;
            }
            const std::string_view pattern = pattern_of(text[c]);
            const bool ends_word = c + 1 == text.size() || text[c + 1] == ' ';
            for (std::size_t e = 0; e < pattern.size(); ++e) {
                const double units = pattern[e] == '-' ? keying.dah_units : orvane::morse::DotUnits;
                const double length = (units * keying.mark_scale + weight) * unit * stray();
                keyed.marks.push_back({t, t + length, static_cast<int>(line), static_cast<int>(c)});
                // One stray factor for the whole key-up that follows, whatever its kind.
                const double gap = stray();
                // The key-up is built in stages: the element gap here, topped up to a character
                // gap after the last element and to a word gap at the end of a word. With default
                // keying that totals 7 units, not 1 + 3 + 7.
                t += length + (orvane::morse::ElementGapUnits * space - weight) * unit * gap;
                if (e + 1 == pattern.size()) {
                    t += (keying.character_gap_units - orvane::morse::ElementGapUnits) * space *
                         unit * gap;
                    if (ends_word) {
                        t += (keying.word_gap_units - keying.character_gap_units) * space * unit *
                             gap;
                    }
                }
            }
        }
    }
    keyed.end = t;
    return keyed;
}

} // namespace orvane::cwgen
