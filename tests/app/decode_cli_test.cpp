#include "decode_cli.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::cli {
namespace {

struct CliRun {
    ExitStatus status;
    std::string out;
    std::string err;
};

CliRun run_cli(std::vector<std::string_view> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const ExitStatus status = run(args, in, out, err);
    return {status, out.str(), err.str()};
}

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
    const auto path = std::filesystem::temp_directory_path() / "orvane_cli_test_beacons.txt";
    std::ofstream(path, std::ios::binary) << "t1 kcaj xa05\r\nT1AVZSXN1A\r\n";
    const std::string name = path.string();
    const CliRun r = run_cli({name});
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out, TwoFrames);
}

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

TEST(DecodeCli, UsageErrors) {
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--bogus"}, {"-x"}, {"a.txt", "b.txt"}}) {
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.status, ExitStatus::UsageError);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: orvane-decode"), std::string::npos) << r.err;
    }
}

TEST(DecodeCli, HelpGoesToStandardOutput) {
    const CliRun r = run_cli({"--help"});
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out.rfind("usage: orvane-decode", 0), 0U);
}

TEST(LineBreaks, LfBecomesCrLfAndBack) {
    EXPECT_EQ(to_crlf_lines("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
    EXPECT_EQ(to_lf_lines("a\r\nb\rc\r\n"), "a\nb\rc\n");
}

} // namespace
} // namespace orvane::cli
