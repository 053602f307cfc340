// A window's first size on screens smaller and larger than it wants.
#include "tests/case_name.hpp"
#include "ui/window_fit.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

struct FitCase {
    std::string name;
    QSize wanted;
    QSize available;
    QSize expected;
};

class FirstWindowSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FirstWindowSize, StaysWithinTheScreen) {
    const FitCase& c = GetParam();
    EXPECT_EQ(orvane::ui::first_window_size(c.wanted, c.available), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstWindowSize,
    ::testing::Values(
        // 1280x1024 at QT_SCALE_FACTOR=2 offers 640x512 minus the panel; the waterfall wanted
        // 742 (1484 pixels).
        FitCase{"waterfall_at_scale_two", QSize(742, 420), QSize(640, 488), QSize(576, 420)},
        FitCase{"logbook_on_a_small_screen", QSize(1180, 800), QSize(1024, 740), QSize(921, 666)},
        FitCase{"fits_already", QSize(742, 420), QSize(1920, 1050), QSize(742, 420)}),
    orvane::test::CaseName{});

} // namespace
