/*
 * Decodes UTF-8 one character at a time: the lead byte fixes the length and the range allowed for
 * the second byte, then a loop checks the remaining bytes and folds them in. Even an Invalid
 * result has a size of at least one, so a caller that steps by size keeps moving.
 */
#include "decoding/utf8_chars.hpp"

namespace orvane::utf8 {

namespace {

bool is_continuation(unsigned char b) {
    return (b & 0xC0U) == 0x80U;
}

} // namespace

Char next_char(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80U) {
        return {lead, pos, 1};
    }

    std::size_t length = 0;
    char32_t code = 0;
    // The second byte's range also rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char second_min = 0x80U;
    unsigned char second_max = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        code = lead & 0x0FU;
        if (lead == 0xE0U) {
            second_min = 0xA0U;
        } else if (lead == 0xEDU) {
            second_max = 0x9FU;
        }
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        code = lead & 0x07U;
        if (lead == 0xF0U) {
            second_min = 0x90U;
        } else if (lead == 0xF4U) {
            second_max = 0x8FU;
        }
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot start a character, so this byte alone is
        // consumed.
        return {Invalid, pos, 1};
    }

    const std::size_t available = text.size() - pos;
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= available) {
            return {Invalid, pos, i};
        }
        const unsigned char b = byte(i);
        const bool fits = i == 1 ? (b >= second_min && b <= second_max) : is_continuation(b);
        if (!fits) {
            // The byte that does not fit is left out of the size, so it can start the next
            // character: E2 41 gives Invalid of size 1, then "A".
            return {Invalid, pos, i};
        }
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6U) | (b & 0x3FU);
    }
    return {code, pos, length};
}

} // namespace orvane::utf8
