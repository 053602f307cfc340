/*
 * Checks what is read back from a one-second WAV file: its length, and the broadcast stamp as a
 * separate optional part. A helper writes silence through libsndfile, adding the `bext` chunk only
 * when handed a stamp, and each test removes the file it made. Two kinds of absence are kept
 * apart: a sound file without a stamp still yields facts, while a path with no file yields none.
 */
#include "morse/recording_facts.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane::morse {
namespace {

/// A second of silence in a WAV file, with a `bext` chunk when `stamp` is given.
std::filesystem::path write_wav(const std::string& name, const OriginationStamp* stamp) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (stamp) {
        SF_BROADCAST_INFO bext{};
        std::strncpy(bext.description, "pass of ORVANE-1", sizeof(bext.description));
        std::memcpy(bext.origination_date, stamp->date.data(),
                    std::min(stamp->date.size(), sizeof(bext.origination_date)));
        std::memcpy(bext.origination_time, stamp->time.data(),
                    std::min(stamp->time.size(), sizeof(bext.origination_time)));
        EXPECT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof(bext)), SF_TRUE);
    }
    const std::vector<short> silence(8000, 0);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    // Closing finishes the header and the samples on disk, so the file must be closed before its
    // path is handed to a reader.
    sf_close(file);
    return path;
}

TEST(RecordingFacts, ReadsTheBroadcastWaveDateAndTime) {
    const OriginationStamp written{"2026-12-22", "08:15:03"};
    const auto path = write_wav("orvane_stamp_test.wav", &written);
    const auto facts = read_recording_facts(path);
    ASSERT_TRUE(facts);
    ASSERT_TRUE(facts->stamp);
    EXPECT_EQ(facts->stamp->date, "2026-12-22");
    EXPECT_EQ(facts->stamp->time, "08:15:03");
    // The helper writes 8000 mono samples at 8000 Hz, and 8000 / 8000 is 1.0 s.
    EXPECT_DOUBLE_EQ(facts->length_s, 1.0);
    std::filesystem::remove(path);
}

TEST(RecordingFacts, NoStampWithoutOneAndNothingWithoutASoundFile) {
    const auto plain = write_wav("orvane_no_stamp_test.wav", nullptr);
    const auto facts = read_recording_facts(plain);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->stamp);
    std::filesystem::remove(plain);
    EXPECT_FALSE(read_recording_facts("/nonexistent/pass.wav"));
}

} // namespace
} // namespace orvane::morse
