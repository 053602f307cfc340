#include "ui/beacon_text.hpp"

namespace orvane::ui {

namespace {

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string beacon_text_utf8(QStringView plain_text) {
    // One pass instead of toUtf8() and a replace: this runs on every keystroke of a long log.
    constexpr char32_t Replacement = 0xFFFD;
    std::string out;
    out.reserve(static_cast<std::size_t>(plain_text.size()) + 64);
    const char16_t* p = plain_text.utf16();
    const char16_t* const end = p + plain_text.size();
    while (p < end) {
        const char16_t unit = *p++;
        if (unit == u'\n') {
            out += "\r\n";
        } else if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xD800 && unit < 0xDC00) {
            if (p < end && *p >= 0xDC00 && *p < 0xE000) {
                append_utf8(out,
                            0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(*p) - 0xDC00));
                ++p;
            } else {
                append_utf8(out, Replacement);
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            append_utf8(out, Replacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

} // namespace orvane::ui
