/*
 * Feeds beacon text to the decoder and checks which lines it takes for frames, what text and
 * numbers each record gets, and what a table keeps from one decode to the next. Most tests go
 * through `decode_one` or `Decode_Beacon` and then read the record's text line by line and its
 * values by quantity. Slots are counted from 1, and only those up to `FrameCount()` belong to the
 * latest decode. Several tests decode into the same table repeatedly, so the order of their calls
 * is part of what they check. One test runs in a child process with limited memory.
 */
#include "tests/case_name.hpp"
#include "tests/decoding/decode_helpers.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace orvane::test {
namespace {

// The beacon's characters from the third on give the lines in order: K the voltage, C the current,
// A the antenna, J the temperature, the second A the trigger and 05 the uptime. The X in seventh
// place has no line of its own and shows only in the first one. Each line ends in CR LF, the last
// one too.
const char* const WorkedExampleText = "CW beacon: T1KCAJXA05\r\n"
                                      "Battery Voltage: 6.9V .. 7.0V\r\n"
                                      "System Current: 200-300 mA\r\n"
                                      "Antenna Deployment: Side A-0\r\n"
                                      "Battery Temperature: 20..25 C\r\n"
                                      "Safe Mode trigger: none\r\n"
                                      "Safe Mode Uptime: 5 min\r\n";

TEST(DecodeBeacon, WorkedExample) {
    // Given in lower case and with spaces, so the expected text also shows that the frame is
    // stored without them and in upper case. The numbers are the midpoints of the printed ranges,
    // such as 6.95 for 6.9 to 7.0.
    const TLM_Record record = decode_one("t1 kcaj xa05");
    EXPECT_EQ(record.Text, WorkedExampleText);
    EXPECT_DOUBLE_EQ(record.value(Quantity::BatteryVoltage), 6.95);
    EXPECT_DOUBLE_EQ(record.value(Quantity::SystemCurrent), 250);
    EXPECT_DOUBLE_EQ(record.value(Quantity::BatteryTemperature), 22.5);
    EXPECT_DOUBLE_EQ(record.value(Quantity::Uptime), 5);
    // These are the indexes of the text lines that carry no number: the beacon itself, the antenna
    // and the trigger. With the loop below, that leaves 1, 2, 4 and 6 for the four quantities.
    for (std::size_t i : {0U, 3U, 5U}) {
        EXPECT_EQ(record.Value[i], 0.0);
    }
    for (std::size_t i = 7; i < ValueCount; ++i) {
        EXPECT_EQ(record.Value[i], 0.0);
    }
}

// V, S and N lie just past the last rows of their tables, which end at U, R and M. The uptime is
// read in base 36: 1A is 1 x 36 + 10 = 46.
TEST(DecodeBeacon, UnknownCodesNameTheCharacter) {
    const TLM_Record record = decode_one("T1AVZSXN1A");
    const std::vector<std::string> expected = {
        "CW beacon: T1AVZSXN1A",
        "Battery Voltage: < 6.0V",
        "System Current: unknown code V",
        "Antenna Deployment: Side B-12 or unknown",
        "Battery Temperature: unknown code S",
        "Safe Mode trigger: unknown code N",
        "Safe Mode Uptime: 46 min",
    };
    EXPECT_EQ(lines_of(record.Text), expected);
    EXPECT_EQ(lines_of(decode_one("T15KCAJA05").Text).at(1), "Battery Voltage: unknown code 5");
}

struct LineCase {
    const char* name;
    std::string text;
    int frames;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRecognition : public ::testing::TestWithParam<LineCase> {};

TEST_P(FrameRecognition, CountsFrames) {
    TLM_Table table;
    Decode_Beacon(GetParam().text, table);
    EXPECT_EQ(table.FrameCount(), GetParam().frames);
}

// A frame is a line of exactly ten characters, not bytes, that starts with T1 once spaces are
// removed. Only the plain space is removed: a tab or a no-break space counts as a character. Only
// CR LF ends a line, so a lone LF or CR joins two beacons into one line of 21 characters. A broken
// UTF-8 sequence counts as one character. Some literals are split because a hex escape would
// otherwise take the following digit 5 as part of itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, FrameRecognition,
    ::testing::Values(LineCase{"Empty", "", 0}, LineCase{"Plain", "T1KCAJXA05", 1},
                      LineCase{"TrailingSpace", "T1KCAJXA05 ", 1},
                      LineCase{"SpacesEverywhere", "T 1 K C A J X A 0 5", 1},
                      LineCase{"LowerCase", "t1kcajxa05", 1}, LineCase{"NineChars", "T1KCAJXA0", 0},
                      LineCase{"ElevenChars", "T1KCAJXA055", 0},
                      LineCase{"WrongStart", "XT1KCAJXA0", 0}, LineCase{"T2", "T2KCAJXA05", 0},
                      LineCase{"TabCounts", "T1KCA\tJXA05", 0},
                      LineCase{"TabMakesTen", "T1KCA\tJXA0", 1},
                      LineCase{"LfDoesNotSplit", "T1KCAJXA05\nT1KCAJXA05", 0},
                      LineCase{"CrDoesNotSplit", "T1KCAJXA05\rT1KCAJXA05", 0},
                      LineCase{"CrLfSplits", "T1KCAJXA05\r\nT1AVZSXN1A\r\n", 2},
                      LineCase{"NonFrameLinesBetween",
                               "hello\r\n\r\nT1KCAJXA05\r\n73 de QZ4KLM\r\nT1B", 1},
                      LineCase{"UnicodeCharacterCountsOnce",
                               "T1KCAJXA\xc3\xa9"
                               "5",
                               1},
                      LineCase{"FourByteCharacterCountsOnce",
                               "T1KCAJXA\xf0\x9f\x93\xa1"
                               "5",
                               1},
                      LineCase{"TenBytesNineCharacters",
                               "T1KCAJX\xc3\xa9"
                               "5",
                               0},
                      LineCase{"InvalidByteCountsOnce",
                               "T1KCAJXA\xff"
                               "5",
                               1},
                      LineCase{"TruncatedSequenceCountsOnce",
                               "T1KCAJXA\xe2\x82"
                               "5",
                               1},
                      LineCase{"NoSpaceRemovalOfNbsp",
                               "T1KCAJXA0\xc2\xa0"
                               "5",
                               0}),
    CaseName());

struct NormalisedCase {
    const char* name;
    std::string text;
    std::string line;
};

void PrintTo(const NormalisedCase& c, std::ostream* os) {
    *os << c.name;
}

class NormalisedLine : public ::testing::TestWithParam<NormalisedCase> {};

// Ten-byte lines take a quicker road than others; both must store the same line.
TEST_P(NormalisedLine, StoresTheLineUpperCased) {
    TLM_Table table;
    Decode_Beacon(GetParam().text, table);
    ASSERT_EQ(table.FrameCount(), 1);
    EXPECT_EQ(table.line(1), GetParam().line);
}

// The characters next to the letter ranges, such as the backtick and `{` around a to z, catch a
// case change that reaches one too far. The NUL case needs an explicit length of 10, as the
// literal would otherwise end at the NUL; it is stored as the three bytes of U+FFFD. The last case
// is 12 bytes long with its spaces, so it does not take the ten-byte road.
INSTANTIATE_TEST_SUITE_P(
    Lines, NormalisedLine,
    ::testing::Values(
        NormalisedCase{"MixedCase", "t1KcAjXa05", "T1KCAJXA05"},
        NormalisedCase{"LettersBesideTheAlphabetStay", "T1`{@[z~aZ", "T1`{@[Z~AZ"},
        NormalisedCase{"DeleteStays", "T1KCAJXA0\x7f", "T1KCAJXA0\x7f"},
        NormalisedCase{"ControlCharacterStays", "T1KCAJXA0\x01", "T1KCAJXA0\x01"},
        NormalisedCase{"NulIsReplaced", std::string("T1KCAJXA0\0", 10),
                       "T1KCAJXA0\xEF\xBF\xBD"},
        NormalisedCase{"SpacedLowerCase", "t1 kcaj xa05", "T1KCAJXA05"}),
    CaseName());

TEST(DecodeBeacon, NonAsciiCharactersStayAsTheyAre) {
    // Ten characters in 17 bytes: only the ASCII t and x are put in upper case, while the accented
    // letters keep their bytes. In the two uptime places they count as 0.
    const TLM_Record record =
        decode_one("t1\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x\xc3\xa9\xc3\xa9\xc3\xa9");
    const std::vector<std::string> lines = lines_of(record.Text);
    EXPECT_EQ(lines.at(0),
              "CW beacon: T1\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9X\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(lines.at(1), "Battery Voltage: unknown code \xc3\xa9");
    EXPECT_EQ(lines.at(3), "Antenna Deployment: unkown side");
    EXPECT_EQ(lines.at(6), "Safe Mode Uptime: 0 min");
}

TEST(DecodeBeacon, ArbitraryBytesDecodeWithoutCrash) {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        // Since 7 is odd, b * 7 runs through all 256 byte values once in each round. CR is
        // followed by 20 here, not by LF, so the run contains no line break of its own.
        for (int b = 0; b < 256; ++b) {
            bytes.push_back(static_cast<char>((b * 7 + round) & 0xFF));
        }
        bytes += "\r\nT1\xf4\x90\xed\xa0\xc0\xe2\x82\xff\xfe\r\n";
    }
    TLM_Table table;
    Decode_Beacon(bytes, table);
    // In the broken tail only E2 82 forms a truncated sequence and counts as one character; each
    // of the other seven bytes counts by itself.
    EXPECT_EQ(table.FrameCount(), 4); // each broken sequence is one character: T1 + 8
    EXPECT_EQ(lines_of(table.slot(1).Text).at(6), "Safe Mode Uptime: 0 min");
}

struct UnshowableCase {
    const char* name;
    std::string line;
};

void PrintTo(const UnshowableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnshowableCharacter : public ::testing::TestWithParam<UnshowableCase> {};

// A byte that is not UTF-8, or a NUL, would end the printed text or garble the terminal.
TEST_P(UnshowableCharacter, ShowsAsReplacementCharacter) {
    const TLM_Record record = decode_one(GetParam().line);
    const std::vector<std::string> lines = lines_of(record.Text);
    // The literal is split after the escape because C is a hex digit and would be read as part of
    // it. Each case gives a single replacement character, even for the two-byte truncated
    // sequence.
    EXPECT_EQ(lines.at(0), "CW beacon: T1\xEF\xBF\xBD"
                           "CAJXA05");
    EXPECT_EQ(lines.at(1), "Battery Voltage: unknown code \xEF\xBF\xBD");
    EXPECT_EQ(record.Text.find('\0'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bytes, UnshowableCharacter,
                         ::testing::Values(UnshowableCase{"LoneByte", "T1\xff"
                                                                      "CAJXA05"},
                                           UnshowableCase{"TruncatedSequence", "T1\xe2\x82"
                                                                               "CAJXA05"},
                                           UnshowableCase{"Nul", std::string("T1\0CAJXA05", 10)}),
                         [](const auto& p) { return std::string(p.param.name); });

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceCanBeLimited = false; // the sanitizer reserves terabytes of shadow
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

/// Limits this process's address space to what it uses now and `extra_bytes` more.
void limit_address_space(rlim_t extra_bytes) {
    // The first field of statm is the size of the process's address space in pages, which is
    // turned into bytes below with 4096 bytes to a page.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlimit limit{pages * 4096 + extra_bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(DecodeBeaconDeathTest, ManyEmptyLinesReserveNoRecords) {
    if (!AddressSpaceCanBeLimited) {
        GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
    }
    // In this style the child runs the test program anew instead of going on from a plain fork, so
    // it starts with its own small address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit would hold for the rest of the process, so it is set in a child. It comes before
    // the text is built, because it is measured from what is in use at that moment. The child
    // exits with 0 only if the one real frame is found; running out of memory ends it in another
    // way.
    EXPECT_EXIT(
        {
            limit_address_space(512ULL << 20U);
            std::string text;
            for (int i = 0; i < 20'000'000; ++i) { // a record for each would take 5 GB
                // The text itself comes to 40 MB, well within the 512 MB allowed. Only storage
                // reserved by the number of lines would go beyond it.
                text += "\r\n";
            }
            text += "T1KCAJXA05";
            TLM_Table table;
            Decode_Beacon(text, table);
            std::exit(table.FrameCount() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DecodeBeacon, UptimeBelongsToItsFrame) {
    TLM_Table table;
    // An unreadable digit counts as 0 and the other keeps its place: ?5 is 0 x 36 + 5 and 1? is 1
    // x 36 + 0. Taking the missing digit from the frame before would show up here as a larger
    // number.
    Decode_Beacon("T1KCAJXAZZ\r\nT1KCAJXA?5\r\nT1KCAJXA1?", table);
    ASSERT_EQ(table.FrameCount(), 3);
    EXPECT_EQ(table.slot(1).value(Quantity::Uptime), 1295);
    EXPECT_EQ(table.slot(2).value(Quantity::Uptime), 5);
    EXPECT_EQ(table.slot(3).value(Quantity::Uptime), 36);
}

TEST(DecodeBeacon, RecordsAreWrittenWholeAfterAnEarlierDecode) {
    TLM_Table table;
    // This first frame has a known code in each place that stores a number, so any value left
    // standing after the second decode would be seen.
    Decode_Beacon("T1ZUZRXM9Z", table);
    Decode_Beacon("T1?V?SXN??", table);
    ASSERT_EQ(table.FrameCount(), 1);
    const TLM_Record& record = table.slot(1);
    // Unknown letters leave no number behind, neither 0 nor the earlier frame's.
    EXPECT_FALSE(is_known(record.value(Quantity::BatteryVoltage)));
    EXPECT_FALSE(is_known(record.value(Quantity::SystemCurrent)));
    EXPECT_FALSE(is_known(record.value(Quantity::BatteryTemperature)));
    // Uptime differs from the other quantities: two unreadable digits give 0, not an unknown
    // value.
    EXPECT_EQ(record.value(Quantity::Uptime), 0.0);
    const std::vector<std::string> lines = lines_of(record.Text);
    EXPECT_EQ(lines.at(1), "Battery Voltage: unknown code ?");
    EXPECT_EQ(lines.at(2), "System Current: unknown code V");
    EXPECT_EQ(lines.at(5), "Safe Mode trigger: unknown code N");
}

TEST(DecodeBeacon, UnknownCodeInOneFrameDoesNotBorrowFromThePrevious) {
    TLM_Table table;
    // The same two beacons as above, but in one decode, so the second is written to a fresh slot
    // right after the first.
    Decode_Beacon("T1ZUZRXM9Z\r\nT1?V?SXN??", table);
    ASSERT_EQ(table.FrameCount(), 2);
    EXPECT_EQ(lines_of(table.slot(2).Text).at(2), "System Current: unknown code V");
    EXPECT_FALSE(is_known(table.slot(2).value(Quantity::SystemCurrent)));
}

TEST(DecodeBeacon, BeaconCharacterReadsEachPositionBackFromTheRecord) {
    TLM_Table table;
    // The accented letter takes two bytes, so the places after it come out right only if
    // characters are counted and not bytes.
    Decode_Beacon("t1 k6\xc3\xa9j xa05\r\nnot a frame", table);
    ASSERT_EQ(table.FrameCount(), 1);
    const TLM_Record& record = table.slot(1);
    EXPECT_EQ(beacon_character(record, beacon_position(Quantity::BatteryVoltage)), "K");
    EXPECT_EQ(beacon_character(record, beacon_position(Quantity::SystemCurrent)), "6");
    EXPECT_EQ(beacon_character(record, 5), "\xc3\xa9");
    EXPECT_EQ(beacon_character(record, beacon_position(Quantity::BatteryTemperature)), "J");
    EXPECT_EQ(beacon_character(record, 10), "5");
    // Uptime is spread over two characters and so has no single one to return. A position past the
    // tenth and a record without a beacon also give an empty string.
    EXPECT_EQ(beacon_character(record, beacon_position(Quantity::Uptime)), "");
    EXPECT_EQ(beacon_character(record, 11), "");
    EXPECT_EQ(beacon_character(TLM_Record{}, 3), "");
}

TEST(DecodeBeacon, SaysOnWhichLineEachFrameStands) {
    TLM_Table table;
    const DecodeOutcome outcome =
        Decode_Beacon("noise\r\nT1KCAJXA05\r\n\r\nT1 AVZS XN1A\nT1KCAJXA05\r\nT1ZCBJXB0Z", table);
    // The LF alone joins two lines into one that is no frame.
    EXPECT_EQ(outcome.frame_lines, (std::vector<int>{1, 4}));
    EXPECT_TRUE(Decode_Beacon("", table).frame_lines.empty());
}

TEST(TLM_Record, UnknownValuesCompareEqual) {
    TLM_Table first;
    TLM_Table second;
    Decode_Beacon("T1?V?SXN??", first);
    Decode_Beacon("T1?V?SXN??", second);
    EXPECT_EQ(first.slot(1), second.slot(1));
    TLM_Record other = second.slot(1);
    // An unknown value must also differ from a stored 0, or a record could change from one to the
    // other unnoticed.
    other.Value[index_of(Quantity::SystemCurrent)] = 0.0;
    EXPECT_NE(first.slot(1), other);
}

TEST(DecodeBeacon, HoldsFarMoreThanAHundredFrames) {
    std::string text;
    const int frames = 5000;
    for (int i = 0; i < frames; ++i) {
        text += "T1KCAJXA";
        text += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36];
        text += "0\r\n";
    }
    TLM_Table table;
    Decode_Beacon(text, table);
    ASSERT_EQ(table.FrameCount(), frames);
    // The ninth character is the high base-36 digit, which makes the uptime (i % 36) x 36. For the
    // last frame i is 4999, so the digit is V, or 31, and the uptime 1116.
    EXPECT_EQ(table.slot(frames).value(Quantity::Uptime), ((frames - 1) % 36) * 36);
}

TEST(DecodeBeacon, ShorterDecodeKeepsHigherSlotsOutsideTheCount) {
    TLM_Table table;
    Decode_Beacon("T1AAAAXA01\r\nT1BBBBXA02\r\nT1CCCCXA03", table);
    Decode_Beacon("T1ZZZZXA09", table);
    EXPECT_EQ(table.FrameCount(), 1);
    EXPECT_EQ(table.slot(1).value(Quantity::Uptime), 9);
    // A shorter decode lowers the count but does not clear the slots above it. Callers must go by
    // `FrameCount()`, since slot 3 still holds the frame of the first decode.
    EXPECT_EQ(table.slot(3).value(Quantity::Uptime), 3);
    Decode_Beacon("", table);
    EXPECT_EQ(table.FrameCount(), 0);
}

TEST(DecodeBeacon, ReportsWhetherFramesChanged) {
    TLM_Table table;
    // Each call is compared with the one before on the same table, so these lines cannot be
    // reordered. An unfinished last line or another spelling of the same beacon is no change; a
    // different, added or dropped frame is.
    EXPECT_FALSE(Decode_Beacon("", table).frames_changed);
    EXPECT_TRUE(Decode_Beacon("T1KCAJXA05", table).frames_changed);
    EXPECT_FALSE(Decode_Beacon("T1KCAJXA05\r\nT1KC", table).frames_changed);
    EXPECT_FALSE(Decode_Beacon("t1 kcaj xa05\r\nT1KCA", table).frames_changed);
    EXPECT_TRUE(Decode_Beacon("T1KCAJXA06\r\nT1KCA", table).frames_changed);
    EXPECT_EQ(table.slot(1).value(Quantity::Uptime), 6);
    EXPECT_TRUE(Decode_Beacon("T1KCAJXA06\r\nT1KCAJXA07", table).frames_changed);
    EXPECT_TRUE(Decode_Beacon("T1KCAJXA06", table).frames_changed);
    // A frame that reappears in a slot left from a longer decode is rewritten, not trusted.
    EXPECT_TRUE(Decode_Beacon("T1KCAJXA06\r\nT1KCAJXA08", table).frames_changed);
    EXPECT_EQ(table.slot(2).value(Quantity::Uptime), 8);
}

} // namespace
} // namespace orvane::test
