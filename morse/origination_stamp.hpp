#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::morse {

/// When a recorder says it made a sound file: the origination date and time of a Broadcast
/// Wave file's `bext` chunk, as written ("2026-12-22", "08:15:03").
struct OriginationStamp {
    std::string date;
    std::string time;
};

/// The file's origination stamp; nothing for a file without one, or that cannot be read.
std::optional<OriginationStamp> read_origination_stamp(const std::filesystem::path& path);

} // namespace orvane::morse
