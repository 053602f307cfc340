#include "decoding/beacon_decoder.hpp"

#include "decoding/beacon_line.hpp"
#include "decoding/frame_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace orvane {

namespace {

constexpr std::string_view CRLF = "\r\n";
/// Where the CR LF that ends the line starting at `start` stands; the end of `text` for the
/// last line. A lone LF, which does not end a line, is passed over.
inline std::size_t line_end(std::string_view text, std::size_t start) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t from = start; from < size;) {
        const void* found = std::memchr(data + from, '\n', size - from);
        if (found == nullptr) {
            break;
        }
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (lf > start && data[lf - 1] == '\r') {
            return lf - 1;
        }
        from = lf + 1;
    }
    return size;
}

} // namespace

DecodeOutcome Decode_Beacon(std::string_view text, TLM_Table& table) {
    const int previous_count = table.FrameCount();
    bool changed = false;
    table.reset();

    DecodeOutcome outcome;
    // Most decodes follow a small edit, which keeps about as many frames.
    outcome.frame_lines.reserve(static_cast<std::size_t>(previous_count) + 16);
    BeaconLine line;
    std::size_t start = 0;
    for (int line_number = 0; start < text.size(); ++line_number) {
        const std::size_t end = line_end(text, start);
        if (read_beacon_line(text.substr(start, end - start), line)) {
            outcome.frame_lines.push_back(line_number);
            changed = table.append(line.view()) || changed;
        }
        start = end + CRLF.size();
    }
    outcome.frames_changed = changed || table.FrameCount() != previous_count;
    return outcome;
}

std::string_view beacon_character(const TLM_Record& record, std::size_t position) {
    constexpr std::string_view FramePrefix = "CW beacon: ";
    const std::string_view text = record.Text;
    if (!text.starts_with(FramePrefix)) {
        return {};
    }
    return line_character(text.substr(FramePrefix.size(), text.find(CRLF) - FramePrefix.size()),
                          position);
}

} // namespace orvane
