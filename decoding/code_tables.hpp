/*
 * Translates single beacon characters into display texts and numbers. A table is a constant array
 * indexed by the character's distance from 'A', and `lookup` answers with a text and value or with
 * nothing, which leaves the wording of an unknown code to the caller. The lookup is only right
 * while rows stand in letter order, so `well_formed` and `evenly_spaced` check the tables in
 * static assertions and a misplaced row stops the build. Antenna and uptime characters have
 * helpers of their own, because one falls back to a fixed text and the other is a base-36 digit.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvane::codes {

/// One row of a code table: the beacon character, its text and, where the table has one, its value.
struct CodeRow {
    // Compared only by `well_formed`; `lookup` goes by position and does not read it.
    char code;
    // Views a string literal, so it stays valid after the lookup that hands it out.
    std::string_view text;
    // The middle of the range the text names, in the unit of the text. Open-ended rows hold a
    // point beyond their limit, and tables without numbers hold 0.
    double value;
};

/// What a lookup finds for a character.
struct CodeEntry {
    std::string_view text;
    // For antenna and safe mode rows this is a filler 0, not a reading of 0.
    double value;
};

/// A code table whose rows run from 'A' without gaps, so a lookup is one index.
template <std::size_t N> struct CodeTable {
    std::string_view label; ///< the line's label, used when a character has no row
    std::array<CodeRow, N> rows;

    /// The row of `c`, or nothing when the table has none.
    constexpr std::optional<CodeEntry> lookup(char32_t c) const {
        // With N = 21 the last letter accepted is 'U'; 'V', digits, lower-case letters and
        // characters beyond ASCII find nothing. The lower bound matters as much as the upper one,
        // because the character type is unsigned and a smaller code would wrap to a huge index
        // below.
        if (c < U'A' || c >= U'A' + N) {
            return std::nullopt;
        }
        // 'K' gives index 10, which in `BatteryVoltage` is the row holding 6.95.
        const CodeRow& row = rows[c - U'A'];
        return CodeEntry{row.text, row.value};
    }
};

/// The longest text a row of the table has.
template <std::size_t N> constexpr std::size_t longest_text(const CodeTable<N>& t) {
    // Counted in bytes and without a line end, which frame_text.cpp adds when it bounds its
    // buffer.
    std::size_t longest = 0;
    for (const CodeRow& r : t.rows) {
        longest = r.text.size() > longest ? r.text.size() : longest;
    }
    return longest;
}

/// True when the rows are 'A', 'B', … in order and every text starts with the label and ": ".
template <std::size_t N> constexpr bool well_formed(const CodeTable<N>& t) {
    for (std::size_t i = 0; i < N; ++i) {
        const CodeRow& r = t.rows[i];
        // Ties index to letter: with a row missing in the middle, each later letter would read its
        // neighbour's text.
        if (r.code != static_cast<char>('A' + i)) {
            return false;
        }
        // Testing the size first ensures that something follows the ": " and keeps both `substr`
        // calls inside the text.
        if (r.text.size() <= t.label.size() + 2 || r.text.substr(0, t.label.size()) != t.label ||
            r.text.substr(t.label.size(), 2) != ": ") {
            return false;
        }
    }
    return true;
}

/// True when consecutive values rise by `step` from `first`, as ranges of equal width do.
template <std::size_t N>
constexpr bool evenly_spaced(const CodeTable<N>& t, std::size_t from, std::size_t to, double first,
                             double step) {
    // Both ends are included and count from 0, so 1 starts at the row of 'B'. An index past the
    // last row does not compile in a static assertion.
    for (std::size_t i = from; i <= to; ++i) {
        const double expected = first + step * static_cast<double>(i - from);
        const double diff = t.rows[i].value - expected;
        // A step such as 0.1 has no exact binary form, so the computed value may differ from the
        // literal in its last digits. The tolerance absorbs that and is still far smaller than any
        // range.
        if (diff > 1e-9 || diff < -1e-9) {
            return false;
        }
    }
    return true;
}

// Every upper-case letter has a row, so among normalised characters only digits, punctuation and
// those beyond ASCII are unknown. Inner rows are 0.1 V wide: 'B' covers 6.0 to 6.1 V and holds
// 6.05.
inline constexpr CodeTable<26> BatteryVoltage{
    "Battery Voltage",
    {{
        {'A', "Battery Voltage: < 6.0V", 5.5},        {'B', "Battery Voltage: 6.0V .. 6.1V", 6.05},
        {'C', "Battery Voltage: 6.1V .. 6.2V", 6.15}, {'D', "Battery Voltage: 6.2V .. 6.3V", 6.25},
        {'E', "Battery Voltage: 6.3V .. 6.4V", 6.35}, {'F', "Battery Voltage: 6.4V .. 6.5", 6.45},
        {'G', "Battery Voltage: 6.5V .. 6.6V", 6.55}, {'H', "Battery Voltage: 6.6V .. 6.7V", 6.65},
        {'I', "Battery Voltage: 6.7V .. 6.8V", 6.75}, {'J', "Battery Voltage: 6.8V .. 6.9V", 6.85},
        {'K', "Battery Voltage: 6.9V .. 7.0V", 6.95}, {'L', "Battery Voltage: 7.0V .. 7.1V", 7.05},
        {'M', "Battery Voltage: 7.1V .. 7.2V", 7.15}, {'N', "Battery Voltage: 7.2V .. 7.3V", 7.25},
        {'O', "Battery Voltage: 7.3V .. 7.4V", 7.35}, {'P', "Battery Voltage: 7.4V .. 7.5V", 7.45},
        {'Q', "Battery Voltage: 7.5V .. 7.6V", 7.55}, {'R', "Battery Voltage: 7.6V .. 7.7V", 7.65},
        {'S', "Battery Voltage: 7.7V .. 7.8V", 7.75}, {'T', "Battery Voltage: 7.8V .. 7.9V", 7.85},
        {'U', "Battery Voltage: 7.9V .. 8.0V", 7.95}, {'V', "Battery Voltage: 8.0V .. 8.1V", 8.05},
        {'W', "Battery Voltage: 8.1V .. 8.2V", 8.15}, {'X', "Battery Voltage: 8.2V .. 8.3V", 8.25},
        {'Y', "Battery Voltage: 8.3V .. 8.4V", 8.35}, {'Z', "Battery Voltage: >8.4V", 8.45},
    }},
};
static_assert(well_formed(BatteryVoltage));
static_assert(evenly_spaced(BatteryVoltage, 1, 25, 6.05, 0.1));

// Rows stop at 'U', so 'V' to 'Z' are unknown codes.
inline constexpr CodeTable<21> SystemCurrent{
    "System Current",
    {{
        {'A', "System Current: 0-100 mA", 50},       {'B', "System Current: 100-200 mA", 150},
        {'C', "System Current: 200-300 mA", 250},    {'D', "System Current: 300-400 mA", 350},
        {'E', "System Current: 400-500 mA", 450},    {'F', "System Current: 500-600 mA", 550},
        {'G', "System Current: 600-700 mA", 650},    {'H', "System Current: 700-800 mA", 750},
        {'I', "System Current: 800-900 mA", 850},    {'J', "System Current: 900-1000 mA", 950},
        {'K', "System Current: 1000-1100 mA", 1050}, {'L', "System Current: 1100-1200 mA", 1150},
        {'M', "System Current: 1200-1300 mA", 1250}, {'N', "System Current: 1300-1400 mA", 1350},
        {'O', "System Current: 1400-1500 mA", 1450}, {'P', "System Current: 1500-1600 mA", 1550},
        {'Q', "System Current: 1600-1700 mA", 1650}, {'R', "System Current: 1700-1800 mA", 1750},
        {'S', "System Current: 1800-1900 mA", 1850}, {'T', "System Current: 1900-2000 mA", 1950},
        {'U', "System Current: >2000 mA", 2050},
    }},
};
static_assert(well_formed(SystemCurrent));
// Covers the open-ended last row as well: 50 + 100 * 20 = 2050, the value of 'U'.
static_assert(evenly_spaced(SystemCurrent, 0, 20, 50, 100));

/// Antenna deployment has no values; every character outside its rows reads `AntennaDefault`.
inline constexpr CodeTable<26> AntennaDeployment{
    "Antenna Deployment",
    {{
        {'A', "Antenna Deployment: Side A-0", 0},
        {'B', "Antenna Deployment: Side A-1", 0},
        {'C', "Antenna Deployment: Side A-2", 0},
        {'D', "Antenna Deployment: Side A-3", 0},
        {'E', "Antenna Deployment: Side A-4", 0},
        {'F', "Antenna Deployment: Side A-5", 0},
        {'G', "Antenna Deployment: Side A-6", 0},
        {'H', "Antenna Deployment: Side A-7", 0},
        {'I', "Antenna Deployment: Side A-8", 0},
        {'J', "Antenna Deployment: Side A-9", 0},
        {'K', "Antenna Deployment: Side A-10", 0},
        {'L', "Antenna Deployment: Side A-11", 0},
        {'M', "Antenna Deployment: Side A-12", 0},
        {'N', "Antenna Deployment: Side B-0", 0},
        {'O', "Antenna Deployment: Side B-1", 0},
        {'P', "Antenna Deployment: Side B-2", 0},
        {'Q', "Antenna Deployment: Side B-3", 0},
        {'R', "Antenna Deployment: Side B-4", 0},
        {'S', "Antenna Deployment: Side B-5", 0},
        {'T', "Antenna Deployment: Side B-6", 0},
        {'U', "Antenna Deployment: Side B-7", 0},
        {'V', "Antenna Deployment: Side B-8", 0},
        {'W', "Antenna Deployment: Side B-9", 0},
        {'X', "Antenna Deployment: Side B-10", 0},
        {'Y', "Antenna Deployment: Side B-11", 0},
        {'Z', "Antenna Deployment: Side B-12 or unknown", 0},
    }},
};
// Takes the place of the unknown-code line that the other tables lead to, and does not show the
// character that was read.
inline constexpr std::string_view AntennaDefault = "Antenna Deployment: unkown side";
static_assert(well_formed(AntennaDeployment));

inline constexpr CodeTable<18> BatteryTemperature{
    "Battery Temperature",
    {{
        {'A', "Battery Temperature: <-20 C", -25},
        {'B', "Battery Temperature: -20..-15 C", -17.5},
        {'C', "Battery Temperature: -15..-10 C", -12.5},
        {'D', "Battery Temperature: -10..-5 C", -7.5},
        {'E', "Battery Temperature: -5..0 C", -2.5},
        {'F', "Battery Temperature: 0..5 C", 2.5},
        {'G', "Battery Temperature: 5..10 C", 7.5},
        {'H', "Battery Temperature: 10..15 C", 12.5},
        {'I', "Battery Temperature: 15..20 C", 17.5},
        {'J', "Battery Temperature: 20..25 C", 22.5},
        {'K', "Battery Temperature: 25..30 C", 27.5},
        {'L', "Battery Temperature: 30..35 C", 32.5},
        {'M', "Battery Temperature: 35..40 C", 37.5},
        {'N', "Battery Temperature: 40..45 C", 42.5},
        {'O', "Battery Temperature: 45..50 C", 47.5},
        {'P', "Battery Temperature: 50..55 C", 52.5},
        {'Q', "Battery Temperature: 55..60 C", 57.5},
        {'R', "Battery Temperature: >60 C", 65},
    }},
};
static_assert(well_formed(BatteryTemperature));
// Leaves out both open-ended rows: 'A' holds -25 where the grid would give -22.5, and 'R' holds 65
// where it would give 62.5. The last row checked is 'Q', with -17.5 + 5 * 15 = 57.5.
static_assert(evenly_spaced(BatteryTemperature, 1, 16, -17.5, 5));

/// Safe mode trigger has no values.
inline constexpr CodeTable<13> SafeModeTrigger{
    "Safe Mode trigger",
    {{
        {'A', "Safe Mode trigger: none", 0},
        {'B', "Safe Mode trigger: deployment", 0},
        {'C', "Safe Mode trigger: battery", 0},
        {'D', "Safe Mode trigger: unexpected reset", 0},
        {'E', "Safe Mode trigger: unknown mode", 0},
        {'F', "Safe Mode trigger: PDM current", 0},
        {'G', "Safe Mode trigger: PDM min. temp", 0},
        {'H', "Safe Mode trigger: PDM max. temp", 0},
        {'I', "Safe Mode trigger: AISRX current", 0},
        {'J', "Safe Mode trigger: AISRX min. temp", 0},
        {'K', "Safe Mode trigger: AISRX max. temp", 0},
        {'L', "Safe Mode trigger: AISRX min. volt", 0},
        {'M', "Safe Mode trigger: AISRX max. volt", 0},
    }},
};
static_assert(well_formed(SafeModeTrigger));

/// Antenna deployment always yields a text.
constexpr std::string_view antenna_text(char32_t c) {
    // 'N' reads "Antenna Deployment: Side B-0". As every upper-case letter has a row, the default
    // is left for the other characters.
    const auto entry = AntennaDeployment.lookup(c);
    return entry ? entry->text : AntennaDefault;
}

/// Base-36 digit value of an uptime character ('0'–'9', 'A'–'Z'), or nothing.
constexpr std::optional<int> uptime_digit(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'A' && c <= U'Z') {
        // Letters go on where the digits end, 'A' being 10 and 'Z' 35, so a result lies between 0
        // and 35.
        return static_cast<int>(c - U'A') + 10;
    }
    return std::nullopt;
}

// These checks pin one known reading and the first letter after each shorter table, which moves
// when a row is added. Exact comparison works for 6.95 because both sides come from the same
// literal.
static_assert(BatteryVoltage.lookup(U'K')->value == 6.95);
static_assert(!SystemCurrent.lookup(U'V').has_value());
static_assert(!BatteryTemperature.lookup(U'S').has_value());
static_assert(!SafeModeTrigger.lookup(U'N').has_value());
static_assert(!BatteryVoltage.lookup(U'5').has_value());
static_assert(antenna_text(U'?') == AntennaDefault);
// The highest uptime two characters can give. The buffer bound in frame_text.cpp allows four
// digits for it.
static_assert(*uptime_digit(U'Z') * 36 + *uptime_digit(U'Z') == 1295);

} // namespace orvane::codes
