#pragma once

#include "decoding/frame_table.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane {

/// The beacon position (1 to 10) whose character gives a measured quantity's value; 0 for the
/// quantities no single character gives.
constexpr std::size_t beacon_position(Quantity q) {
    switch (q) {
    case Quantity::BatteryVoltage:
        return 3;
    case Quantity::SystemCurrent:
        return 4;
    case Quantity::BatteryTemperature:
        return 6;
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
    case Quantity::Uptime:
        break;
    }
    return 0;
}

/// What a decode changed, so that views can skip work when nothing did.
struct DecodeOutcome {
    bool frames_changed = false; ///< the frame count or any frame's record differs from before
    /// The line (0-based, lines split at CR LF) of each frame found, in frame order.
    std::vector<int> frame_lines;
};

/// Finds the beacon frames in `text` (lines split at CR LF) and stores them in `table`.
///
/// A frame is a line that, with its spaces removed and a–z upper-cased, is ten characters
/// starting with "T1". Every frame's record is written whole from its own characters.
DecodeOutcome Decode_Beacon(std::string_view text, TLM_Table& table);

/// The bytes of the character at beacon `position` (1 to 10) of the frame `record` holds, read
/// from its text; empty for a position outside the frame or a record that holds no frame.
std::string_view beacon_character(const TLM_Record& record, std::size_t position);

} // namespace orvane
