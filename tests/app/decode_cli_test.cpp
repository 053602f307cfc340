/*
 * Runs the command line decoder inside the test process, mostly with text as its standard input,
 * and compares status, printed frames, messages and CSV bytes. Expected results are literals or
 * come from handing the whole text to the decoder and the exporter directly, which checks reading
 * in blocks against one undivided decode. The tests for failing exports first write a good CSV
 * file, then require it to be unchanged and alone in its folder. Size limits affect the test
 * process itself, so they are set in a block around the run alone.
 */
#include "app/decode_cli.hpp"
#include "decoding/beacon_decoder.hpp"
#include "output/csv_writer.hpp"
#include "tests/app/cli_run.hpp"
#include "tests/app/line_ends.hpp"
#include "tests/output/file_size_limit.hpp"
#include "tests/temp_folder.hpp"

#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane::cli {
namespace {

// The first frame has known codes throughout; the second mixes in unknown ones, which are named in
// the output. The last two characters give the uptime: 05 is 5 minutes and 1A is 46, as in base
// 36, where 1 * 36 + 10 = 46. A blank line closes each frame, and the line ends are LF even for CR
// LF input.
const std::string TwoFrames = "CW beacon: T1KCAJXA05\n"
                              "Battery Voltage: 6.9V .. 7.0V\n"
                              "System Current: 200-300 mA\n"
                              "Antenna Deployment: Side A-0\n"
                              "Battery Temperature: 20..25 C\n"
                              "Safe Mode trigger: none\n"
                              "Safe Mode Uptime: 5 min\n"
                              "\n"
                              "CW beacon: T1AVZSXN1A\n"
                              "Battery Voltage: < 6.0V\n"
                              "System Current: unknown code V\n"
                              "Antenna Deployment: Side B-12 or unknown\n"
                              "Battery Temperature: unknown code S\n"
                              "Safe Mode trigger: unknown code N\n"
                              "Safe Mode Uptime: 46 min\n"
                              "\n";

// The inputs differ in line ends, a missing last line break, noise and an empty line, yet must
// print the same. The "-" at the end stands for standard input, just as giving no argument does.
TEST(DecodeCli, StandardInputWithLfOrCrLfLines) {
    for (const char* input : {"t1 kcaj xa05\nT1AVZSXN1A\n", "t1 kcaj xa05\r\nT1AVZSXN1A",
                              "noise\nt1 kcaj xa05\n\nT1AVZSXN1A\n"}) {
        const CliRun r = run_cli({}, input);
        EXPECT_EQ(r.status, ExitStatus::Ok);
        EXPECT_EQ(r.out, TwoFrames);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(run_cli({"-"}, "t1 kcaj xa05\nT1AVZSXN1A\n").out, TwoFrames);
}

TEST(DecodeCli, ReadsAFile) {
    const test::TempFolder folder;
    const auto path = folder.path() / "beacons.txt";
    std::ofstream(path, std::ios::binary) << "t1 kcaj xa05\r\nT1AVZSXN1A\r\n";
    const CliRun r = run_cli({path.string()});
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out, TwoFrames);
}

// A log without frames is a valid input, not an error.
TEST(DecodeCli, InputWithoutFramesPrintsNothing) {
    const CliRun r = run_cli({}, "no beacon here\n");
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out, "");
}

TEST(DecodeCli, UnreadableFileNamesFileAndReason) {
    const CliRun r = run_cli({"/nonexistent/beacons.txt"});
    EXPECT_EQ(r.status, ExitStatus::InputError);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvane-decode: /nonexistent/beacons.txt: No such file or directory\n");
}

// An unknown long option, an unknown short one, two inputs, an option without its value and an
// option given twice. The usage text goes to the error stream, so that a script reading standard
// output gets nothing it could take for frames.
TEST(DecodeCli, UsageErrors) {
    for (const std::vector<std::string_view>& args : {std::vector<std::string_view>{"--bogus"},
                                                      {"-x"},
                                                      {"a.txt", "b.txt"},
                                                      {"--csv"},
                                                      {"--csv", "a.csv", "--csv", "b.csv"}}) {
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.status, ExitStatus::UsageError);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: orvane-decode"), std::string::npos) << r.err;
    }
}

TEST(DecodeCli, HelpGoesToStandardOutput) {
    const CliRun r = run_cli({"--help"});
    EXPECT_EQ(r.status, ExitStatus::Ok);
    // Searching backwards from position 0 can match only at the start, so 0 means "begins with"
    // and any other place gives npos.
    EXPECT_EQ(r.out.rfind("usage: orvane-decode", 0), 0U);
}

TEST(DecodeCli, VersionGoesToStandardOutput) {
    const CliRun r = run_cli({"--version"});
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out.rfind("orvane-decode 1.", 0), 0U) << r.out;
    EXPECT_EQ(r.err, "");
}

/// A CSV file in a folder of its own, and the bytes the export must give.
class CsvOptionTest : public testing::Test {
protected:
    // The name holds only the process id, so tests in one process share it in turn, and clearing
    // it gives each an empty folder. The CSV file is named but not made; a test that needs an
    // earlier one has to export it first.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("orvane_cli_csv_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        csv_ = (folder_ / "telemetry.csv").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Goes round the command line, with the line ends turned into CR LF first, so the result does
    // not depend on how the program splits its input.
    static std::string expected_csv(const std::string& beacon_text) {
        TLM_Table table;
        Decode_Beacon(to_crlf_lines(beacon_text), table);
        return output::csv_bytes(table, QLocale::system()).toStdString();
    }
    // A missing file reads as "", the same as an empty one.
    static std::string file_text(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path folder_;
    std::string csv_;
};

TEST_F(CsvOptionTest, WritesTheCsvAndStillPrintsTheFrames) {
    const std::string input = "t1 kcaj xa05\nT1AVZSXN1A\n";
    const CliRun r = run_cli({"--csv", csv_}, input);
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out, TwoFrames);
    EXPECT_EQ(r.err, "");
    const std::string csv = file_text(csv_);
    EXPECT_EQ(csv, expected_csv(input));
    // The expected bytes come from the same exporter as the file, so a fault there would change
    // both alike. These two literal checks tie down the header's start and the beginning of a row
    // independently of it.
    EXPECT_EQ(csv.rfind("empty;Battery Voltage;", 0), 0U);
    EXPECT_NE(csv.find("\r\n0;6"), std::string::npos);
}

TEST_F(CsvOptionTest, UnwritablePathNamesPathAndReason) {
    // A plain file used as a folder in the path makes opening fail with ENOTDIR, for root as well,
    // which a folder without write permission would not do.
    std::ofstream(folder_ / "plain") << "not a folder";
    const std::string target = (folder_ / "plain" / "telemetry.csv").string();
    const CliRun r = run_cli({"--csv", target}, "T1KCAJXA05\n");
    EXPECT_EQ(r.status, ExitStatus::OutputError);
    EXPECT_EQ(static_cast<int>(r.status), 1);
    EXPECT_EQ(r.err, "orvane-decode: " + target + ": " + std::strerror(ENOTDIR) + "\n");
}

TEST_F(CsvOptionTest, FailedWriteKeepsTheEarlierFile) {
    // The earlier file holds another frame than the failing export, so even a partly replaced file
    // would differ from it.
    ASSERT_EQ(run_cli({"--csv", csv_}, "T1KCAJXA05\n").status, ExitStatus::Ok);
    const std::string earlier = file_text(csv_);
    std::string many;
    for (int i = 0; i < 100; ++i) {
        many += "T1AVZSXN1A\n";
    }
    CliRun r;
    {
        // The limit covers the run only; the result is declared outside the block so that it can
        // be checked once the limit is gone.
        const test::FileSizeLimit full_disk(1024);
        ASSERT_TRUE(full_disk.active());
        r = run_cli({"--csv", csv_}, many);
    }
    EXPECT_EQ(r.status, ExitStatus::OutputError);
    EXPECT_EQ(r.err, "orvane-decode: " + csv_ + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(file_text(csv_), earlier);
    // The one entry is the CSV file itself; a temporary file left over would be the second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

/// A log of `frames` beacon lines, every tenth with a code that has no table row.
std::string frames_log(int frames) {
    std::string log;
    for (int i = 0; i < frames; ++i) {
        log += i % 10 == 0 ? "T1K6A#XA05\n" : "T1AVZSXN1A\n";
    }
    return log;
}

TEST_F(CsvOptionTest, WrittenAsTheFramesComeGivesTheBytesOfTheWholeFile) {
    // The length of 46 is the exact byte count of that literal. The literal is split after \xfe
    // because a hex escape takes in every hex digit that follows, and "ABCDEF" would become part
    // of it.
    const std::vector<std::string> logs = {
        "", "noise only\n", "t1 kcaj xa05\r\nT1AVZSXN1A\nT1K6A#XA05\nT1 5C AJ XA 05\n",
        // Broken bytes, a quote and a backslash, a tab, a CR inside a line.
        std::string("T1\xff\xfe"
                    "ABCDEFG\nT1\"\\\xc3\xa9JXA05\nT1\tCAJXA05\nT1\rCAJXA05\n",
                    46),
        "T1KCAJXA05",
        frames_log(5000), // several blocks
    };
    for (const std::string& log : logs) {
        const CliRun r = run_cli({"--csv", csv_}, log);
        EXPECT_EQ(r.status, ExitStatus::Ok) << r.err;
        // Compared as a bool so that a failure prints the first 40 characters of the log and not
        // two whole files.
        EXPECT_TRUE(file_text(csv_) == expected_csv(log)) << log.substr(0, 40);
    }
}

TEST_F(CsvOptionTest, WriteFailingMidwayKeepsTheEarlierFile) {
    ASSERT_EQ(run_cli({"--csv", csv_}, "T1KCAJXA05\n").status, ExitStatus::Ok);
    const std::string earlier = file_text(csv_);
    CliRun r;
    {
        // Several blocks of CSV text are written before the limit is reached.
        const test::FileSizeLimit full_disk(200000);
        ASSERT_TRUE(full_disk.active());
        r = run_cli({"--csv", csv_}, frames_log(20000));
    }
    EXPECT_EQ(r.status, ExitStatus::OutputError);
    EXPECT_EQ(r.err, "orvane-decode: " + csv_ + ": " + std::strerror(EFBIG) + "\n");
    // A failing CSV file must not cut the printed frames short, so the size is compared with that
    // of a run without the option.
    EXPECT_EQ(r.out.size(), run_cli({}, frames_log(20000)).out.size()) << "every frame printed";
    EXPECT_EQ(file_text(csv_), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(CsvOptionTest, InputFailingMidwayKeepsTheEarlierFile) {
    ASSERT_EQ(run_cli({"--csv", csv_}, "T1KCAJXA05\n").status, ExitStatus::Ok);
    const std::string earlier = file_text(csv_);
    // A stream is checked for binary data as it comes, so the frames before it are decoded.
    const CliRun r = run_cli({"--csv", csv_}, frames_log(20000) + std::string("\x01\x02", 2));
    // The frames before the bad bytes may already be printed by then, so the output is not checked
    // here; what counts is that the CSV file is not replaced by a partial one.
    EXPECT_EQ(r.status, ExitStatus::InputError);
    EXPECT_NE(r.err.find("Is not a text file"), std::string::npos) << r.err;
    EXPECT_EQ(file_text(csv_), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

// The input is a std::string because several cases contain zero bytes, where a C string would end.
struct EncodingCase {
    const char* name;
    std::string input;
    ExitStatus status;
    std::string out; ///< the first line printed
    std::string err;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class InputEncoding : public testing::TestWithParam<EncodingCase> {};

// Without a line break the search gives npos and the whole output is compared, so a refused input
// must print nothing at all. The last check catches UTF-16 passed on as single bytes, which would
// leave zeros in the output.
TEST_P(InputEncoding, IsReadAsTheWindowReadsIt) {
    const EncodingCase& c = GetParam();
    const CliRun r = run_cli({}, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

// The lengths are given because the literals hold zeros: a mark of 2 bytes and 10 characters of 2
// make 22. An octal escape ends after three digits, so \0001 is a zero byte and the digit 1. In
// the surrogate case 00 D8 is the unit D800, which needs a partner that never comes; in the odd
// case the last unit has one byte of two.
INSTANTIATE_TEST_SUITE_P(
    Texts, InputEncoding,
    testing::Values(
        EncodingCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFT1KCAJXA05\n", ExitStatus::Ok,
                     "CW beacon: T1KCAJXA05", ""},
        EncodingCase{"Utf16LittleEndian",
                     std::string("\xFF\xFET\0001\0K\0C\0A\0J\0X\0A\0000\0005\0", 22),
                     ExitStatus::Ok, "CW beacon: T1KCAJXA05", ""},
        EncodingCase{"Utf16BigEndian",
                     std::string("\xFE\xFF\0T\0001\0K\0C\0A\0J\0X\0A\0000\0005", 22),
                     ExitStatus::Ok, "CW beacon: T1KCAJXA05", ""},
        EncodingCase{"BrokenByteShownAsReplacement",
                     "T1\xff"
                     "CAJXA05\n",
                     ExitStatus::Ok,
                     "CW beacon: T1\xEF\xBF\xBD"
                     "CAJXA05",
                     ""},
        EncodingCase{"Utf16WithoutMark", std::string("T\0001\0K\0C\0A\0J\0X\0A\0000\0005\0", 20),
                     ExitStatus::InputError, "",
                     "orvane-decode: standard input: Is not a text file: it holds binary data, as "
                     "a recording or a picture does (UTF-16 text needs a byte order mark). A "
                     "beacon log is plain text\n"},
        EncodingCase{"Utf16LoneSurrogate", std::string("\xFF\xFET\0001\0\0\xD8", 8),
                     ExitStatus::InputError, "",
                     "orvane-decode: standard input: Is not valid UTF-16LE text\n"},
        EncodingCase{"Utf16OddByteCount", std::string("\xFF\xFET\0001", 5), ExitStatus::InputError,
                     "", "orvane-decode: standard input: Is not valid UTF-16LE text\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The broken byte stands where the voltage code belongs, so it must appear there as U+FFFD, in
// UTF-8 EF BF BD.
TEST(DecodeCli, BrokenByteIsShownAsReplacementInTheUnknownCodeLine) {
    const CliRun r = run_cli({}, "T1\xff"
                                 "CAJXA05\n");
    EXPECT_NE(r.out.find("Battery Voltage: unknown code \xEF\xBF\xBD\n"), std::string::npos)
        << r.out;
}

/// A log of many read blocks: LF and CR LF lines, lone CRs, spaces, characters beyond ASCII, a
/// frame whose spaces reach over a block, and no line break at its end.
std::string log_of_many_blocks() {
    // The fixed seed makes each run build the same log, so a failure can be repeated. Another
    // standard library may give another log, as the distributions are not laid down by the
    // standard.
    std::mt19937 rng(7);
    const std::vector<std::string> pieces = {"T1", "t1", " ", "K",        "c",  "A",    "J", "x",
                                             "0",  "5",  "Z", "\xc3\xa9", "\r", "\xff", "6", "V"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 13);
    std::string log;
    for (int line = 0; line < 20000; ++line) {
        // Random pieces alone would seldom start a frame, so every third line begins with one.
        std::string text = line % 3 == 0 ? "T1" : "";
        for (int n = length(rng); n > 0; --n) {
            text += pieces[pick(rng)];
        }
        if (line == 9000) {
            // Spaces inside a frame do not count, so this is T1KCAJXA05 and has to be kept
            // together across the block's edge.
            text = "T1KC" + std::string(70000, ' ') + "AJXA05";
        }
        log += text + (line % 5 == 0 ? "\r\n" : "\n");
    }
    // The last frame has no line break after it, so only the end of the input can complete it.
    return log + "T1KCAJXA07";
}

/// What the decoder gives for the whole of `log` read as one text, as printed.
std::string whole_decode(const std::string& log) {
    TLM_Table table;
    Decode_Beacon(to_crlf_lines(log), table);
    std::string printed;
    // Slots are numbered from 1 and the last frame is included. The added line break gives the
    // blank line after each frame.
    for (int k = 1; k <= table.FrameCount(); ++k) {
        printed += to_lf_lines(table.slot(k).Text) + "\n";
    }
    return printed;
}

TEST(DecodeCli, LogReadInBlocksPrintsWhatAWholeDecodeGives) {
    const std::string log = log_of_many_blocks();
    const std::string expected = whole_decode(log);
    // Guards against a log that yields hardly any frames, where the equal texts would prove
    // little. A frame prints as 8 lines, so this asks for more than 250.
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 2000);

    const CliRun from_stream = run_cli({}, log);
    EXPECT_EQ(from_stream.status, ExitStatus::Ok);
    EXPECT_TRUE(from_stream.out == expected) << "the printed frames differ from a whole decode";

    const test::TempFolder folder;
    const std::string path = (folder.path() / "log.txt").string();
    std::ofstream(path, std::ios::binary) << log;
    const std::string csv = (folder.path() / "log.csv").string();
    // The second run reads the same log from a file and exports it as well, so both ways of
    // reading and the CSV written along the way are held against the whole decode.
    const CliRun from_file = run_cli({"--csv", csv, path});
    EXPECT_EQ(from_file.status, ExitStatus::Ok);
    EXPECT_TRUE(from_file.out == expected) << "the printed frames differ from a whole decode";
    TLM_Table table;
    Decode_Beacon(to_crlf_lines(log), table);
    std::ifstream written(csv, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(written), {}) ==
                output::csv_bytes(table, QLocale::system()).toStdString());
}

TEST(DecodeCli, BinaryDataFarIntoAFileIsRefusedBeforeAnythingIsPrinted) {
    const test::TempFolder folder;
    const std::string path = (folder.path() / "log.txt").string();
    std::string log;
    // Stops at the first multiple of 11 that reaches 300000, which is 27273 lines or 300003 bytes,
    // so the binary bytes come far behind the beginning.
    while (log.size() < 300000) {
        log += "T1KCAJXA05\n";
    }
    log += std::string("\x01\x02", 2);
    std::ofstream(path, std::ios::binary) << log;
    const CliRun r = run_cli({path});
    EXPECT_EQ(r.status, ExitStatus::InputError);
    // Unlike a stream, which is checked as it comes, a file is refused before its first frame is
    // printed.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Is not a text file"), std::string::npos) << r.err;
}

// The expected texts in these tests are built with these helpers. An existing CR LF must not gain
// a second CR, and a lone CR has to stay as it is in both directions.
TEST(LineBreaks, LfBecomesCrLfAndBack) {
    EXPECT_EQ(to_crlf_lines("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
    EXPECT_EQ(to_lf_lines("a\r\nb\rc\r\n"), "a\nb\rc\n");
}

} // namespace
} // namespace orvane::cli
