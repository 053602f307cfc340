#pragma once

#include "morse/morse_alphabet.hpp"

#include <string_view>

namespace orvane::morse {

/// Every beacon line starts with this fixed prefix.
inline constexpr std::string_view BeaconPrefix = "T1";
/// Characters after the prefix, each from Alphabet.
inline constexpr int PayloadLength = 8;
/// Characters in a whole beacon line.
inline constexpr int BeaconLength = static_cast<int>(BeaconPrefix.size()) + PayloadLength;

/// Upper bound of a beacon's keyed length in dot units, prefix included.
inline constexpr int LongestBeaconUnits =
    BeaconLength * LongestSymbolUnits + (BeaconLength - 1) * CharacterGapUnits;

/// Lower bound of a beacon's keyed length in dot units: the prefix and the shortest payload.
inline constexpr int ShortestBeaconUnits = [] {
    int shortest = LongestSymbolUnits;
    for (const MorseSymbol& symbol : Alphabet) {
        shortest =
            pattern_units(symbol.pattern) < shortest ? pattern_units(symbol.pattern) : shortest;
    }
    int prefix = 0;
    for (const char letter : BeaconPrefix) {
        prefix += pattern_units(Alphabet[static_cast<std::size_t>(symbol_index(letter))].pattern);
    }
    return prefix + PayloadLength * shortest + (BeaconLength - 1) * CharacterGapUnits;
}();

static_assert(ShortestBeaconUnits == 3 + 17 + 8 * 1 + 9 * 3);
static_assert(symbol_index(BeaconPrefix[0]) >= 0 && symbol_index(BeaconPrefix[1]) >= 0);

} // namespace orvane::morse
