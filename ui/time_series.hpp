#pragma once

#include "decoding/quantity.hpp"
#include "logbook/reception_browsing.hpp"

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace orvane::ui {

/// One known value of a reception, at the time it was heard.
struct TimePoint {
    qint64 utc_ms = 0;
    double value = 0;
    qint64 id = 0; ///< the reception's
};

/// The points a chart joins by a line: one pass of one source without an unknown value.
using TimeSegment = std::vector<TimePoint>;

/// The quantity's known values of `rows` (oldest first) in segments: a new segment starts for
/// each pass (receptions `logbook::PassGapMs` or more apart) and after each unknown code, so
/// that a chart shows both as gaps rather than zeros. Passes of two sources at the same time
/// (a recording of what was heard live) are one segment: they are the same beacons.
std::vector<TimeSegment> time_segments(std::span<const logbook::ChartRow> rows, Quantity quantity);

/// The value of `quantity` a chart row carries; nothing for an unknown code or a quantity the
/// frame has no number for.
std::optional<double> value_of(const logbook::ChartRow& row, Quantity quantity);

/// The quantities the beacon carries numbers for, in the order the chart offers them.
inline constexpr std::array<Quantity, 4> ChartQuantities = {
    Quantity::BatteryVoltage, Quantity::SystemCurrent, Quantity::BatteryTemperature,
    Quantity::Uptime};

/// A quantity's name where room is short: "Voltage", "Current", "Temperature", "Uptime".
QString short_caption(Quantity quantity);

/// Where a UTC time stands on a `QDateTimeAxis`, which labels in local time: moved by the
/// local offset, so that the labels read UTC.
qint64 axis_position(qint64 utc_ms);

/// The UTC time at an axis position; the inverse of `axis_position`.
qint64 utc_at(qint64 axis_ms);

/// `axis_position` for many times: the local offset is looked up again only past the local
/// time zone's next change, as looking it up costs microseconds.
class AxisPlacer {
public:
    qint64 operator()(qint64 utc_ms);

private:
    qint64 valid_from_ = 1;
    qint64 valid_to_ = 0; ///< the offset holds for UTC times in [valid_from_, valid_to_)
    qint64 offset_ms_ = 0;
};

} // namespace orvane::ui
