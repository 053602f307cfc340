/*
 * Runs the decoder's command line end to end on audio rendered from known lines, then compares
 * exit status, standard output and standard error with what was sent. The fixture's tests get a
 * temporary folder, and a two-line recording is written into it before each test body; tests that
 * need noise, a short tail or broken samples render their own. Recordings come from fixed
 * arguments, so expected text is taken from the recording itself instead of being typed in. The
 * usage tests at the end need no audio file at all.
 */
#include "app/decode_cli.hpp"
#include "morse/keying_speed.hpp"
#include "tests/app/cli_run.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/temp_folder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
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
        // Vorbis is lossy, so tests that read this file also need the lines to survive
        // compression; the tests that depend on exact samples write float WAV instead.
        orvane::cwgen::write_sound_file(pass().string(), recording_,
                                        orvane::cwgen::FileKind::OggVorbis);
    }
    fs::path pass() const { return folder_.path() / "pass.ogg"; }
    fs::path folder() const { return folder_.path(); }
    // Needs both lines that SetUp asks for. Each ends in a newline, the last one too, because the
    // tests compare this with the whole of standard output.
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

    // What was heard goes back in as text, and the result is compared with that of the sent lines,
    // so the test does not depend on how decoded fields are laid out.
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
    // Without this count an empty standard error would pass, since the loop's checks would never
    // run.
    EXPECT_EQ(lines, 2);
}

TEST_F(CliAudio, FileThatIsNotAudioIsAnInputError) {
    const std::string path = (folder() / "notes.ogg").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // decoder opens the file.
    std::ofstream(path) << "T1ABCDEFGH\n";

    const CliRun heard = run_cli({"--audio", path});

    EXPECT_EQ(heard.status, orvane::cli::ExitStatus::InputError);
    EXPECT_EQ(heard.out, "");
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // message's prefix and leaves the reason after the path open.
    EXPECT_EQ(heard.err.rfind("orvane-decode: " + path + ": ", 0), 0u) << heard.err;
}

TEST_F(CliAudio, MissingFileIsAnInputError) {
    const std::string path = (folder() / "absent.wav").string();

    const CliRun heard = run_cli({"--audio", path});

    EXPECT_EQ(heard.status, orvane::cli::ExitStatus::InputError);
    EXPECT_EQ(heard.err, "orvane-decode: " + path + ": No such file or directory\n");
}

// Deep in noise some lines have characters the decoder is unsure of: those are left out of
// standard output (a wrong battery voltage looks like a right one), but --verbose names them.
TEST(CliAudioConfidence, PrintsOnlyLinesWhoseEveryCharacterIsSure) {
    // Named for this process: other runs of the suite may share the temporary folder.
    const fs::path path = fs::temp_directory_path() /
                          ("orvane_cli_audio_noisy_" + std::to_string(::getpid()) + ".wav");
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = -9.0;
    orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(12, 4), recipe);
    orvane::cwgen::scale_to_peak(recording, 0.9);
    orvane::cwgen::write_sound_file(path.string(), recording, orvane::cwgen::FileKind::WavFloat);

    const CliRun strict = run_cli({"--audio", path.string(), "--verbose"});
    // A threshold of 0 gives the reference output: each line the strict run holds back must appear
    // here.
    const CliRun all = run_cli({"--audio", path.string(), "--min-confidence", "0"});
    // Removed before the first assertion, because a failing ASSERT returns from the test and would
    // leave the file behind.
    fs::remove(path);

    ASSERT_EQ(strict.status, orvane::cli::ExitStatus::Ok) << strict.err;
    std::istringstream details(strict.err);
    std::string detail;
    int held_back = 0;
    int printed = 0;
    while (std::getline(details, detail)) {
        // A beacon line is ten characters and opens its detail line; substr returns less, without
        // throwing, if the detail is shorter.
        const std::string line = detail.substr(0, 10);
        const bool shown = strict.out.find(line + "\n") != std::string::npos;
        if (detail.find(" (not printed) ") != std::string::npos) {
            ++held_back;
            EXPECT_FALSE(shown) << detail;
            EXPECT_NE(detail.find('?'), std::string::npos) << "no unsure character: " << detail;
            EXPECT_NE(all.out.find(line + "\n"), std::string::npos) << detail;
        } else {
            ++printed;
            EXPECT_TRUE(shown) << detail;
            EXPECT_EQ(detail.find('?'), std::string::npos) << detail;
        }
    }
    // Both counts must be above zero, or one branch of the loop could go untested while the test
    // still passed.
    EXPECT_GT(held_back, 0) << "the noise is meant to leave some lines unsure";
    EXPECT_GT(printed, 0);
}

// A recording that ends two dots after a line's last mark may have cut it out of a longer group:
// the line is held back at the default confidence and still there for whoever asks for it.
TEST_F(CliAudio, LineTheRecordingEndsWithinItsWordGapIsNotPrinted) {
    orvane::cwgen::Recipe recipe;
    // At 20 WPM, for example, a dot lasts 0.06 s, so the recording would end 0.12 s after the last
    // mark, while a word gap of seven dots takes 0.42 s.
    recipe.tail_s = 2.0 * orvane::morse::unit_seconds(recipe.wpm);
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(2, 32), recipe);
    const fs::path path = folder() / "cut.wav";
    orvane::cwgen::write_sound_file(path.string(), recording, orvane::cwgen::FileKind::WavFloat);

    const CliRun strict = run_cli({"--audio", path.string()});
    const CliRun all = run_cli({"--audio", path.string(), "--min-confidence", "0"});

    ASSERT_EQ(strict.status, orvane::cli::ExitStatus::Ok) << strict.err;
    EXPECT_EQ(strict.out, recording.lines[0].line + "\n");
    EXPECT_EQ(all.out, recording.lines[0].line + "\n" + recording.lines[1].line + "\n");
}

// A float recording with a burst of samples that are no numbers: every beacon after it is still
// heard, and --verbose says how many samples were heard as silence and from when.
TEST_F(CliAudio, NotANumberSamplesAreADropoutToldOnVerbose) {
    orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(3, 41), orvane::cwgen::Recipe{});
    // Index of the sample one second in, which is where the expected message's "1.00 s" comes
    // from; the recording must run at least 16 samples past it.
    const auto at = static_cast<std::size_t>(1.0 * recording.sample_rate_hz);
    std::fill_n(recording.samples.begin() + static_cast<long>(at), 16,
                std::numeric_limits<float>::quiet_NaN());
    const std::string path = (folder() / "nan.wav").string();
    orvane::cwgen::write_sound_file(path, recording, orvane::cwgen::FileKind::WavFloat);

    const CliRun quiet = run_cli({"--audio", path});
    const CliRun verbose = run_cli({"--audio", path, "--verbose"});

    EXPECT_EQ(quiet.status, orvane::cli::ExitStatus::Ok) << quiet.err;
    std::string sent;
    for (const auto& line : recording.lines) {
        sent += line.line + "\n";
    }
    EXPECT_EQ(quiet.out, sent);
    EXPECT_EQ(quiet.err, "");
    // Searched for, not compared whole, since verbose output also carries the details of each line
    // heard.
    EXPECT_NE(verbose.err.find("orvane-decode: " + path +
                               ": 16 samples heard as silence, being no number, infinite or "
                               "beyond 1e6 times full scale (the first at 1.00 s)\n"),
              std::string::npos)
        << verbose.err;
}

TEST(CliAudioUsage, AudioExcludesTextInputAndVerboseNeedsAudio) {
    // None of these files is created: the usage error has to come before any attempt to open one,
    // which would give an input error.
    EXPECT_EQ(run_cli({"--audio", "a.ogg", "lines.txt"}).status,
              orvane::cli::ExitStatus::UsageError);
    EXPECT_EQ(run_cli({"--audio"}).status, orvane::cli::ExitStatus::UsageError);
    EXPECT_EQ(run_cli({"--verbose"}).status, orvane::cli::ExitStatus::UsageError);
}

TEST(CliAudioUsage, MinConfidenceIsAShareAndNeedsAudio) {
    // Values above and below the range, trailing text, a word, and "nan", which number parsers may
    // accept and which compares false against both bounds.
    for (const char* bad : {"1.5", "-0.1", "0.9x", "high", "nan"}) {
        EXPECT_EQ(run_cli({"--audio", "a.ogg", "--min-confidence", bad}).status,
                  orvane::cli::ExitStatus::UsageError)
            << bad;
    }
    EXPECT_EQ(run_cli({"--audio", "a.ogg", "--min-confidence"}).status,
              orvane::cli::ExitStatus::UsageError);
    // The share itself is valid here, so only the absence of --audio can be the reason for
    // refusal.
    EXPECT_EQ(run_cli({"--min-confidence", "0.5", "lines.txt"}).status,
              orvane::cli::ExitStatus::UsageError);
}

} // namespace
