/*
 * Checks how a double becomes text: with the decimal mark of a locale or one given directly, no
 * grouping of thousands, no trailing zeros and at most fifteen significant digits. A table of
 * values is run through both forms, and a separate test covers further locales.
 */
#include "output/number_text.hpp"
#include "tests/case_name.hpp"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

namespace orvane::output {
namespace {

struct NumberCase {
    const char* name;
    double value;
    const char* point_text;
    const char* comma_text;
};

// Failure messages show the value as its decimal point text.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.point_text;
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

// Both forms must agree: a locale and its bare decimal mark give the same text for the same value.
TEST_P(NumberTextTest, LocaleDecimalSeparatorWithoutGroupsOrTrailingZeros) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(number_text(c.value, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(),
              c.point_text);
    EXPECT_EQ(number_text(c.value, QLocale(QLocale::German, QLocale::Germany)).toStdString(),
              c.comma_text);
    // A mark given apart from any locale, as a CSV export's format carries it.
    EXPECT_EQ(number_text(c.value, QStringLiteral(",")).toStdString(), c.comma_text);
    EXPECT_EQ(number_text(c.value, QStringLiteral(".")).toStdString(), c.point_text);
}

// The sum 0.1 + 0.2 is stored as about 0.30000000000000004, and rounding to fifteen digits hides
// the excess. A whole number of fifteen digits still comes out in full, while 1e20 would need 21
// and takes an exponent. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    testing::Values(
        NumberCase{"TwoDecimals", 6.95, "6.95", "6,95"}, NumberCase{"Whole", 250, "250", "250"},
        NumberCase{"Negative", -17.5, "-17.5", "-17,5"},
        NumberCase{"ThousandsWithoutGroup", 1295, "1295", "1295"},
        NumberCase{"MillionsWithoutGroups", 1234567.25, "1234567.25", "1234567,25"},
        NumberCase{"Zero", 0, "0", "0"}, NumberCase{"NegativeZero", -0.0, "0", "0"},
        NumberCase{"BinaryRoundingHidden", 0.1 + 0.2, "0.3", "0,3"},
        NumberCase{"FifteenSignificantDigits", 2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
        NumberCase{"FifteenDigitWhole", 123456789012345, "123456789012345", "123456789012345"},
        NumberCase{"SmallFraction", 0.0001, "0.0001", "0,0001"},
        NumberCase{"HugeWithExponent", 1e20, "1e+20", "1e+20"}),
    test::CaseName());

// Swiss German uses a point where German in Germany uses a comma, so the territory counts as well
// as the language.
TEST(NumberText, OtherSeparatorsComeFromTheLocale) {
    EXPECT_EQ(number_text(6.95, QLocale(QLocale::French, QLocale::France)), "6,95");
    EXPECT_EQ(number_text(12345.5, QLocale(QLocale::French, QLocale::France)), "12345,5");
    EXPECT_EQ(number_text(12345.5, QLocale(QLocale::German, QLocale::Switzerland)), "12345.5");
    EXPECT_EQ(number_text(12345.5, QLocale::c()), "12345.5");
}

} // namespace
} // namespace orvane::output
