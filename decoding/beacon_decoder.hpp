#pragma once

#include "decoding/frame_table.hpp"

#include <string_view>

namespace orvane {

/// What a decode changed, so that views can skip work when nothing did.
struct DecodeOutcome {
    bool frames_changed = false; ///< the frame count or any frame's record differs from before
};

/// Finds the beacon frames in `text` (lines split at CR LF) and stores them in `table`.
///
/// A frame is a line that, with its spaces removed and a–z upper-cased, is ten characters
/// starting with "T1". Every frame's record is written whole from its own characters.
DecodeOutcome Decode_Beacon(std::string_view text, TLM_Table& table);

} // namespace orvane
