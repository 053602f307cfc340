#include "app/decode_cli.hpp"
#include "tests/app/cli_run.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvane::cli::CliRun;
using orvane::cli::run_cli;

/// A recording of two beacons in a folder of its own.
class CliAudio : public testing::Test {
protected:
    void SetUp() override {
        recording_ =
            orvane::cwgen::render(orvane::cwgen::random_lines(2, 31), orvane::cwgen::Recipe{});
        orvane::cwgen::write_sound_file(pass().string(), recording_,
                                        orvane::cwgen::FileKind::OggVorbis);
    }
    fs::path pass() const { return folder_.path() / "pass.ogg"; }
    fs::path folder() const { return folder_.path(); }
    std::string sent_lines() const {
        return recording_.lines[0].line + "\n" + recording_.lines[1].line + "\n";
    }

private:
    orvane::test::TempFolder folder_{"orvane_cli_audio_"};
    orvane::cwgen::Recording recording_;
};

TEST_F(CliAudio, PrintsTheLinesHeardReadyToDecode) {
    const std::string path = pass().string();
    const CliRun heard = run_cli({"--audio", path});

    ASSERT_EQ(heard.status, orvane::cli::ExitStatus::Ok) << heard.err;
    EXPECT_EQ(heard.out, sent_lines());
    EXPECT_EQ(heard.err, "");

    const CliRun decoded = run_cli({}, heard.out);
    const CliRun typed = run_cli({}, sent_lines());
    EXPECT_EQ(decoded.status, orvane::cli::ExitStatus::Ok);
    EXPECT_EQ(decoded.out, typed.out);
}

TEST_F(CliAudio, VerboseAddsTimeAndConfidenceOnStandardError) {
    const std::string path = pass().string();
    const CliRun heard = run_cli({"--audio", path, "--verbose"});

    ASSERT_EQ(heard.status, orvane::cli::ExitStatus::Ok);
    EXPECT_EQ(heard.out, sent_lines());
    std::istringstream details(heard.err);
    std::string line;
    int lines = 0;
    while (std::getline(details, line)) {
        ++lines;
        EXPECT_NE(line.find(" at "), std::string::npos) << line;
        EXPECT_NE(line.find(" s, "), std::string::npos) << line;
        EXPECT_NE(line.find("T=1.00 1=1.00"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(CliAudio, FileThatIsNotAudioIsAnInputError) {
    const std::string path = (folder() / "notes.ogg").string();
    std::ofstream(path) << "T1ABCDEFGH\n";

    const CliRun heard = run_cli({"--audio", path});

    EXPECT_EQ(heard.status, orvane::cli::ExitStatus::InputError);
    EXPECT_EQ(heard.out, "");
    EXPECT_EQ(heard.err.rfind("orvane-decode: " + path + ": ", 0), 0u) << heard.err;
}

TEST_F(CliAudio, MissingFileIsAnInputError) {
    const std::string path = (folder() / "absent.wav").string();

    const CliRun heard = run_cli({"--audio", path});

    EXPECT_EQ(heard.status, orvane::cli::ExitStatus::InputError);
    EXPECT_EQ(heard.err, "orvane-decode: " + path + ": No such file or directory\n");
}

TEST(CliAudioUsage, AudioExcludesTextInputAndVerboseNeedsAudio) {
    EXPECT_EQ(run_cli({"--audio", "a.ogg", "lines.txt"}).status,
              orvane::cli::ExitStatus::UsageError);
    EXPECT_EQ(run_cli({"--audio"}).status, orvane::cli::ExitStatus::UsageError);
    EXPECT_EQ(run_cli({"--verbose"}).status, orvane::cli::ExitStatus::UsageError);
}

} // namespace
