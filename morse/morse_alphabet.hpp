#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::morse {

/// One character of the beacon alphabet and its Morse pattern ('.' dot, '-' dash).
struct MorseSymbol {
    char letter;
    std::string_view pattern;
};

/// The 36 characters a beacon payload may hold, in the order used for symbol indices.
inline constexpr std::array<MorseSymbol, 36> Alphabet{{
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
}};

inline constexpr int SymbolCount = static_cast<int>(Alphabet.size());

/// Key-down and key-up lengths in dot units, as every sender of standard Morse keys them.
inline constexpr int DotUnits = 1;
inline constexpr int DashUnits = 3;
inline constexpr int ElementGapUnits = 1;
inline constexpr int CharacterGapUnits = 3;
inline constexpr int WordGapUnits = 7;

/// A sender's character gap from this many dots on is spaced out (Farnsworth spacing).
inline constexpr double SpacedOutGapUnits = 5.0;

/// Whether a sender's character gap of `dots` dots is spaced out (Farnsworth spacing).
constexpr bool spaced_out(double dots) {
    return dots >= SpacedOutGapUnits;
}

/// Length of a character in dot units, from its first key-down to its last key-up.
constexpr int pattern_units(std::string_view pattern) {
    int units = 0;
    for (const char element : pattern) {
        units += (element == '-' ? DashUnits : DotUnits) + ElementGapUnits;
    }
    return units - ElementGapUnits;
}

/// Index of `letter` in Alphabet, or -1 when the beacon alphabet lacks it.
constexpr int symbol_index(char letter) {
    for (std::size_t i = 0; i < Alphabet.size(); ++i) {
        if (Alphabet[i].letter == letter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

/// The longest character in dot units; bounds how far one character can reach.
inline constexpr int LongestSymbolUnits = [] {
    int longest = 0;
    for (const MorseSymbol& symbol : Alphabet) {
        longest = pattern_units(symbol.pattern) > longest ? pattern_units(symbol.pattern) : longest;
    }
    return longest;
}();

namespace detail {

constexpr bool patterns_are_well_formed() {
    for (const MorseSymbol& symbol : Alphabet) {
        if (symbol.pattern.empty() || symbol.pattern.size() > 5) {
            return false;
        }
        for (const char element : symbol.pattern) {
            if (element != '.' && element != '-') {
                return false;
            }
        }
    }
    return true;
}

constexpr bool letters_and_patterns_are_unique() {
    for (std::size_t i = 0; i < Alphabet.size(); ++i) {
        for (std::size_t j = i + 1; j < Alphabet.size(); ++j) {
            if (Alphabet[i].letter == Alphabet[j].letter ||
                Alphabet[i].pattern == Alphabet[j].pattern) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool covers_letters_and_digits() {
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (symbol_index(c) < 0) {
            return false;
        }
    }
    for (char c = '0'; c <= '9'; ++c) {
        if (symbol_index(c) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::patterns_are_well_formed(), "Morse patterns use only dots and dashes");
static_assert(detail::letters_and_patterns_are_unique(), "every letter and pattern appears once");
static_assert(detail::covers_letters_and_digits(), "the alphabet is exactly A-Z and 0-9");
static_assert(pattern_units("-----") == 19 && LongestSymbolUnits == 19);
static_assert(pattern_units(".") == 1 && pattern_units("-") == 3);

} // namespace orvane::morse
