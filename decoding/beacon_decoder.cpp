#include "decoding/beacon_decoder.hpp"

#include "decoding/code_tables.hpp"
#include "decoding/utf8_chars.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace orvane {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view FramePrefix = "CW beacon: ";
constexpr std::size_t FrameLength = 10;
// Four bytes at most per character, so a normalised frame line always fits.
constexpr std::size_t MaxFrameBytes = FrameLength * 4;
constexpr std::string_view UnknownCode = ": unknown code ";
constexpr std::string_view UptimeLabel = "Safe Mode Uptime: ";
constexpr std::string_view UptimeUnit = " min";
constexpr std::size_t FrameTextCapacity = 384;
/// Shown for a broken byte sequence and for NUL, neither of which can be shown as it is.
constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";
static_assert(ReplacementChar.size() <= MaxFrameBytes / FrameLength);

/// The longest line a table can give, an unknown four-byte character included.
template <std::size_t N> constexpr std::size_t longest_line(const codes::CodeTable<N>& table) {
    return std::max(codes::longest_text(table), table.label.size() + UnknownCode.size() + 4) +
           CRLF.size();
}

static_assert(FramePrefix.size() + MaxFrameBytes + CRLF.size() +
                  longest_line(codes::BatteryVoltage) + longest_line(codes::SystemCurrent) +
                  std::max(codes::longest_text(codes::AntennaDeployment),
                           codes::AntennaDefault.size()) +
                  CRLF.size() + longest_line(codes::BatteryTemperature) +
                  longest_line(codes::SafeModeTrigger) + UptimeLabel.size() + 4 +
                  UptimeUnit.size() + CRLF.size() <=
              FrameTextCapacity);

/// A line with its spaces removed and a–z upper-cased, kept only while it can still be a frame.
struct NormalisedLine {
    std::array<char, MaxFrameBytes> bytes{};
    std::size_t size = 0;
    std::array<utf8::Char, FrameLength> chars{};
    std::size_t count = 0;

    std::string_view view() const { return {bytes.data(), size}; }
};

char32_t upper(char32_t c) {
    return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
}

/// Normalises `line` into `out`; false as soon as it can no longer be a frame.
bool normalise_frame(std::string_view line, NormalisedLine& out) {
    out.size = 0;
    out.count = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        if (out.count == FrameLength) {
            return false;
        }
        utf8::Char c = utf8::next_char(line, pos);
        pos += c.size;
        c.code = upper(c.code);
        if ((out.count == 0 && c.code != U'T') || (out.count == 1 && c.code != U'1')) {
            return false;
        }
        const std::size_t start = out.size;
        if (c.code == utf8::Invalid || c.code == U'\0') {
            std::memcpy(out.bytes.data() + start, ReplacementChar.data(), ReplacementChar.size());
            c.size = ReplacementChar.size();
        } else if (c.size == 1) {
            out.bytes[start] = static_cast<char>(c.code);
        } else {
            std::memcpy(out.bytes.data() + start, line.data() + c.offset, c.size);
        }
        out.size += c.size;
        out.chars[out.count++] = {c.code, start, c.size};
    }
    return out.count == FrameLength;
}

/// True when `record` already holds the decode of `normalised`: its text is a function of it.
bool holds_frame(const TLM_Record& record, std::string_view normalised) {
    const std::string& text = record.Text;
    const std::size_t end = FramePrefix.size() + normalised.size();
    return text.size() >= end + CRLF.size() &&
           std::string_view(text).substr(FramePrefix.size(), normalised.size()) == normalised &&
           std::string_view(text).substr(end, CRLF.size()) == CRLF;
}

/// A frame text built on the stack, so that the record gets one allocation of the exact size.
class TextBuffer {
public:
    void append(std::string_view part) {
        std::memcpy(bytes_.data() + size_, part.data(), part.size());
        size_ += part.size();
    }
    std::string_view view() const { return {bytes_.data(), size_}; }

private:
    std::array<char, FrameTextCapacity> bytes_;
    std::size_t size_ = 0;
};

class FrameWriter {
public:
    FrameWriter(const NormalisedLine& line, TextBuffer& text, TLM_Record& record)
        : line_(line), text_(text), record_(record) {}

    std::string_view char_bytes(std::size_t position) const {
        const utf8::Char& c = line_.chars[position - 1];
        return line_.view().substr(c.offset, c.size);
    }
    char32_t char_code(std::size_t position) const { return line_.chars[position - 1].code; }

    void line(std::string_view text) {
        text_.append(text);
        text_.append(CRLF);
    }

    template <std::size_t N> void measured(const codes::CodeTable<N>& table, Quantity q) {
        const std::size_t position = beacon_position(q);
        const auto entry = table.lookup(char_code(position));
        if (entry) {
            record_.Value[index_of(q)] = entry->value;
            line(entry->text);
        } else {
            record_.Value[index_of(q)] = UnknownValue;
            unknown(position, table.label);
        }
    }

    template <std::size_t N> void textual(std::size_t position, const codes::CodeTable<N>& table) {
        const auto entry = table.lookup(char_code(position));
        if (entry) {
            line(entry->text);
        } else {
            unknown(position, table.label);
        }
    }

    void unknown(std::size_t position, std::string_view label) {
        text_.append(label);
        text_.append(UnknownCode);
        text_.append(char_bytes(position));
        text_.append(CRLF);
    }

private:
    const NormalisedLine& line_;
    TextBuffer& text_;
    TLM_Record& record_;
};

void write_frame(const NormalisedLine& line, TLM_Record& record) {
    record.Value.fill(0.0);
    TextBuffer text;
    text.append(FramePrefix);
    text.append(line.view());
    text.append(CRLF);

    FrameWriter w(line, text, record);
    w.measured(codes::BatteryVoltage, Quantity::BatteryVoltage);
    w.measured(codes::SystemCurrent, Quantity::SystemCurrent);
    w.line(codes::antenna_text(w.char_code(5)));
    w.measured(codes::BatteryTemperature, Quantity::BatteryTemperature);
    w.textual(8, codes::SafeModeTrigger);

    // A position that is not a base-36 digit counts as 0, so uptime never leaks between frames.
    const int uptime_minutes = 36 * codes::uptime_digit(w.char_code(9)).value_or(0) +
                               codes::uptime_digit(w.char_code(10)).value_or(0);
    std::array<char, 8> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), uptime_minutes);
    text.append(UptimeLabel);
    text.append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    text.append(UptimeUnit);
    text.append(CRLF);
    record.Value[index_of(Quantity::Uptime)] = uptime_minutes;
    record.Text.assign(text.view());
}

/// The number of CR LF lines in `text` with at least `FrameLength` bytes.
std::size_t long_lines(std::string_view text) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(CRLF, start), text.size());
        count += end - start >= FrameLength ? 1 : 0;
        start = end + CRLF.size();
    }
    return count;
}

} // namespace

DecodeOutcome Decode_Beacon(std::string_view text, TLM_Table& table) {
    const int previous_count = table.FrameCount();
    bool changed = false;
    table.reset();

    // Counting the lines long enough to be a frame spares moving the records while they grow,
    // and a text of mostly short or empty lines reserves nothing for them.
    const std::size_t candidates = long_lines(text);
    if (candidates > static_cast<std::size_t>(table.filled_slots())) {
        table.reserve(candidates);
    }

    DecodeOutcome outcome;
    NormalisedLine line;
    std::size_t start = 0;
    for (int line_number = 0; start < text.size(); ++line_number) {
        std::size_t end = text.find(CRLF, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (normalise_frame(text.substr(start, end - start), line)) {
            TLM_Record& record = table.append();
            outcome.frame_lines.push_back(line_number);
            if (!holds_frame(record, line.view())) {
                write_frame(line, record);
                changed = true;
            }
        }
        start = end + CRLF.size();
    }
    outcome.frames_changed = changed || table.FrameCount() != previous_count;
    return outcome;
}

std::string_view beacon_character(const TLM_Record& record, std::size_t position) {
    const std::string_view text = record.Text;
    if (position < 1 || position > FrameLength || !text.starts_with(FramePrefix)) {
        return {};
    }
    const std::string_view line =
        text.substr(FramePrefix.size(), text.find(CRLF) - FramePrefix.size());
    std::size_t at = 0;
    for (std::size_t i = 1; at < line.size(); ++i) {
        const utf8::Char c = utf8::next_char(line, at);
        if (i == position) {
            return line.substr(c.offset, c.size);
        }
        at += c.size;
    }
    return {};
}

} // namespace orvane
