/*
 * Opens a sound file with libsndfile just to ask for its broadcast chunk, copies two text fields
 * out and closes the handle before judging them.
 */
#include "morse/origination_stamp.hpp"

#include <cstring>
#include <sndfile.h>

namespace orvane::morse {

namespace {

/// The text of a fixed-size field that need not end in NUL.
template <std::size_t N> std::string field_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

std::optional<OriginationStamp> read_origination_stamp(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return std::nullopt;
    }
    SF_BROADCAST_INFO bext{};
    const bool found = sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof(bext)) == SF_TRUE;
    sf_close(file);
    if (!found) {
        return std::nullopt;
    }
    OriginationStamp stamp{field_text(bext.origination_date), field_text(bext.origination_time)};
    // One field alone is enough for a stamp: a chunk with a date but a blank time still returns,
    // with the time left empty.
    if (stamp.date.empty() && stamp.time.empty()) {
        return std::nullopt;
    }
    return stamp;
}

} // namespace orvane::morse
