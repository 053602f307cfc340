// Every row of every code table, checked through a decoded frame. The expected rows are built
// from the rules the tables follow (equal ranges, midpoint values) plus their irregular rows,
// so a mistyped row in the program's tables shows up here.
#include "tests/case_name.hpp"
#include "tests/decoding/decode_helpers.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// One expected row: the character sent, the whole text line it must give and the number it must
// store.
struct Row {
    char code;
    std::string text;
    std::optional<double> value; ///< absent for text-only tables
};

// Both numbers are passed whatever the pattern. A pattern with a single conversion, as for the
// antenna, leaves the second unused, which printf allows.
std::string format(const char* pattern, double a, double b) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

std::vector<Row> battery_voltage_rows() {
    std::vector<Row> rows{{'A', "Battery Voltage: < 6.0V", 5.5}};
    for (int n = 1; n <= 24; ++n) {
        const double low = 6.0 + 0.1 * (n - 1);
        const char code = static_cast<char>('A' + n);
        // Row F lacks the unit after its upper bound.
        const char* pattern =
            code == 'F' ? "Battery Voltage: %.1fV .. %.1f" : "Battery Voltage: %.1fV .. %.1fV";
        rows.push_back({code, format(pattern, low, low + 0.1), low + 0.05});
    }
    rows.push_back({'Z', "Battery Voltage: >8.4V", 8.45});
    return rows;
}

// Rows A to T are 100 mA wide. T is n = 19, giving 1900-2000 mA and the value 1950. U is the open
// end above that.
std::vector<Row> system_current_rows() {
    std::vector<Row> rows;
    for (int n = 0; n <= 19; ++n) {
        rows.push_back({static_cast<char>('A' + n),
                        format("System Current: %.0f-%.0f mA", 100.0 * n, 100.0 * n + 100),
                        100.0 * n + 50});
    }
    rows.push_back({'U', "System Current: >2000 mA", 2050});
    return rows;
}

// A to M are side A with 0 to 12, and N to Y are side B with 0 to 11. Z is set apart because its
// text also stands for an unknown state. No row stores a number.
std::vector<Row> antenna_rows() {
    std::vector<Row> rows;
    for (int n = 0; n <= 12; ++n) {
        rows.push_back({static_cast<char>('A' + n), format("Antenna Deployment: Side A-%.0f", n, 0),
                        std::nullopt});
    }
    for (int n = 0; n <= 11; ++n) {
        rows.push_back({static_cast<char>('N' + n), format("Antenna Deployment: Side B-%.0f", n, 0),
                        std::nullopt});
    }
    rows.push_back({'Z', "Antenna Deployment: Side B-12 or unknown", std::nullopt});
    return rows;
}

// Rows B to Q are 5 degrees wide, starting at -20. J is n = 9, which gives 20..25 C and the value
// 22.5. A and R are the open ends.
std::vector<Row> battery_temperature_rows() {
    std::vector<Row> rows{{'A', "Battery Temperature: <-20 C", -25}};
    for (int n = 1; n <= 16; ++n) {
        const double low = -20.0 + 5.0 * (n - 1);
        rows.push_back({static_cast<char>('A' + n),
                        format("Battery Temperature: %.0f..%.0f C", low, low + 5), low + 2.5});
    }
    rows.push_back({'R', "Battery Temperature: >60 C", 65});
    return rows;
}

// The order of the texts is the table: the first belongs to A, the thirteenth to M. Inserting one
// in the middle would shift the codes of those after it.
std::vector<Row> safe_mode_rows() {
    const char* texts[] = {
        "none",           "deployment",      "battery",         "unexpected reset",
        "unknown mode",   "PDM current",     "PDM min. temp",   "PDM max. temp",
        "AISRX current",  "AISRX min. temp", "AISRX max. temp", "AISRX min. volt",
        "AISRX max. volt"};
    std::vector<Row> rows;
    char code = 'A';
    for (const char* text : texts) {
        rows.push_back({code++, std::string("Safe Mode trigger: ") + text, std::nullopt});
    }
    return rows;
}

// Ties a table to its place in the beacon and in the frame text. If `stored` is set, each row must
// have a value, because the row test reads it without asking.
struct TableCase {
    const char* name;
    int position; ///< beacon position, counted from 1
    int line;     ///< line of the frame text that shows it
    std::optional<Quantity> stored;
    std::vector<Row> rows;
    std::string label; ///< label of the unknown-code line; empty where every character has a text
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<TableCase> table_cases() {
    return {
        {"BatteryVoltage", 3, 1, Quantity::BatteryVoltage, battery_voltage_rows(),
         "Battery Voltage"},
        {"SystemCurrent", 4, 2, Quantity::SystemCurrent, system_current_rows(), "System Current"},
        {"AntennaDeployment", 5, 3, std::nullopt, antenna_rows(), ""},
        {"BatteryTemperature", 6, 4, Quantity::BatteryTemperature, battery_temperature_rows(),
         "Battery Temperature"},
        {"SafeModeTrigger", 8, 5, std::nullopt, safe_mode_rows(), "Safe Mode trigger"},
    };
}

// Changes one character of a valid beacon and keeps its length at ten, so the result is still a
// frame. Positions count from 1, string indexes from 0, hence the subtraction.
std::string beacon_with(int position, char c) {
    std::string beacon = "T1KCAJXA05";
    beacon[static_cast<std::size_t>(position - 1)] = c;
    return beacon;
}

class CodeTableRows : public ::testing::TestWithParam<TableCase> {};

TEST_P(CodeTableRows, EveryRowGivesItsTextAndValue) {
    const TableCase& table = GetParam();
    for (const Row& row : table.rows) {
        SCOPED_TRACE(std::string("character ") + row.code);
        const TLM_Record record = decode_one(beacon_with(table.position, row.code));
        EXPECT_EQ(lines_of(record.Text).at(static_cast<std::size_t>(table.line)), row.text);
        if (table.stored) {
            EXPECT_DOUBLE_EQ(record.value(*table.stored), *row.value);
        }
    }
}

TEST_P(CodeTableRows, CharactersWithoutRowReadUnknownAndStoreNoNumber) {
    const TableCase& table = GetParam();
    // Lower-case letters are left out because the decoder puts them in upper case, where they may
    // well have a row.
    std::string others = "0123456789?#-";
    for (char c = 'A'; c <= 'Z'; ++c) {
        others += c;
    }
    for (const char c : others) {
        bool has_row = false;
        for (const Row& row : table.rows) {
            has_row = has_row || row.code == c;
        }
        if (has_row) {
            continue;
        }
        SCOPED_TRACE(std::string("character ") + c);
        const TLM_Record record = decode_one(beacon_with(table.position, c));
        // Only the antenna has an empty label. Its rows use up all 26 letters, so what remains for
        // it here are the digits and the three signs, which share one text that does not name the
        // character.
        const std::string expected = table.label.empty() ? "Antenna Deployment: unkown side"
                                                         : table.label + ": unknown code " + c;
        EXPECT_EQ(lines_of(record.Text).at(static_cast<std::size_t>(table.line)), expected);
        if (table.stored) {
            EXPECT_FALSE(is_known(record.value(*table.stored)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTables, CodeTableRows, ::testing::ValuesIn(table_cases()), CaseName());

TEST(CodeTableRows, TablesHaveTheirRowCounts) {
    // The indexes below follow the order in `table_cases()`. The counts guard the builders' loop
    // bounds: 1 + 24 + 1 rows make the 26 of the voltage table, for example.
    const auto cases = table_cases();
    EXPECT_EQ(cases[0].rows.size(), 26U);
    EXPECT_EQ(cases[1].rows.size(), 21U);
    EXPECT_EQ(cases[2].rows.size(), 26U);
    EXPECT_EQ(cases[3].rows.size(), 18U);
    EXPECT_EQ(cases[4].rows.size(), 13U);
}

struct UptimeCase {
    const char* digits;
    int minutes;
};

void PrintTo(const UptimeCase& c, std::ostream* os) {
    *os << c.digits;
}

class UptimeDigits : public ::testing::TestWithParam<UptimeCase> {};

TEST_P(UptimeDigits, Base36PairGivesMinutes) {
    const UptimeCase& c = GetParam();
    const TLM_Record record = decode_one(std::string("T1KCAJXA") + c.digits);
    EXPECT_EQ(record.value(Quantity::Uptime), c.minutes);
    EXPECT_EQ(lines_of(record.Text).at(6),
              "Safe Mode Uptime: " + std::to_string(c.minutes) + " min");
}

// The pairs cover both ends of the range, a change of either digit, a lower-case digit and
// unreadable ones. Z0 is 35 x 36 = 1260 and 9z is 9 x 36 + 35 = 359.
INSTANTIATE_TEST_SUITE_P(Pairs, UptimeDigits,
                         ::testing::Values(UptimeCase{"00", 0}, UptimeCase{"05", 5},
                                           UptimeCase{"0Z", 35}, UptimeCase{"1A", 46},
                                           UptimeCase{"Z0", 1260}, UptimeCase{"ZZ", 1295},
                                           UptimeCase{"9z", 359}, UptimeCase{"?5", 5},
                                           UptimeCase{"1?", 36}, UptimeCase{"??", 0}),
                         [](const auto& test) {
                             // Test names may not contain a question mark, so it is spelled out:
                             // ?5 becomes Unreadable5Is5, which stays distinct from 05Is5.
                             std::string name;
                             for (const char c : std::string(test.param.digits)) {
                                 name += c == '?' ? std::string("Unreadable") : std::string(1, c);
                             }
                             return name + "Is" + std::to_string(test.param.minutes);
                         });

} // namespace
} // namespace orvane::test
