#pragma once

#include "decoding/frame_table.hpp"
#include "decoding/quantity.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// The frame of a normalised beacon line (ten characters starting with "T1", spaces removed
/// and a–z upper-cased, a broken byte sequence or NUL already replaced by U+FFFD): its text and
/// its numbers. Everything a frame holds is a function of its line.
TLM_Record frame_record(std::string_view line);

/// Room enough for the text of any frame, whatever its line ends.
inline constexpr std::size_t FrameTextCapacity = 400;

/// Writes the text of the frame of a normalised line into `out` (at least `FrameTextCapacity`
/// bytes), each line ended by `line_end` (at most two bytes); returns the bytes written.
std::size_t write_frame_text(std::string_view line, std::string_view line_end, char* out);

/// Writes frame texts as `write_frame_text` does, with one line end, faster: the line each code
/// gives for an ASCII character, and each uptime line, is made once and copied after.
class FrameTextWriter {
public:
    /// The frame's lines that stand for one code each: voltage, current, antenna, temperature,
    /// trigger.
    static constexpr std::size_t CodeLines = 5;

    explicit FrameTextWriter(std::string_view line_end);

    /// `write_frame_text(line, line_end, out)`.
    std::size_t write(std::string_view line, char* out) const;

private:
    static constexpr std::size_t Ascii = 128;
    static constexpr int MaxUptime = 36 * 36;

    std::string line_end_;
    std::array<std::array<std::string, Ascii>, CodeLines> code_lines_; ///< by code position, character
    std::vector<std::string> uptime_lines_;                    ///< by minutes
};

/// The four numbers of a frame in six bytes: the code table rows its letters stand for and its
/// uptime, for keeping the numbers of many frames without their texts.
struct FrameNumbers {
    static constexpr std::uint8_t NoRow = 0xFF; ///< the letter has no entry in its code table
    std::uint8_t voltage_row = NoRow;
    std::uint8_t current_row = NoRow;
    std::uint8_t temperature_row = NoRow;
    std::uint16_t uptime_minutes = 0;

    /// The number of `q`, as `frame_value` gives it.
    double value(Quantity q) const;
};

/// The numbers of the frame of a normalised line.
FrameNumbers frame_numbers(std::string_view line);

/// One number of the frame of a normalised line, `UnknownValue` when its letter has no entry in
/// its code table; 0 for the quantities the decoder never writes.
double frame_value(std::string_view line, Quantity q);

/// The bytes of the character at beacon `position` (1 to 10) of a normalised line; empty
/// outside it.
std::string_view line_character(std::string_view line, std::size_t position);

} // namespace orvane
