#include "output/number_text.hpp"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

namespace orvane::output {
namespace {

struct NumberCase {
    double value;
    const char* point_text;
    const char* comma_text;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.point_text;
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, LocaleDecimalSeparatorWithoutGroupsOrTrailingZeros) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(number_text(c.value, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(),
              c.point_text);
    EXPECT_EQ(number_text(c.value, QLocale(QLocale::German, QLocale::Germany)).toStdString(),
              c.comma_text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    testing::Values(NumberCase{6.95, "6.95", "6,95"}, NumberCase{250, "250", "250"},
                    NumberCase{-17.5, "-17.5", "-17,5"}, NumberCase{1295, "1295", "1295"},
                    NumberCase{1234567.25, "1234567.25", "1234567,25"}, NumberCase{0, "0", "0"},
                    NumberCase{-0.0, "0", "0"}, NumberCase{0.1 + 0.2, "0.3", "0,3"},
                    NumberCase{2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
                    NumberCase{123456789012345, "123456789012345", "123456789012345"},
                    NumberCase{0.0001, "0.0001", "0,0001"}, NumberCase{1e20, "1e+20", "1e+20"}));

TEST(NumberText, OtherSeparatorsComeFromTheLocale) {
    EXPECT_EQ(number_text(6.95, QLocale(QLocale::French, QLocale::France)), "6,95");
    EXPECT_EQ(number_text(12345.5, QLocale(QLocale::French, QLocale::France)), "12345,5");
    EXPECT_EQ(number_text(12345.5, QLocale(QLocale::German, QLocale::Switzerland)), "12345.5");
    EXPECT_EQ(number_text(12345.5, QLocale::c()), "12345.5");
}

} // namespace
} // namespace orvane::output
