// The least work that prints what orvane-decode prints for a beacon log of ASCII lines (the
// decoded text of every frame, with --json the JSON object of every frame instead, and with
// --csv FILE also the CSV in the C locale): the yardstick of the command-line benchmark. It keeps
// nothing between lines and checks nothing about the input; a log with characters beyond ASCII,
// or a log name that needs escaping in JSON, is no input for it.
#include "decoding/code_tables.hpp"
#include "decoding/quantity.hpp"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace codes = orvane::codes;

// Used both as the size of one read and as the fill level at which an Output writes: 65,536 bytes.
constexpr std::size_t Block = 1 << 16;
constexpr int CsvFields = 22;

/// Each table's line (ending in LF), number text and JSON member for every ASCII character.
struct Lines {
    std::array<std::string, 128> text;
    // Stays empty for an unknown code, which leaves its CSV field empty and makes its JSON value
    // null.
    std::array<std::string, 128> number;
    // Holds the bare number at first; measured_members or textual_members then replaces it with
    // the whole member.
    std::array<std::string, 128> json;
};

/// `text` inside a JSON string, as QJsonDocument writes it.
std::string json_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                std::array<char, 8> hex{};
                std::snprintf(hex.data(), hex.size(), "\\u%04x", static_cast<unsigned>(c));
                out += hex.data();
            } else {
                out += c;
            }
        }
    }
    return out;
}

/// A quantity's JSON member: `"key":{"text":"...","unit":"...","value":...}`.
std::string measured_json(std::string_view key, std::string_view text, std::string_view unit,
                          std::string_view number) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of operator+.
    std::string json;
    json.append("\"").append(key).append("\":{\"text\":\"").append(json_escaped(text));
    json.append("\",\"unit\":\"").append(unit).append("\",\"value\":");
    json.append(number.empty() ? std::string_view("null") : number).append("}");
    return json;
}

// A member with text only, for the tables whose JSON has neither unit nor value.
std::string textual_json(std::string_view key, std::string_view text) {
    std::string json;
    json.append("\"").append(key).append("\":{\"text\":\"").append(json_escaped(text));
    json.append("\"}");
    return json;
}

// Without a precision, to_chars gives the fewest digits that read back as the same double.
std::string shortest(double value) {
    std::array<char, 32> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), written.ptr);
}

// Renders a table for all 128 codes ahead of time, so that a frame costs only lookups and appends.
// The two number forms can differ: a double of 0.1 + 0.2 is 0.3 with the 15 digits of the CSV, but
// 0.30000000000000004 in the shortest form used for JSON.
template <std::size_t N> Lines lines_of(const codes::CodeTable<N>& table) {
    Lines lines;
    for (int c = 0; c < 128; ++c) {
        const auto entry = table.lookup(static_cast<char32_t>(c));
        if (entry) {
            lines.text[c] = std::string(entry->text) + '\n';
            std::array<char, 32> digits{};
            std::snprintf(digits.data(), digits.size(), "%.15g", entry->value);
            lines.number[c] = digits.data();
            lines.json[c] = shortest(entry->value);
        } else {
            lines.text[c] =
                std::string(table.label) + ": unknown code " + static_cast<char>(c) + '\n';
        }
    }
    return lines;
}

/// Turns each table's values into its whole JSON member.
void measured_members(Lines& lines, std::string_view key, orvane::Quantity quantity) {
    for (int c = 0; c < 128; ++c) {
        const std::string& text = lines.text[c];
        // The text drops its closing LF. The old `json` entry goes in as the number and the whole
        // member comes out, so this must run exactly once per table, after lines_of.
        lines.json[c] = measured_json(key, std::string_view(text).substr(0, text.size() - 1),
                                      orvane::unit_of(quantity), lines.json[c]);
    }
}

void textual_members(Lines& lines, std::string_view key) {
    for (int c = 0; c < 128; ++c) {
        const std::string& text = lines.text[c];
        lines.json[c] = textual_json(key, std::string_view(text).substr(0, text.size() - 1));
    }
}

// Decides only whether the JSON value is a number or null. Lower case needs no test, as the key is
// in capitals by then.
bool uptime_digit_valid(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

/// The log's full path, as orvane-decode names the source.
std::string full_path(const char* name) {
    if (name == nullptr) {
        return "standard input";
    }
    if (name[0] == '/') {
        return name;
    }
    // The name is joined to the working folder as it stands: in /tmp, logs/a.txt becomes
    // /tmp/logs/a.txt, and dots in it are not resolved.
    std::array<char, PATH_MAX> folder{};
    return std::string(::getcwd(folder.data(), folder.size())) + '/' + name;
}

// A base 36 digit: '7' is 7, 'A' is 10, 'Z' is 35. Other characters count as 0, so the uptime text
// always has a number.
int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
}

// Gathers small pieces into large writes. The destructor writes the rest but leaves the descriptor
// open, as it belongs to the caller.
class Output {
public:
    // The buffer holds less than one Block before each add, so with room for two, a piece of up to
    // one Block fits without a reallocation.
    explicit Output(int descriptor) : descriptor_(descriptor) { bytes_.reserve(2 * Block); }
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    void add(std::string_view part) {
        bytes_.append(part);
        if (bytes_.size() >= Block) {
            flush();
        }
    }
    void flush() {
        std::size_t done = 0;
        while (done < bytes_.size()) {
            // write() may take only part of the bytes, so the loop goes on from where it stopped.
            const ssize_t wrote = ::write(descriptor_, bytes_.data() + done, bytes_.size() - done);
            if (wrote <= 0) {
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        bytes_.clear();
    }

private:
    int descriptor_;
    std::string bytes_;
};

} // namespace

int main(int argc, char** argv) {
    const char* csv_name = nullptr;
    const char* input_name = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
            csv_name = argv[++i];
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else {
            input_name = argv[i];
        }
    }
    const int input = input_name != nullptr ? ::open(input_name, O_RDONLY) : STDIN_FILENO;
    if (input < 0) {
        std::perror(input_name);
        return 1;
    }
    // The tables are rendered once, before the first read; the loop over the log only picks
    // entries from them.
    Lines voltage = lines_of(codes::BatteryVoltage);
    Lines current = lines_of(codes::SystemCurrent);
    Lines temperature = lines_of(codes::BatteryTemperature);
    Lines trigger = lines_of(codes::SafeModeTrigger);
    Lines antenna;
    for (int c = 0; c < 128; ++c) {
        antenna.text[c] = std::string(codes::antenna_text(static_cast<char32_t>(c))) + '\n';
    }
    // The members in the order QJsonDocument writes them: by key.
    measured_members(voltage, "battery_voltage", orvane::Quantity::BatteryVoltage);
    measured_members(current, "system_current", orvane::Quantity::SystemCurrent);
    measured_members(temperature, "battery_temperature", orvane::Quantity::BatteryTemperature);
    textual_members(trigger, "safe_mode_trigger");
    textual_members(antenna, "antenna_deployment");
    // The same for every frame, and with its own comma on each side.
    const std::string source =
        ",\"source\":{\"kind\":\"text_log\",\"name\":\"" + full_path(input_name) + "\"},";
    int line_number = 0;

    Output out(STDOUT_FILENO);
    const int csv_descriptor =
        csv_name != nullptr ? ::open(csv_name, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    // Without a CSV file the descriptor is -1; nothing is added then, so its flushes write
    // nothing.
    Output csv(csv_descriptor);
    if (csv_descriptor >= 0) {
        csv.add("empty;Battery Voltage;System Current;Solar panel Current;Battery temperature;"
                "Radio temperature;Uptime;;;;;;;;;;;;;;;;\r\n");
    }

    // Carries an unfinished line from one read to the next, as a block may end in the middle of a
    // line.
    std::string pending;
    std::array<char, Block> block{};
    for (bool more = true; more;) {
        const ssize_t got = ::read(input, block.data(), block.size());
        more = got > 0;
        if (more) {
            pending.append(block.data(), static_cast<std::size_t>(got));
        } else if (!pending.empty()) {
            // A last line without LF gets one, so that the scan below takes it like the others.
            // With nothing pending no line is added.
            pending.push_back('\n');
        }
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = pending.find('\n', start);
            if (end == std::string::npos) {
                break;
            }
            // Lines that are no frame count too, so `log_line` is the position in the log,
            // starting at 1.
            ++line_number;
            std::array<char, 10> key{};
            std::size_t count = 0;
            bool frame = true;
            // Drops the CR of a CRLF line end. The test of `end > start` keeps an empty line from
            // looking at the byte before it.
            std::size_t stop = end > start && pending[end - 1] == '\r' ? end - 1 : end;
            for (std::size_t i = start; i < stop && frame; ++i) {
                char c = pending[i];
                if (c == ' ') {
                    continue;
                }
                // An eleventh character other than a space rules the line out as a frame.
                if (count == key.size()) {
                    frame = false;
                    break;
                }
                // Spaces are gone and letters are capitals here: "t1 ab cd ef 1g" becomes
                // T1ABCDEF1G.
                key[count++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            }
            start = end + 1;
            if (!frame || count != key.size() || key[0] != 'T' || key[1] != '1') {
                continue;
            }
            // Positions count from 1, so at(3) is key[2]. The mask keeps the index within the 128
            // entries of the tables.
            const auto at = [&key](int position) { return key[position - 1] & 0x7F; };
            // Two base 36 digits, the first worth 36: "1G" is 36 + 16 = 52. The largest, "ZZ", is
            // 1295, so the eight characters below are enough.
            const int uptime = 36 * digit(key[8]) + digit(key[9]);
            std::array<char, 8> digits{};
            const auto written =
                std::to_chars(digits.data(), digits.data() + digits.size(), uptime);
            const std::string_view uptime_text(
                digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
            if (json) {
                std::array<char, 16> number{};
                const auto number_end =
                    std::to_chars(number.data(), number.data() + number.size(), line_number);
                out.add("{");
                out.add(antenna.json[at(5)]);
                out.add(",");
                out.add(temperature.json[at(6)]);
                out.add(",");
                out.add(voltage.json[at(3)]);
                out.add(",\"line\":\"");
                out.add(std::string_view(key.data(), key.size()));
                out.add("\",\"log_line\":");
                out.add(std::string_view(number.data(),
                                         static_cast<std::size_t>(number_end.ptr - number.data())));
                out.add(",\"offset_s\":null,");
                out.add(trigger.json[at(8)]);
                // No commas are added around this one, as `source` brings both.
                out.add(source);
                out.add(current.json[at(4)]);
                out.add(",\"time\":null,\"uptime\":{\"text\":\"Safe Mode Uptime: ");
                out.add(uptime_text);
                out.add(" min\",\"unit\":\"min\",\"value\":");
                // A character that is no digit counts as 0 in the text but makes the value null:
                // "1?" reads 36 min with a null value.
                out.add(uptime_digit_valid(key[8]) && uptime_digit_valid(key[9]) ? uptime_text
                                                                                 : "null");
                out.add("}}\n");
            } else {
                out.add("CW beacon: ");
                out.add(std::string_view(key.data(), key.size()));
                out.add("\n");
                // The table texts end in LF already; only the key and uptime lines add their own,
                // and the second LF at the end leaves a blank line between frames.
                out.add(voltage.text[at(3)]);
                out.add(current.text[at(4)]);
                out.add(antenna.text[at(5)]);
                out.add(temperature.text[at(6)]);
                out.add(trigger.text[at(8)]);
                out.add("Safe Mode Uptime: ");
                out.add(uptime_text);
                out.add(" min\n\n");
            }
            if (csv_descriptor >= 0) {
                // Written besides the text or the JSON. Solar panel current, radio temperature and
                // the unnamed columns get a fixed 0, while an unknown code leaves its own field
                // empty.
                csv.add("0;");
                csv.add(voltage.number[at(3)]);
                csv.add(";");
                csv.add(current.number[at(4)]);
                csv.add(";0;");
                csv.add(temperature.number[at(6)]);
                csv.add(";0;");
                csv.add(uptime_text);
                csv.add(";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n");
            }
        }
        // Finished lines are removed once per block, not one by one, so that the remaining bytes
        // move only once.
        pending.erase(0, start);
    }
    // Leaving main destroys `csv` and then `out`, whose destructors write what is still buffered.
    return 0;
}
