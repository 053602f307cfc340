#include "morse/recording_facts.hpp"

#include <cstring>
#include <filesystem>
#include <sndfile.h>
#include <system_error>

namespace orvane::morse {

namespace {

/// The text of a fixed-size field that need not end in NUL.
template <std::size_t N> std::string field_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

std::optional<RecordingFacts> read_recording_facts(const std::filesystem::path& path) {
    // A pipe (sox ... | orvane-decode --audio /dev/stdin) can be read only once: its header
    // read here would be missing when the recording is decoded.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return std::nullopt;
    }
    RecordingFacts facts;
    // Streams whose length the header does not tell report SF_COUNT_MAX frames.
    if (info.samplerate > 0 && info.frames > 0 && info.frames != SF_COUNT_MAX) {
        facts.length_s = static_cast<double>(info.frames) / info.samplerate;
    }
    SF_BROADCAST_INFO bext{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof(bext)) == SF_TRUE) {
        OriginationStamp stamp{field_text(bext.origination_date),
                               field_text(bext.origination_time)};
        if (!stamp.date.empty() || !stamp.time.empty()) {
            facts.stamp = std::move(stamp);
        }
    }
    sf_close(file);
    return facts;
}

} // namespace orvane::morse
