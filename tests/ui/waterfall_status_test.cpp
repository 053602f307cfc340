// The Waterfall window's tone line, while decoding and after the stream ended.
#include "tests/case_name.hpp"
#include "ui/waterfall_status.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Checks the exact sentence tone_choice_text gives for a decoding flag, a chosen tone and a
// followed tone. Each row pairs one set of inputs with its whole expected text, and the test body
// runs once per row.
struct StatusCase {
    std::string name;
    bool decoding;
    // Empty when no tone is chosen; the text shows whole hertz, so 812.4 reads as 812 Hz.
    std::optional<double> locked_hz;
    // May still hold a value when decoding is false; the 750 and 800 Hz in those rows must not
    // reach the text.
    std::optional<double> followed_hz;
    std::string expected;
};

class ToneChoiceText : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ToneChoiceText, SaysWhatIsDecodedNow) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(orvane::ui::tone_choice_text(c.decoding, c.locked_hz, c.followed_hz).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneChoiceText,
    ::testing::Values(
        StatusCase{"strongest_followed", true, std::nullopt, 750.0,
                   "Decoding the strongest tone, now 750 Hz; click a trace to choose one"},
        StatusCase{"chosen_none_heard", true, 812.4, std::nullopt,
                   "Decoding the tone chosen near 812 Hz, none heard now; click a trace to choose "
                   "one"},
        StatusCase{"recording_ended_last_tone_kept", false, std::nullopt, 750.0,
                   "Nothing is being decoded"},
        StatusCase{"listening_stopped_with_a_choice", false, 812.4, 800.0,
                   "Nothing is being decoded; the tone near 812 Hz is chosen"}),
    orvane::test::CaseName{});

} // namespace
