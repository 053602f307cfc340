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

/// What a sound file's header tells about the recording.
struct RecordingFacts {
    double length_s = 0.0; ///< as the header gives it; an estimate for MP3
    std::optional<OriginationStamp> stamp;
};

/// The header facts of the sound file at `path`; nothing when it is no sound file that can be
/// read, and for anything but a plain file, which is not opened (a pipe would lose its header).
std::optional<RecordingFacts> read_recording_facts(const std::filesystem::path& path);

} // namespace orvane::morse
