#pragma once

#include "decoding/utf8_chars.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace orvane {

/// Characters in a beacon frame line.
inline constexpr std::size_t FrameLength = 10;
// Four bytes at most per character, so a normalised frame line always fits.
inline constexpr std::size_t MaxFrameBytes = FrameLength * 4;
/// Shown for a broken byte sequence and for NUL, neither of which can be shown as it is.
inline constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";
static_assert(ReplacementChar.size() <= MaxFrameBytes / FrameLength);

/// A line with its spaces removed and a–z upper-cased, kept only while it can still be a frame.
struct BeaconLine {
    std::array<char, MaxFrameBytes> bytes{};
    std::size_t size = 0;

    std::string_view view() const { return {bytes.data(), size}; }
};

/// Normalises `line` (without its line end) into `out`; false as soon as it can no longer be a
/// frame.
///
/// Runs for every line of every decode: ASCII is read in place, and only a byte beyond it goes
/// through the UTF-8 reader.
inline bool read_beacon_line(std::string_view line, BeaconLine& out) {
    out.size = 0;
    std::size_t count = 0;
    const char* const data = line.data();
    const std::size_t length = line.size();
    if (length == FrameLength) {
        // Most lines are ten printable ASCII characters: checked and upper-cased without a
        // branch per byte, with the same result the loop below gives them.
        bool printable = true;
        for (std::size_t i = 0; i < FrameLength; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            printable &= byte > ' ' && byte < 0x80U;
            const bool lower = byte >= 'a' && byte <= 'z';
            out.bytes[i] = static_cast<char>(byte - (lower ? 'a' - 'A' : 0));
        }
        if (printable) {
            out.size = FrameLength;
            return out.bytes[0] == 'T' && out.bytes[1] == '1';
        }
    }
    for (std::size_t pos = 0; pos < length;) {
        const auto byte = static_cast<unsigned char>(data[pos]);
        if (byte == ' ') {
            ++pos;
            continue;
        }
        if (count == FrameLength) {
            return false;
        }
        if (byte < 0x80U && byte != 0U) {
            const char c = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A'))
                                                      : static_cast<char>(byte);
            if ((count == 0 && c != 'T') || (count == 1 && c != '1')) {
                return false;
            }
            out.bytes[out.size++] = c;
            ++pos;
            ++count;
            continue;
        }
        if (count < 2) {
            return false;
        }
        const utf8::Char c = utf8::next_char(line, pos);
        pos += c.size;
        if (c.code == utf8::Invalid || c.code == U'\0') {
            std::memcpy(out.bytes.data() + out.size, ReplacementChar.data(),
                        ReplacementChar.size());
            out.size += ReplacementChar.size();
        } else {
            std::memcpy(out.bytes.data() + out.size, data + c.offset, c.size);
            out.size += c.size;
        }
        ++count;
    }
    return count == FrameLength;
}

} // namespace orvane
