/*
 * Builds the readable text of a frame and its numbers from a normalised beacon line of ten
 * characters. Text comes from `write_frame_into`, where a `FrameWriter` splits the line once,
 * looks the characters up in their code tables and appends line after line to the caller's buffer,
 * filling a record on the way if given one. `FrameTextWriter` assembles the same text from lines
 * prepared in its constructor, while `frame_value` and `frame_numbers` skip the text. These paths
 * share the tables and `uptime_minutes`, and have to agree on the same line.
 */
#include "decoding/frame_text.hpp"

#include "decoding/beacon_decoder.hpp"
#include "decoding/code_tables.hpp"
#include "decoding/utf8_chars.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvane {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view FramePrefix = "CW beacon: ";
// Counts characters, yet is also compared with byte sizes: a line of ten characters has ten bytes
// exactly when each is a single byte.
constexpr std::size_t FrameLength = 10;
constexpr std::size_t MaxFrameBytes = FrameLength * 4;
constexpr std::string_view UnknownCode = ": unknown code ";
constexpr std::string_view UptimeLabel = "Safe Mode Uptime: ";
constexpr std::string_view UptimeUnit = " min";

/// The longest line a table can give, an unknown four-byte character included.
template <std::size_t N> constexpr std::size_t longest_line(const codes::CodeTable<N>& table) {
    // The 4 is the longest UTF-8 character that `unknown` can copy in after the label.
    return std::max(codes::longest_text(table), table.label.size() + UnknownCode.size() + 4) +
           CRLF.size();
}

// `TextBuffer` relies on this sum instead of checking each write, so a new line or a longer text
// has to be added here. It counts two bytes per line end, which a caller's own line end must not
// exceed.
static_assert(FramePrefix.size() + MaxFrameBytes + CRLF.size() +
                  longest_line(codes::BatteryVoltage) + longest_line(codes::SystemCurrent) +
                  std::max(codes::longest_text(codes::AntennaDeployment),
                           codes::AntennaDefault.size()) +
                  CRLF.size() + longest_line(codes::BatteryTemperature) +
                  longest_line(codes::SafeModeTrigger) + UptimeLabel.size() + 4 +
                  UptimeUnit.size() + CRLF.size() <=
              FrameTextCapacity);

/// The characters of a normalised line: code points and where their bytes stand.
struct LineChars {
    // Filled below rather than zeroed first: zeroing them took a quarter of a frame's text.
    std::array<utf8::Char, FrameLength> chars;

    explicit LineChars(std::string_view line) {
        if (line.size() == FrameLength) {
            // Ten bytes for ten characters: ASCII, read without the UTF-8 reader.
            for (std::size_t i = 0; i < FrameLength; ++i) {
                chars[i] = {static_cast<unsigned char>(line[i]), i, 1};
            }
            return;
        }
        // A line with fewer than ten characters leaves the later entries at their defaults instead
        // of indeterminate.
        chars.fill({});
        std::size_t at = 0;
        for (std::size_t i = 0; i < FrameLength && at < line.size(); ++i) {
            chars[i] = utf8::next_char(line, at);
            at += chars[i].size;
        }
    }
    // Positions count from 1, as in the beacon, and must lie between 1 and 10.
    char32_t code(std::size_t position) const { return chars[position - 1].code; }
};

/// The code point at beacon `position` of a normalised line; a line of ten bytes is ASCII.
char32_t code_at(std::string_view line, std::size_t position) {
    if (line.size() == FrameLength) {
        return static_cast<unsigned char>(line[position - 1]);
    }
    // Where a character starts depends on the size of those before it, so the line is read from
    // its beginning.
    return LineChars(line).code(position);
}

/// A frame text written into memory of at least `FrameTextCapacity` bytes.
class TextBuffer {
public:
    // Keeps only the pointer and a view, so the memory and the line end must outlive the buffer
    // object.
    TextBuffer(char* bytes, std::string_view line_end) : bytes_(bytes), line_end_(line_end) {}
    void append(std::string_view part) {
        std::memcpy(bytes_ + size_, part.data(), part.size());
        size_ += part.size();
    }
    void end_line() { append(line_end_); }
    std::size_t size() const { return size_; }

private:
    char* bytes_;
    std::string_view line_end_;
    std::size_t size_ = 0;
};

// Writes the lines of one frame. The characters are split once, on construction, and shared by the
// lines; `record_` may be null, and then only text is produced. The beacon line is held as a view
// and must stay alive meanwhile.
class FrameWriter {
public:
    FrameWriter(std::string_view line, TextBuffer& text, TLM_Record* record)
        : line_(line), chars_(line), text_(text), record_(record) {}

    char32_t char_code(std::size_t position) const { return chars_.code(position); }

    void line(std::string_view text) {
        text_.append(text);
        text_.end_line();
    }

    // Writes one line and stores its number under the same quantity. 'K' at position 3 stores 6.95
    // and writes "Battery Voltage: 6.9V .. 7.0V"; '5' there stores `UnknownValue` and writes
    // "Battery Voltage: unknown code 5".
    template <std::size_t N> void measured(const codes::CodeTable<N>& table, Quantity q) {
        const std::size_t position = beacon_position(q);
        const auto entry = table.lookup(char_code(position));
        if (record_ != nullptr) {
            record_->Value[index_of(q)] = entry ? entry->value : UnknownValue;
        }
        if (entry) {
            line(entry->text);
        } else {
            unknown(position, table.label);
        }
    }

    // Stores no number, so the filler zeros of a table without values do not reach the record.
    template <std::size_t N> void textual(std::size_t position, const codes::CodeTable<N>& table) {
        const auto entry = table.lookup(char_code(position));
        if (entry) {
            line(entry->text);
        } else {
            unknown(position, table.label);
        }
    }

    void unknown(std::size_t position, std::string_view label) {
        const utf8::Char& c = chars_.chars[position - 1];
        text_.append(label);
        text_.append(UnknownCode);
        // Copies the character's own bytes from the line, so one of several bytes appears whole.
        text_.append(line_.substr(c.offset, c.size));
        text_.end_line();
    }

private:
    std::string_view line_;
    LineChars chars_;
    TextBuffer& text_;
    TLM_Record* record_;
};

/// Uptime in minutes; a position that is not a base-36 digit counts as 0, so uptime never leaks
/// between frames.
int uptime_minutes(char32_t high, char32_t low) {
    // "1A" gives 36 * 1 + 10 = 46 and "-5" gives 5. The result lies between 0 and 1295, which the
    // table of prepared uptime lines depends on.
    return 36 * codes::uptime_digit(high).value_or(0) + codes::uptime_digit(low).value_or(0);
}

// Makes the same choice of number as `FrameWriter::measured`, without writing a line.
template <std::size_t N> double table_value(const codes::CodeTable<N>& table, char32_t c) {
    const auto entry = table.lookup(c);
    return entry ? entry->value : UnknownValue;
}

/// The beacon positions whose code has a line of its own, in the order of the lines.
constexpr std::array<std::size_t, FrameTextWriter::CodeLines> CodeLinePositions = {3, 4, 5, 6, 8};
// `measured` takes its position from `beacon_position`, while the array above and the switch below
// name it directly; this keeps them from drifting apart.
static_assert(beacon_position(Quantity::BatteryVoltage) == CodeLinePositions[0] &&
              beacon_position(Quantity::SystemCurrent) == CodeLinePositions[1] &&
              beacon_position(Quantity::BatteryTemperature) == CodeLinePositions[3]);

/// Writes the line of the code at beacon `position`, one of `CodeLinePositions`.
void write_code_line(FrameWriter& w, std::size_t position) {
    switch (position) {
    case 3:
        w.measured(codes::BatteryVoltage, Quantity::BatteryVoltage);
        break;
    case 4:
        w.measured(codes::SystemCurrent, Quantity::SystemCurrent);
        break;
    case 5:
        // Goes through `antenna_text` because an unmatched character gets a fixed text here, not
        // an unknown-code line.
        w.line(codes::antenna_text(w.char_code(position)));
        break;
    case 6:
        w.measured(codes::BatteryTemperature, Quantity::BatteryTemperature);
        break;
    // Stands for position 8, the one entry of `CodeLinePositions` without a case above.
    default:
        w.textual(8, codes::SafeModeTrigger);
        break;
    }
}

void write_uptime_line(TextBuffer& text, int minutes) {
    // Eight characters are ample for the four digits of 1295, so the conversion cannot run out of
    // room. `to_chars` writes no terminating zero, hence the length is taken from `end`.
    std::array<char, 8> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), minutes);
    text.append(UptimeLabel);
    text.append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    text.append(UptimeUnit);
    text.end_line();
}

/// Writes the frame text of `line` into `out`; stores its numbers in `record` when given.
std::size_t write_frame_into(std::string_view line, std::string_view line_end, char* out,
                             TLM_Record* record) {
    TextBuffer text(out, line_end);
    text.append(FramePrefix);
    text.append(line);
    text.end_line();

    FrameWriter w(line, text, record);
    // The writer and `text` share one buffer, so the order of these calls is the order of the
    // lines: beacon line, codes, uptime.
    for (const std::size_t position : CodeLinePositions) {
        write_code_line(w, position);
    }
    const int minutes = uptime_minutes(w.char_code(9), w.char_code(10));
    write_uptime_line(text, minutes);
    if (record != nullptr) {
        record->Value[index_of(Quantity::Uptime)] = minutes;
    }
    return text.size();
}

} // namespace

TLM_Record frame_record(std::string_view line) {
    TLM_Record record;
    std::array<char, FrameTextCapacity> text{};
    // The arguments are evaluated before `assign` copies, so the buffer is already filled when it
    // is read. Quantities that no beacon character gives keep the 0 that `Value` starts with.
    record.Text.assign(text.data(), write_frame_into(line, CRLF, text.data(), &record));
    return record;
}

std::size_t write_frame_text(std::string_view line, std::string_view line_end, char* out) {
    // Returns the number of bytes written, with no terminating zero. `out` needs room for
    // `FrameTextCapacity` bytes.
    return write_frame_into(line, line_end, out, nullptr);
}

// Prepares each code line for each ASCII character, unknown codes included, and each uptime line,
// so that `write` only has to copy. The lines are made by the same functions as in
// `write_frame_into`, which keeps both outputs equal.
FrameTextWriter::FrameTextWriter(std::string_view line_end) : line_end_(line_end) {
    std::array<char, FrameTextCapacity> bytes{};
    for (std::size_t k = 0; k < CodeLinePositions.size(); ++k) {
        for (std::size_t c = 0; c < Ascii; ++c) {
            // Any line holding the character at that position has this line.
            const std::string line(FrameLength, static_cast<char>(c));
            TextBuffer text(bytes.data(), line_end);
            FrameWriter w(line, text, nullptr);
            write_code_line(w, CodeLinePositions[k]);
            code_lines_[k][c].assign(bytes.data(), text.size());
        }
    }
    // Added in rising order, so the index of a line is its number of minutes. `write` looks up
    // values as high as 1295, which `MaxUptime` has to exceed.
    for (int minutes = 0; minutes < MaxUptime; ++minutes) {
        TextBuffer text(bytes.data(), line_end);
        write_uptime_line(text, minutes);
        uptime_lines_.emplace_back(bytes.data(), text.size());
    }
}

std::size_t FrameTextWriter::write(std::string_view line, char* out) const {
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < Ascii; };
    // Byte values index the prepared lines, which exist only below `Ascii`; other input takes the
    // slower path with the same text as its result.
    if (line.size() != FrameLength || !std::all_of(line.begin(), line.end(), ascii)) {
        return write_frame_text(line, line_end_, out);
    }
    TextBuffer text(out, line_end_);
    text.append(FramePrefix);
    text.append(line);
    text.end_line();
    for (std::size_t k = 0; k < CodeLinePositions.size(); ++k) {
        // Beacon positions count from 1 and the line's bytes from 0, hence the - 1.
        text.append(code_lines_[k][static_cast<unsigned char>(line[CodeLinePositions[k] - 1])]);
    }
    text.append(uptime_lines_[static_cast<std::size_t>(
        uptime_minutes(static_cast<unsigned char>(line[8]), static_cast<unsigned char>(line[9])))]);
    return text.size();
}

// Reduces a frame to row numbers and minutes, from which `FrameNumbers::value` later gets the
// numbers without the line. A 'K' at position 3 becomes voltage row 10.
FrameNumbers frame_numbers(std::string_view line) {
    const auto row = [&line](std::size_t position, std::size_t rows) {
        const char32_t c = code_at(line, position);
        // The bounds are those of `CodeTable::lookup`, so a character has a row here exactly when
        // the lookup finds one. The largest row is 25, well within eight bits.
        return c >= U'A' && c < U'A' + rows ? static_cast<std::uint8_t>(c - U'A')
                                            : FrameNumbers::NoRow;
    };
    FrameNumbers numbers;
    numbers.voltage_row =
        row(beacon_position(Quantity::BatteryVoltage), codes::BatteryVoltage.rows.size());
    numbers.current_row =
        row(beacon_position(Quantity::SystemCurrent), codes::SystemCurrent.rows.size());
    numbers.temperature_row =
        row(beacon_position(Quantity::BatteryTemperature), codes::BatteryTemperature.rows.size());
    numbers.uptime_minutes =
        static_cast<std::uint16_t>(uptime_minutes(code_at(line, 9), code_at(line, 10)));
    return numbers;
}

double FrameNumbers::value(Quantity q) const {
    const auto of = [](const auto& table, std::uint8_t row) {
        // `NoRow` is tested before the table is indexed, as it stands for a character without a
        // row.
        return row == NoRow ? UnknownValue : table.rows[row].value;
    };
    switch (q) {
    case Quantity::BatteryVoltage:
        return of(codes::BatteryVoltage, voltage_row);
    case Quantity::SystemCurrent:
        return of(codes::SystemCurrent, current_row);
    case Quantity::BatteryTemperature:
        return of(codes::BatteryTemperature, temperature_row);
    case Quantity::Uptime:
        return uptime_minutes;
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    // Quantities the beacon does not carry read as 0, as they do in a record, and not as
    // `UnknownValue`.
    return 0.0;
}

// Gives what `frame_record(line).value(q)` would, reading only the characters that `q` needs. A
// quantity added to the beacon has to be handled here, in `FrameNumbers::value` and in the record.
double frame_value(std::string_view line, Quantity q) {
    switch (q) {
    case Quantity::BatteryVoltage:
        return table_value(codes::BatteryVoltage, code_at(line, beacon_position(q)));
    case Quantity::SystemCurrent:
        return table_value(codes::SystemCurrent, code_at(line, beacon_position(q)));
    case Quantity::BatteryTemperature:
        return table_value(codes::BatteryTemperature, code_at(line, beacon_position(q)));
    case Quantity::Uptime:
        return uptime_minutes(code_at(line, 9), code_at(line, 10));
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    return 0.0;
}

// Returns a view into `line`, not a copy, so the caller's text must outlive it.
std::string_view line_character(std::string_view line, std::size_t position) {
    if (position < 1 || position > FrameLength || line.empty()) {
        return {};
    }
    if (line.size() == FrameLength) {
        return line.substr(position - 1, 1);
    }
    // With characters of several bytes, position and byte offset differ, so the line is split to
    // find where the character starts and how long it is.
    const LineChars chars(line);
    const utf8::Char& c = chars.chars[position - 1];
    return line.substr(c.offset, c.size);
}

} // namespace orvane
