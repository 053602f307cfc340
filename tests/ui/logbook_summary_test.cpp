// The logbook window's count of receptions and passes, singular and plural.
#include "tests/case_name.hpp"
#include "ui/logbook_summary.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs reception_count_text over a table of counts, always in the C locale, and compares the whole
// sentence.
struct CountCase {
    std::string name;
    qint64 receptions;
    // With 0 selected the text names only the total, as in "6 receptions in 3 passes"; otherwise
    // it says "1 of 3 passes". The noun follows the total, hence "1 of 1 pass".
    qsizetype selected_passes;
    qsizetype passes;
    QString expected;
};

class ReceptionCountText : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReceptionCountText, SaysEachNounInTheRightNumber) {
    const CountCase& c = GetParam();
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(
        orvane::ui::reception_count_text(c.receptions, c.selected_passes, c.passes, QLocale::c())
            .toStdString(),
        c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceptionCountText,
    ::testing::Values(
        CountCase{"four_in_one_pass", 4, 0, 1, QStringLiteral("4 receptions in 1 pass")},
        CountCase{"one_in_one_pass", 1, 0, 1, QStringLiteral("1 reception in 1 pass")},
        CountCase{"empty_logbook", 0, 0, 0, QStringLiteral("0 receptions in 0 passes")},
        CountCase{"six_in_three_passes", 6, 0, 3, QStringLiteral("6 receptions in 3 passes")},
        CountCase{"one_picked_of_three", 2, 1, 3, QStringLiteral("2 receptions in 1 of 3 passes")},
        CountCase{"only_pass_picked", 1, 1, 1, QStringLiteral("1 reception in 1 of 1 pass")}),
    orvane::test::CaseName{});

} // namespace
