/*
 * Turns logbook rows into lines a chart can draw, and UTC times into positions on an axis that
 * labels in local time. `time_segments` asks `value_of` for each row's number and cuts the line
 * where there is none or where a pass ends. `axis_position` and `utc_at` convert a single time
 * each way, while `AxisPlacer` keeps the offset between calls, so it pays to use one object for a
 * run of times.
 */
#include "ui/time_series.hpp"

#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace orvane::ui {

std::optional<double> value_of(const logbook::ChartRow& row, Quantity quantity) {
    switch (quantity) {
    case Quantity::BatteryVoltage:
        return row.battery_voltage_v;
    case Quantity::SystemCurrent:
        return row.system_current_ma;
    case Quantity::BatteryTemperature:
        return row.battery_temperature_c;
    case Quantity::Uptime:
        return row.uptime_min;
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    return std::nullopt;
}

QString short_caption(Quantity quantity) {
    switch (quantity) {
    case Quantity::BatteryVoltage:
        return QStringLiteral("Voltage");
    case Quantity::SystemCurrent:
        return QStringLiteral("Current");
    case Quantity::BatteryTemperature:
        return QStringLiteral("Temperature");
    case Quantity::Uptime:
        return QStringLiteral("Uptime");
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    return {};
}

std::vector<TimeSegment> time_segments(std::span<const logbook::ChartRow> rows, Quantity quantity) {
    std::vector<TimeSegment> segments;
    bool open = false;
    std::optional<qint64> last_utc_ms;
    for (const logbook::ChartRow& row : rows) {
        if (last_utc_ms && row.heard_utc_ms - *last_utc_ms >= logbook::PassGapMs) {
            open = false;
        }
        // Set before the value is looked at, so a row with an unknown code still counts as heard:
        // the next row's gap is measured from it, not from the last known value.
        last_utc_ms = row.heard_utc_ms;
        const std::optional<double> value = value_of(row, quantity);
        if (!value) {
            open = false;
            continue;
        }
        // Opened only when there is a value to put in, so no segment is ever empty.
        if (!open) {
            segments.emplace_back();
            open = true;
        }
        segments.back().push_back({row.heard_utc_ms, *value, row.id});
    }
    return segments;
}

// Two hours ahead of UTC, 12:00 UTC moves to 10:00 UTC, which the axis labels 12:00.
qint64 axis_position(qint64 utc_ms) {
    // The offset at the labelled local time, which is one step off only within the hour of a
    // change to or from summer time.
    const qint64 guess =
        utc_ms - QDateTime::fromMSecsSinceEpoch(utc_ms).offsetFromUtc() * qint64{1000};
    return utc_ms - QDateTime::fromMSecsSinceEpoch(guess).offsetFromUtc() * qint64{1000};
}

qint64 AxisPlacer::operator()(qint64 utc_ms) {
    if (utc_ms < valid_from_ || utc_ms >= valid_to_) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC);
        // Asked a millisecond later, so that a change at exactly this time counts as the previous
        // one; otherwise neither lookup would return it.
        const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        // Within an hour of a change the single lookup would label the wrong side of it.
        constexpr qint64 Margin = 2 * 3600 * 1000;
        const bool after_change = previous.atUtc.isValid();
        const bool before_change = next.atUtc.isValid();
        const qint64 change_before = after_change ? previous.atUtc.toMSecsSinceEpoch() : 0;
        const qint64 change_after = before_change ? next.atUtc.toMSecsSinceEpoch() : 0;
        if ((after_change && utc_ms - change_before < Margin) ||
            (before_change && change_after - utc_ms < Margin)) {
            // An empty range, as at the start, so the next call looks the offset up again.
            valid_from_ = 1;
            valid_to_ = 0;
            return axis_position(utc_ms);
        }
        // Both ends stay two hours clear of a change; a side without a change is open.
        valid_from_ = after_change ? change_before + Margin : std::numeric_limits<qint64>::min();
        valid_to_ = before_change ? change_after - Margin : std::numeric_limits<qint64>::max();
        offset_ms_ = utc_ms - axis_position(utc_ms);
    }
    return utc_ms - offset_ms_;
}

qint64 utc_at(qint64 axis_ms) {
    return axis_ms + QDateTime::fromMSecsSinceEpoch(axis_ms).offsetFromUtc() * qint64{1000};
}

} // namespace orvane::ui
