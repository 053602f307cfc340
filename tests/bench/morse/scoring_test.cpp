// Every figure of the Morse benchmark rests on pairing heard lines with sent ones, on reading
// lines out of other decoders' free text, and on what the ideal receiver is said to lose.

#include "bench/morse/ideal_receiver.hpp"
#include "bench/morse/line_score.hpp"
#include "tests/case_name.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One scoring example: the sent lines, the heard lines and the counts expected from pairing them.
// `sent_of_heard` has one entry for each heard line, in the order heard: the index of the sent
// line it was paired with, or -1 if it was paired with none.
struct ScoreCase {
    const char* name;
    std::vector<std::string> sent;
    std::vector<std::string> heard;
    int exact, missed, false_lines, char_errors;
    std::vector<int> sent_of_heard;
};

void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name;
}

class ScoreLines : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreLines, PairsHeardWithSentInOrder) {
    const ScoreCase& c = GetParam();
    const orvane::morsebench::LineScore score = orvane::morsebench::score_lines(c.sent, c.heard);
    EXPECT_EQ(score.sent, static_cast<int>(c.sent.size()));
    EXPECT_EQ(score.exact, c.exact);
    EXPECT_EQ(score.missed, c.missed);
    EXPECT_EQ(score.false_lines, c.false_lines);
    EXPECT_EQ(score.char_errors, c.char_errors);
    EXPECT_EQ(score.sent_of_heard, c.sent_of_heard);
}

// A sent line left without a partner costs its full ten characters, so the two lines missed in a
// row give 20 errors. A pair that differs in one place is neither exact, missed nor false and
// costs only 1. With six of ten characters wrong the two lines are not paired at all: that gives
// one missed line, one false line and 10 errors, as a false line adds no character errors of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreLines,
    testing::Values(ScoreCase{"AllExact",
                              {"T1AAAAAAAA", "T1BBBBBBBB"},
                              {"T1AAAAAAAA", "T1BBBBBBBB"},
                              2,
                              0,
                              0,
                              0,
                              {0, 1}},
                    ScoreCase{"MissedRunKeepsLaterLinesInStep",
                              {"T1AAAAAAAA", "T1BBBBBBBB", "T1CCCCCCCC", "T1DDDDDDDD"},
                              {"T1AAAAAAAA", "T1DDDDDDDD"},
                              2,
                              2,
                              0,
                              20,
                              {0, 3}},
                    ScoreCase{"OneWrongCharacter", {"T1AAAAAAAA"}, {"T1AAAAXAAA"}, 0, 0, 0, 1, {0}},
                    ScoreCase{"GarbledLineIsFalseAndTheSentOneMissed",
                              {"T1AAAAAAAA"},
                              {"T1XXXXXXAA"},
                              0,
                              1,
                              1,
                              10,
                              {-1}},
                    ScoreCase{"LineWhereNoneWasSent",
                              {"T1AAAAAAAA"},
                              {"T1AAAAAAAA", "T1QQQQQQQQ"},
                              1,
                              0,
                              1,
                              0,
                              {0, -1}}),
    orvane::test::CaseName());

// `heard_starts` runs parallel to `heard` and gives the second at which each heard line began. The
// two counts are those expected after the unpaired lines have been divided into false and misread
// ones.
struct MisreadCase {
    const char* name;
    std::vector<std::string> heard;
    std::vector<double> heard_starts;
    int false_lines, misread_lines;
};

void PrintTo(const MisreadCase& c, std::ostream* os) {
    *os << c.name;
}

class SeparateMisreadings : public testing::TestWithParam<MisreadCase> {};

// Two sent lines of 6 s each, 8 s apart; the second is never heard right.
TEST_P(SeparateMisreadings, TellsAMisreadBeaconFromALineWhereNoneWas) {
    const MisreadCase& c = GetParam();
    const std::vector<std::string> sent{"T1AAAAAAAA", "T1BBBBBBBB"};
    const std::vector<orvane::morsebench::LineSpan> spans{{1.0, 7.0}, {9.0, 15.0}};
    orvane::morsebench::LineScore score = orvane::morsebench::score_lines(sent, c.heard);
    // Taken before the next call, which changes the score in place. Separating only moves lines
    // from one count to the other, so the two must still add up to this number.
    const int unpaired = score.false_lines;
    orvane::morsebench::separate_misreadings(score, spans, c.heard_starts);
    EXPECT_EQ(score.false_lines, c.false_lines);
    EXPECT_EQ(score.misread_lines, c.misread_lines);
    EXPECT_EQ(score.false_lines + score.misread_lines, unpaired);
    EXPECT_EQ(score.missed, 1) << "a misreading still misses its beacon";
}

// A misreading needs a missed line near its start that no other reading has claimed. The start at
// 6.5 s lies inside the first line's span, but that line was heard, so the reading goes to the
// second line, 2.5 s before it begins. The start at 1.2 s finds only the heard line and stays
// false. Of two readings at 9.0 s and 9.5 s one takes the missed line and the other stays false,
// as does the one at 30.0 s, long after the last span.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparateMisreadings,
    testing::Values(
        MisreadCase{"GarbledAtTheMissedLine", {"T1AAAAAAAA", "T1XXXXXXBB"}, {1.0, 9.4}, 0, 1},
        MisreadCase{"StartingEarlyOnAStrayElement", {"T1AAAAAAAA", "T1XXXXXXBB"}, {1.0, 6.5}, 0, 1},
        MisreadCase{"SecondReadingOfAHeardLine", {"T1AAAAAAAA", "T1XXXXXXAA"}, {1.0, 1.2}, 1, 0},
        MisreadCase{"TwoReadingsOfTheMissedLine",
                    {"T1AAAAAAAA", "T1XXXXXXBB", "T1YYYYYYBB"},
                    {1.0, 9.0, 9.5},
                    1,
                    1},
        MisreadCase{"WhereNoLineWasSent", {"T1AAAAAAAA", "T1QQQQQQQQ"}, {1.0, 30.0}, 1, 0}),
    orvane::test::CaseName());

struct WordsCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const WordsCase& c, std::ostream* os) {
    *os << c.name;
}

class BeaconWords : public testing::TestWithParam<WordsCase> {};

TEST_P(BeaconWords, FindsTheLinesInFreeText) {
    EXPECT_EQ(orvane::morsebench::beacon_words(GetParam().text), GetParam().lines);
}

// A line is `T1` and the eight characters after it, and the search goes on behind them. In the
// last text the first line therefore takes the inner `T1` as payload and ends after ten
// characters; the two left-over letters are skipped before the next `T1`.
INSTANTIATE_TEST_SUITE_P(
    Texts, BeaconWords,
    testing::Values(
        WordsCase{"OnePerLine", "T1AAAAAAAA\nT1BBBBBBBB\n", {"T1AAAAAAAA", "T1BBBBBBBB"}},
        WordsCase{"RunTogether", "T1AAAAAAAAT1BBBBBBBB", {"T1AAAAAAAA", "T1BBBBBBBB"}},
        WordsCase{"AfterAStrayLetter", "<ERR> ET1AAAAAAAA E", {"T1AAAAAAAA"}},
        WordsCase{"TooShort", "T1AAAA CQ DE T1", {}},
        WordsCase{"PrefixInsideThePayloadIsNoNewLine",
                  "T1AAT1AAAAAAT1BBBBBBBB",
                  {"T1AAT1AAAA", "T1BBBBBBBB"}}),
    orvane::test::CaseName());

/// The SNR in 2500 Hz at which an unfaded 20 WPM dot has exactly the ideal receiver's energy.
double dot_limit_snr_db() {
    // A 20 WPM dot lasts 0.06 s. Its energy over the noise density is the SNR plus 10 log10(2500 x
    // 0.06), about 21.8 dB, so the limit is the readable level less that amount.
    return orvane::morsebench::ReadableMarkDb - 10.0 * std::log10(2500.0 * 0.06);
}

TEST(IdealReceiver, LosesDotsBeforeDashesAndNeverThePrefix) {
    orvane::cwgen::Recipe recipe;
    // T, M, O and 0 are dashes only; E, I, S, H and 5 dots only.
    const std::vector<std::string> lines{"T1TMO0EISH"};

    recipe.snr_db = dot_limit_snr_db() + 1.0;
    const auto kept = orvane::morsebench::lost_characters(recipe, render(lines, recipe));
    for (std::size_t c = 0; c < 10; ++c) {
        EXPECT_FALSE(kept[0][c]) << c;
    }

    // 1 dB under the dot's limit, 3.8 dB over the dash's.
    recipe.snr_db = dot_limit_snr_db() - 1.0;
    const auto lost = orvane::morsebench::lost_characters(recipe, render(lines, recipe));
    // Only the last four characters, E, I, S and H, are lost. The 1 at index 1 also contains a
    // dot, yet it is expected to be kept because it belongs to the prefix.
    const std::vector<bool> expected{false, false, false, false, false,
                                     false, true,  true,  true,  true};
    for (std::size_t c = 0; c < 10; ++c) {
        EXPECT_EQ(lost[0][c], expected[c]) << c;
    }
}

TEST(IdealReceiver, LosesWhatADeepNullCoversAndNothingWithoutNoise) {
    orvane::cwgen::Recipe recipe;
    recipe.fading = {orvane::cwgen::FadingShape::Spin, 1.0, 40.0, 0.0};
    const std::vector<std::string> lines = orvane::cwgen::random_lines(8, 3);

    // `snr_db` has not been set at this point, which is the case without noise: fading alone must
    // not lose a character, however deep the null.
    const auto silent = orvane::morsebench::lost_characters(recipe, render(lines, recipe));
    for (const auto& line : silent) {
        for (const bool lost : line) {
            EXPECT_FALSE(lost);
        }
    }

    // At 0 dB a 20 WPM dot keeps 21.8 dB over the noise density unfaded: a null that leaves it
    // a power gain under 0.02 (-17 dB) takes it. Eight beacons have several.
    recipe.snr_db = 0.0;
    // The recording, the losses and the gains below must all come from the same recipe, or the
    // nulls would not fall on the same marks.
    const orvane::cwgen::Recording recording = render(lines, recipe);
    const auto lost = orvane::morsebench::lost_characters(recipe, recording);
    int count = 0;
    for (const orvane::cwgen::Mark& mark : recording.marks) {
        // This checks one direction only: a mark in a deep null must cost its character.
        // Characters lost at milder fades are not looked at.
        const bool in_null = orvane::cwgen::mark_power_gain(recipe, mark) < 0.02;
        // The first two characters are the `T1` prefix, which is not counted as lost even in a
        // null.
        if (in_null && mark.character >= 2) {
            EXPECT_TRUE(lost[static_cast<std::size_t>(mark.line)]
                            [static_cast<std::size_t>(mark.character)]);
            ++count;
        }
    }
    // Without this the test would pass with nothing checked if no payload mark fell into a null.
    EXPECT_GT(count, 0);
}

} // namespace
