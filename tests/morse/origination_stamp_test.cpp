/*
 * Round-trips a broadcast stamp through real WAV files: a helper writes one second of silence with
 * libsndfile, with or without the `bext` chunk, and each test reads the file back by path and then
 * deletes it. A file without the chunk and a path that does not exist must both give an empty
 * result.
 */
#include "morse/origination_stamp.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace orvane::morse {
namespace {

/// A second of silence in a WAV file, with a `bext` chunk when `stamp` is given.
std::filesystem::path write_wav(const std::string& name, const OriginationStamp* stamp) {
    // The process id keeps test processes running at once from overwriting each other's files.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (stamp) {
        SF_BROADCAST_INFO bext{};
        std::strncpy(bext.description, "pass of ORVANE-1", sizeof(bext.description));
        // The date and time fields hold ten and eight characters with no room for a terminator, so
        // a full-length stamp fills them exactly.
        std::memcpy(bext.origination_date, stamp->date.data(),
                    std::min(stamp->date.size(), sizeof(bext.origination_date)));
        std::memcpy(bext.origination_time, stamp->time.data(),
                    std::min(stamp->time.size(), sizeof(bext.origination_time)));
        // libsndfile needs the broadcast chunk set before any audio is written.
        EXPECT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof(bext)), SF_TRUE);
    }
    const std::vector<short> silence(8000, 0);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(file);
    return path;
}

TEST(OriginationStamp, ReadsTheBroadcastWaveDateAndTime) {
    const OriginationStamp written{"2026-12-22", "08:15:03"};
    const auto path = write_wav("orvane_stamp_test.wav", &written);
    const auto stamp = read_origination_stamp(path);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->date, "2026-12-22");
    EXPECT_EQ(stamp->time, "08:15:03");
    std::filesystem::remove(path);
}

TEST(OriginationStamp, NothingWithoutOne) {
    const auto plain = write_wav("orvane_no_stamp_test.wav", nullptr);
    EXPECT_FALSE(read_origination_stamp(plain));
    std::filesystem::remove(plain);
    EXPECT_FALSE(read_origination_stamp("/nonexistent/pass.wav"));
}

} // namespace
} // namespace orvane::morse
