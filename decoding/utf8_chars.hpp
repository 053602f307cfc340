#pragma once

#include <cstddef>
#include <string_view>

namespace orvane::utf8 {

/// Stands for a byte sequence that is not valid UTF-8; it matches no code table row.
inline constexpr char32_t Invalid = 0x110000;

/// One character of a UTF-8 text: its code point and where its bytes stand.
struct Char {
    char32_t code;
    std::size_t offset;
    std::size_t size;
};

/// The character starting at `pos` (which must be inside `text`).
///
/// A broken sequence counts as one character: its longest valid-looking start, at least one
/// byte, decodes to `Invalid`, as Unicode recommends for replacement.
Char next_char(std::string_view text, std::size_t pos);

} // namespace orvane::utf8
