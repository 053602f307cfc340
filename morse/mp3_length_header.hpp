#pragma once

#include <filesystem>

namespace orvane::morse {

/// Whether the MP3 file at `path` says how long it is: a Xing, Info (LAME) or VBRI header in
/// its first frame. Without one, an MP3's length is only estimated from its bit rate, and a file
/// cut short cannot be told from a whole one.
bool mp3_states_its_length(const std::filesystem::path& path);

} // namespace orvane::morse
