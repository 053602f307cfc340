/*
 * Decodes sound files from end to end and compares what is heard with what was put in. A generator
 * renders beacon lines to samples, a writer stores them in a chosen format in the test's own
 * folder, and decode_audio_file reads them back. Some tests damage or starve the file to see which
 * problem is reported and what is still returned with it. Others watch the optional callbacks for
 * progress and for single beacons, and the cancel flag.
 */
#include "morse/audio_file.hpp"
#include "tests/case_name.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/temp_folder.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// A folder of its own for each test's files, removed afterwards.
class AudioFileTest : public testing::Test {
protected:
    // Gives a path only and creates nothing, which the test for a missing file relies on.
    fs::path file(const std::string& name) const { return folder_.path() / name; }

    /// Two clean 20 WPM beacons at `rate` Hz on `channels` channels.
    static orvane::cwgen::Recording beacons(double rate, int channels) {
        // The arguments of random_lines are fixed, and the cancel test renders this recording a
        // second time to learn its full length.
        orvane::cwgen::Recipe recipe;
        recipe.sample_rate_hz = rate;
        recipe.channels = channels;
        return orvane::cwgen::render(orvane::cwgen::random_lines(2, 9), recipe);
    }

private:
    orvane::test::TempFolder folder_{"orvane_morse_"};
};

struct FileCase {
    const char* name;
    double rate;
    int channels;
    orvane::cwgen::FileKind kind;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioFileFormats : public AudioFileTest, public testing::WithParamInterface<FileCase> {};

TEST_P(AudioFileFormats, RateChannelsAndFormatDoNotChangeWhatIsHeard) {
    const FileCase& format = GetParam();
    const orvane::cwgen::Recording recording = beacons(format.rate, format.channels);
    // No extension, so the reader has to recognise the format from the content.
    const fs::path path = file("pass");
    orvane::cwgen::write_sound_file(path.string(), recording, format.kind);

    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(path);

    ASSERT_FALSE(result.error) << result.error->reason;
    // Asserted before the loop, which uses the same index for both lists.
    ASSERT_EQ(result.beacons.size(), recording.lines.size());
    for (std::size_t i = 0; i < result.beacons.size(); ++i) {
        EXPECT_EQ(result.beacons[i].line, recording.lines[i].line);
        // The times get a tolerance of 20 ms, while the text has to match exactly, in the lossy
        // formats too.
        EXPECT_NEAR(result.beacons[i].time_offset_s, recording.lines[i].start_s, 0.02);
    }
    EXPECT_NEAR(result.seconds, recording.seconds(), 0.01);
}

// Covers rates from 8000 to 96000 Hz, including 11025 and 22050, which are no whole multiples of
// 8000, along with mono and stereo, integer and float samples, and lossless and lossy coding.
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioFileFormats,
    testing::Values(FileCase{"Wav8kMono", 8000, 1, orvane::cwgen::FileKind::Wav16},
                    FileCase{"Wav11kMonoFloat", 11025, 1, orvane::cwgen::FileKind::WavFloat},
                    FileCase{"Wav44kStereo", 44100, 2, orvane::cwgen::FileKind::Wav16},
                    FileCase{"Flac48kStereo", 48000, 2, orvane::cwgen::FileKind::Flac},
                    FileCase{"Wav96kMono", 96000, 1, orvane::cwgen::FileKind::WavFloat},
                    FileCase{"Ogg22kMono", 22050, 1, orvane::cwgen::FileKind::OggVorbis},
                    FileCase{"Mp3WithLengthHeader16kMono", 16000, 1, orvane::cwgen::FileKind::Mp3}),
    orvane::test::CaseName());

// Made by ebook2cw, whose MP3 files carry no length tag: the reader guesses their length from the
// bit rate, and reading fewer frames than guessed is no sign of a cut file.
TEST(AudioFileMp3, FileWithoutLengthTagIsReadWhole) {
    // The macro must expand to a string literal, as the file name is joined to it by the compiler.
    // The file is stored test data, so no temporary folder is needed.
    const orvane::morse::AudioFileResult result =
        orvane::morse::decode_audio_file(ORVANE_MORSE_TEST_DATA "/two_beacons_ebook2cw.mp3");

    ASSERT_FALSE(result.error) << result.error->reason;
    ASSERT_EQ(result.beacons.size(), 2U);
    EXPECT_EQ(result.beacons[0].line, "T1KCAJXA05");
    EXPECT_EQ(result.beacons[1].line, "T1AVZSXN1A");
}

TEST_F(AudioFileTest, MissingFileCannotBeOpened) {
    const orvane::morse::AudioFileResult result =
        orvane::morse::decode_audio_file(file("absent.wav"));

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::CannotOpen);
    EXPECT_FALSE(result.error->reason.empty());
}

TEST_F(AudioFileTest, TextFileIsNotAudio) {
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the decoder opens it. The .wav name must not make it count as audio.
    std::ofstream(file("lines.wav")) << "T1ABCDEFGH\nT1ABCDEFGH\n";

    const orvane::morse::AudioFileResult result =
        orvane::morse::decode_audio_file(file("lines.wav"));

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::CannotOpen);
}

TEST_F(AudioFileTest, FileWithoutSamplesHasNoAudio) {
    orvane::cwgen::Recording empty;
    // A rate that other tests decode successfully, so the missing samples are the one thing wrong
    // with this file.
    empty.sample_rate_hz = 8000;
    orvane::cwgen::write_sound_file(file("empty.wav").string(), empty,
                                    orvane::cwgen::FileKind::Wav16);

    const orvane::morse::AudioFileResult result =
        orvane::morse::decode_audio_file(file("empty.wav"));

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::NoAudio);
}

struct CutCase {
    const char* name;
    orvane::cwgen::FileKind kind;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutShort : public AudioFileTest, public testing::WithParamInterface<CutCase> {};

TEST_P(CutShort, IsReportedAsTruncatedWithWhatCameBefore) {
    const fs::path whole = file("whole");
    const fs::path cut = file("cut");
    orvane::cwgen::write_sound_file(whole.string(), beacons(8000, 1), GetParam().kind);
    fs::copy_file(whole, cut);
    // Removes the last quarter of the bytes, headers and all else staying as written. For the WAV
    // case the header therefore still states the full length, which is more than the file now
    // holds.
    fs::resize_file(cut, fs::file_size(whole) * 3 / 4);

    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(cut);

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::Truncated)
        << result.error->reason;
    // An error does not empty the result: beacons decoded before the cut come back along with the
    // problem. The second one runs into the missing part and is not reported.
    EXPECT_EQ(result.beacons.size(), 1u) << "the first beacon lies wholly before the cut";
}

INSTANTIATE_TEST_SUITE_P(Formats, CutShort,
                         testing::Values(CutCase{"Wav", orvane::cwgen::FileKind::Wav16},
                                         CutCase{"Flac", orvane::cwgen::FileKind::Flac},
                                         CutCase{"Ogg", orvane::cwgen::FileKind::OggVorbis},
                                         CutCase{"Mp3WithLengthHeader",
                                                 orvane::cwgen::FileKind::Mp3}),
                         orvane::test::CaseName());

TEST_F(AudioFileTest, SampleRateOutsideTheRangeIsRefused) {
    orvane::cwgen::Recording low;
    low.sample_rate_hz = 4000;
    // One second of silence at 4000 Hz. With samples present, the refusal must come from the rate
    // and not from a lack of audio.
    low.samples.assign(4000, 0.0f);
    orvane::cwgen::write_sound_file(file("low.wav").string(), low, orvane::cwgen::FileKind::Wav16);

    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(file("low.wav"));

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::UnsupportedRate);
}

TEST_F(AudioFileTest, ReportsProgressUpToTheEnd) {
    orvane::cwgen::write_sound_file(file("pass.wav").string(), beacons(8000, 1),
                                    orvane::cwgen::FileKind::Wav16);
    std::vector<double> seen;

    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(
        file("pass.wav"), [&](double share) { seen.push_back(share); });

    ASSERT_FALSE(result.error);
    // At least two reports, so that a single call at the end does not pass for progress.
    ASSERT_GE(seen.size(), 2u);
    // Equal shares in a row are allowed; going back is not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

TEST_F(AudioFileTest, TellsOfEachBeaconBeforeTheFileEnds) {
    orvane::cwgen::Recipe recipe;
    recipe.tail_s = 20.0; // long enough that the first lines come out well before the end
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(3, 4), recipe);
    orvane::cwgen::write_sound_file(file("pass.wav").string(), recording,
                                    orvane::cwgen::FileKind::Wav16);
    // Holds the latest share reported. The beacon callback copies it, which ties each beacon to
    // how much of the file had been read by then.
    double share_read = 0.0;
    std::vector<std::string> heard;
    std::vector<double> read_when_heard;

    // The third argument is the cancel flag; null means this run cannot be cancelled.
    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(
        file("pass.wav"), [&](double share) { share_read = share; }, nullptr,
        [&](const orvane::morse::HeardBeacon& beacon) {
            heard.push_back(beacon.line);
            read_when_heard.push_back(share_read);
        });

    ASSERT_FALSE(result.error);
    ASSERT_EQ(heard.size(), 3u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i], recording.lines[i].line);
        // Beacons are announced in the same order in which the result lists them.
        EXPECT_EQ(result.beacons[i].line, heard[i]);
        // Had the decoder held the lines back until the whole file was read, the share noted here
        // would be 1.0.
        EXPECT_LT(read_when_heard[i], 1.0) << heard[i] << " came out only at the end";
    }
}

TEST_F(AudioFileTest, StopsWhenCancelled) {
    orvane::cwgen::write_sound_file(file("pass.wav").string(), beacons(8000, 1),
                                    orvane::cwgen::FileKind::Wav16);
    std::atomic<bool> cancel{false};

    // The flag is raised from inside the progress callback, at the first report above a fifth of
    // the file. Later reports would be higher still, so it is not lowered again.
    const orvane::morse::AudioFileResult result = orvane::morse::decode_audio_file(
        file("pass.wav"), [&](double share) { cancel = share > 0.2; }, &cancel);

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->problem, orvane::morse::AudioFileProblem::Cancelled);
    // The result counts the seconds actually read. Staying below half the recording shows that
    // decoding stopped soon after the flag was raised instead of running on to the end.
    EXPECT_LT(result.seconds, 0.5 * beacons(8000, 1).seconds());
}

} // namespace
