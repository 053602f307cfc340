#pragma once

#include "decoding/frame_table.hpp"
#include "decoding/quantity.hpp"

#include <cstddef>
#include <string_view>

namespace orvane {

/// The frame of a normalised beacon line (ten characters starting with "T1", spaces removed
/// and a–z upper-cased, a broken byte sequence or NUL already replaced by U+FFFD): its text and
/// its numbers. Everything a frame holds is a function of its line.
TLM_Record frame_record(std::string_view line);

/// One number of the frame of a normalised line, `UnknownValue` when its letter has no entry in
/// its code table; 0 for the quantities the decoder never writes.
double frame_value(std::string_view line, Quantity q);

/// The bytes of the character at beacon `position` (1 to 10) of a normalised line; empty
/// outside it.
std::string_view line_character(std::string_view line, std::size_t position);

} // namespace orvane
