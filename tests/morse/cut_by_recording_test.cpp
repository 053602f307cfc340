// A recording that ends before the word gap after a line is complete may have cut the line out
// of a longer group: the next character may be all that is missing. Such a line is still
// reported, every character unsure; a line with its whole word gap in the audio stays sure,
// whatever blocks the listener is fed in. A recording that starts at a line's first mark, as
// one started on hearing the beacon does, keeps the line sure.

#include "morse/heard_beacon.hpp"
#include "morse/keying_speed.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"
#include "tests/morse/support/sound_file_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double Wpm = 20.0;
const std::string Line = "T1KQ7ZX3JM";

enum class Edge { End, Start };

struct CutCase {
    const char* name = "";
    Edge edge = Edge::End;
    double key_up_dots = 0.0;       ///< key-up between the line and the recording's edge
    std::optional<double> snr_db{}; ///< none: clean
    bool sure = false;              ///< whether the line must be heard sure
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

bool every_char_unsure(const orvane::morse::HeardBeacon& beacon) {
    return std::all_of(beacon.chars.begin(), beacon.chars.end(),
                       [](const orvane::morse::CharGuess& guess) {
                           return guess.uncertain && guess.confidence < 0.95;
                       });
}

bool every_char_sure(const orvane::morse::HeardBeacon& beacon) {
    return std::none_of(beacon.chars.begin(), beacon.chars.end(),
                        [](const orvane::morse::CharGuess& guess) { return guess.uncertain; });
}

orvane::cwgen::Recording cut_recording(const CutCase& c) {
    orvane::cwgen::Recipe recipe;
    recipe.wpm = Wpm;
    recipe.snr_db = c.snr_db;
    recipe.seed = 11;
    const double dot = orvane::morse::unit_seconds(Wpm);
    (c.edge == Edge::End ? recipe.tail_s : recipe.lead_s) = c.key_up_dots * dot;
    return orvane::cwgen::render({Line}, recipe);
}

class LineCutByRecording : public testing::TestWithParam<CutCase> {};

TEST_P(LineCutByRecording, IsReportedUnsureUnlessItsWordGapAfterIsHeard) {
    const CutCase& c = GetParam();
    const orvane::cwgen::Recording recording = cut_recording(c);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{250}, std::size_t{4096}, recording.samples.size()}) {
        const std::vector<orvane::morse::HeardBeacon> heard =
            orvane::cwgen::listen(recording, block);
        ASSERT_EQ(heard.size(), 1u) << "blocks of " << block;
        EXPECT_EQ(heard[0].line, Line) << "blocks of " << block;
        if (c.sure) {
            EXPECT_TRUE(every_char_sure(heard[0])) << "blocks of " << block;
        } else {
            EXPECT_TRUE(every_char_unsure(heard[0])) << "blocks of " << block;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, LineCutByRecording,
    testing::Values(
        CutCase{.name = "EndHalfADotAfter", .edge = Edge::End, .key_up_dots = 0.5},
        CutCase{.name = "EndTwoDotsAfter", .edge = Edge::End, .key_up_dots = 2.0},
        CutCase{.name = "EndFourDotsAfter", .edge = Edge::End, .key_up_dots = 4.0},
        CutCase{
            .name = "EndFourDotsAfterAt6dB", .edge = Edge::End, .key_up_dots = 4.0, .snr_db = 6.0},
        CutCase{.name = "EndWordGapAfter", .edge = Edge::End, .key_up_dots = 7.0, .sure = true},
        CutCase{.name = "EndWordGapAfterAt6dB",
                .edge = Edge::End,
                .key_up_dots = 7.0,
                .snr_db = 6.0,
                .sure = true},
        CutCase{
            .name = "StartHalfADotBefore", .edge = Edge::Start, .key_up_dots = 0.5, .sure = true}),
    orvane::test::CaseName{});

// ebook2cw's keying, not ours: the last line of a recording of groups, cut short after it.
TEST(LineCutByRecording, Ebook2cwLineCutAfterItsLastMarkIsUnsure) {
    const orvane::cwgen::Recording keyed = orvane::cwgen::read_sound_file(
        std::string(ORVANE_MORSE_TEST_DATA) + "/nine_after_t1_14wpm_949hz_ebook2cw.ogg");
    float peak = 0.0f;
    for (const float s : keyed.samples) {
        peak = std::max(peak, std::abs(s));
    }
    std::size_t last = 0;
    for (std::size_t i = 0; i < keyed.samples.size(); ++i) {
        if (std::abs(keyed.samples[i]) > 0.1f * peak) {
            last = i;
        }
    }
    const double dot = orvane::morse::unit_seconds(14.0) * keyed.sample_rate_hz;
    for (const double after : {1.0, 3.5}) {
        orvane::cwgen::Recording cut = keyed;
        cut.samples.resize(
            std::min(keyed.samples.size(), last + static_cast<std::size_t>(after * dot)));
        const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(cut);
        const auto line = std::find_if(heard.begin(), heard.end(), [](const auto& beacon) {
            return beacon.line == "T1R7QM2VXE";
        });
        ASSERT_NE(line, heard.end()) << after << " dots after";
        EXPECT_TRUE(every_char_unsure(*line)) << after << " dots after";
    }
}

} // namespace
