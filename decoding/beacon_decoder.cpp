#include "decoding/beacon_decoder.hpp"

#include "decoding/frame_text.hpp"
#include "decoding/utf8_chars.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace orvane {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::size_t FrameLength = 10;
// Four bytes at most per character, so a normalised frame line always fits.
constexpr std::size_t MaxFrameBytes = FrameLength * 4;
/// Shown for a broken byte sequence and for NUL, neither of which can be shown as it is.
constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";
static_assert(ReplacementChar.size() <= MaxFrameBytes / FrameLength);

/// A line with its spaces removed and a–z upper-cased, kept only while it can still be a frame.
struct NormalisedLine {
    std::array<char, MaxFrameBytes> bytes{};
    std::size_t size = 0;

    std::string_view view() const { return {bytes.data(), size}; }
};

/// Normalises `line` into `out`; false as soon as it can no longer be a frame.
///
/// Runs for every line of every decode: ASCII is read in place, and only a byte beyond it goes
/// through the UTF-8 reader.
inline bool normalise_frame(std::string_view line, NormalisedLine& out) {
    out.size = 0;
    std::size_t count = 0;
    const char* const data = line.data();
    const std::size_t length = line.size();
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
    NormalisedLine line;
    std::size_t start = 0;
    for (int line_number = 0; start < text.size(); ++line_number) {
        const std::size_t end = line_end(text, start);
        if (normalise_frame(text.substr(start, end - start), line)) {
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
