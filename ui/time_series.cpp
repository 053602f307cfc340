#include "ui/time_series.hpp"

#include <QDateTime>
#include <map>
#include <utility>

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
    struct SourceState {
        qint64 last_utc_ms = 0;
        std::optional<std::size_t> open; ///< the segment the source's next value joins
    };
    std::map<std::pair<logbook::SourceKind, QString>, SourceState> sources;
    std::vector<TimeSegment> segments;
    for (const logbook::ChartRow& row : rows) {
        auto [found, first] = sources.try_emplace({row.source_kind, row.source_name});
        SourceState& source = found->second;
        if (!first && row.heard_utc_ms - source.last_utc_ms >= logbook::PassGapMs) {
            source.open.reset();
        }
        source.last_utc_ms = row.heard_utc_ms;
        const std::optional<double> value = value_of(row, quantity);
        if (!value) {
            source.open.reset();
            continue;
        }
        if (!source.open) {
            source.open = segments.size();
            segments.emplace_back();
        }
        segments[*source.open].push_back({row.heard_utc_ms, *value, row.id});
    }
    return segments;
}

qint64 axis_position(qint64 utc_ms) {
    // The offset at the labelled local time, which is one step off only within the hour of a
    // change to or from summer time.
    const qint64 guess =
        utc_ms - QDateTime::fromMSecsSinceEpoch(utc_ms).offsetFromUtc() * qint64{1000};
    return utc_ms - QDateTime::fromMSecsSinceEpoch(guess).offsetFromUtc() * qint64{1000};
}

qint64 utc_at(qint64 axis_ms) {
    return axis_ms + QDateTime::fromMSecsSinceEpoch(axis_ms).offsetFromUtc() * qint64{1000};
}

} // namespace orvane::ui
