/*
 * Reads a beacon line into the numbers and texts that go into the logbook. The decoder runs first
 * and its text is split into one line per position; the numbers are then looked up, character by
 * character, in the code tables. A line that does not give exactly one frame of the expected shape
 * yields nothing.
 */
#include "logbook/frame_reading.hpp"

#include "decoding/beacon_decoder.hpp"
#include "decoding/code_tables.hpp"
#include "decoding/frame_table.hpp"

#include <QStringList>
#include <string>

namespace orvane::logbook {

namespace {

/// Lines of a frame text: the "CW beacon: " line, then one line per position decoded.
enum FrameTextLine {
    BeaconLine,
    VoltageLine,
    CurrentLine,
    AntennaLine,
    TemperatureLine,
    TriggerLine,
    UptimeLine,
    // Not a line but their number, 7. It has to stay last, as read_frame compares the size of the
    // split text with it.
    FrameTextLines,
};

constexpr qsizetype FrameCharacters = 10;

template <std::size_t N>
std::optional<double> value_of(const codes::CodeTable<N>& table, char32_t code) {
    const auto entry = table.lookup(code);
    return entry ? std::optional<double>(entry->value) : std::nullopt;
}

} // namespace

std::optional<FrameReading> read_frame(const QString& line) {
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
        return std::nullopt;
    }
    // The decoder's own text is the one the user sees, so the logbook keeps exactly that.
    TLM_Table table;
    Decode_Beacon(line.toStdString(), table);
    if (table.FrameCount() != 1) {
        return std::nullopt;
    }
    const QStringList text = QString::fromStdString(table.slot(1).Text)
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (text.size() != FrameTextLines) {
        return std::nullopt;
    }
    FrameReading reading;
    reading.line = text[BeaconLine].mid(QStringLiteral("CW beacon: ").size());
    // Counted as whole code points, since a QString holds a character beyond the basic plane as
    // two units and would seem too long.
    const QList<uint> codes = reading.line.toUcs4();
    if (codes.size() != FrameCharacters) {
        return std::nullopt;
    }
    // Positions count from 1, so code(3) reads codes[2].
    const auto code = [&codes](int position) { return static_cast<char32_t>(codes[position - 1]); };
    // A character missing from its table leaves that number empty; the frame is still accepted.
    reading.battery_voltage_v = value_of(codes::BatteryVoltage, code(3));
    reading.system_current_ma = value_of(codes::SystemCurrent, code(4));
    reading.battery_temperature_c = value_of(codes::BatteryTemperature, code(6));
    const auto high = codes::uptime_digit(code(9));
    const auto low = codes::uptime_digit(code(10));
    // The two digits form a base-36 number: 2 and 5 give 36 * 2 + 5 = 77 minutes. With either one
    // unreadable there is no uptime.
    if (high && low) {
        reading.uptime_min = 36.0 * *high + *low;
    }
    reading.battery_voltage_text = text[VoltageLine];
    reading.system_current_text = text[CurrentLine];
    reading.antenna_deployment_text = text[AntennaLine];
    reading.battery_temperature_text = text[TemperatureLine];
    reading.safe_mode_trigger_text = text[TriggerLine];
    reading.uptime_text = text[UptimeLine];
    return reading;
}

} // namespace orvane::logbook
