#include "ui/beacon_text.hpp"

#include <QChar>
#include <string_view>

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

/// True for the units a text document ends a line the user sees with.
bool is_line_break(char16_t unit) {
    // QTextDocument marks frames with U+FDD0 and U+FDD1; they, too, start a new line.
    return unit == u'\n' || unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator ||
           unit == 0xFDD0 || unit == 0xFDD1;
}

/// `text` as UTF-8 with every line break as `line_end`.
std::string to_utf8(QStringView text, std::string_view line_end) {
    // One pass instead of toUtf8() and a replace: this runs on every keystroke of a long log.
    constexpr char32_t Replacement = 0xFFFD;
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) + 64);
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t unit = *p++;
        if (is_line_break(unit)) {
            out += line_end;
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

} // namespace

std::string beacon_text_utf8(QStringView text) {
    return to_utf8(text, "\r\n");
}

QString with_line_feeds(QString text) {
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QByteArray beacon_log_bytes(QStringView text) {
    const std::string bytes = to_utf8(text, "\n");
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace orvane::ui
