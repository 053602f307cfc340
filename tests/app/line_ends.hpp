#pragma once

#include <string>
#include <string_view>

namespace orvane::cli {

/// Turns each line break of a text file (LF or CR LF) into CR LF, the decoder's line break: what
/// the command line's output is checked against is a decode of the whole text.
inline std::string to_crlf_lines(std::string_view file_text) {
    std::string result;
    result.reserve(file_text.size() + file_text.size() / 8);
    for (std::size_t i = 0; i < file_text.size(); ++i) {
        const char c = file_text[i];
        if (c == '\n' && (i == 0 || file_text[i - 1] != '\r')) {
            result.push_back('\r');
        }
        result.push_back(c);
    }
    return result;
}

/// Turns the decoder's CR LF line ends into LF, as the command line prints them.
inline std::string to_lf_lines(std::string_view crlf_text) {
    std::string result;
    result.reserve(crlf_text.size());
    for (std::size_t i = 0; i < crlf_text.size(); ++i) {
        if (crlf_text[i] == '\r' && i + 1 < crlf_text.size() && crlf_text[i + 1] == '\n') {
            continue;
        }
        result.push_back(crlf_text[i]);
    }
    return result;
}

} // namespace orvane::cli
