#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception.hpp"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

namespace orvane::logbook {

/// Which receptions with a known time a view of the logbook shows.
struct ReceptionFilter {
    std::optional<TimeRange> range;
    std::optional<SourceKind> source_kind; ///< with `source_name`: one source only
    QString source_name;
    std::vector<Pass> passes; ///< when not empty: only the receptions of these passes
};

/// What a view sorts the receptions by; ties are in the order they were logged.
enum class ReceptionSort {
    Time,
    Line,
    BatteryVoltage,
    SystemCurrent,
    AntennaDeployment,
    BatteryTemperature,
    SafeModeTrigger,
    Uptime,
    Source,
    LowestConfidence,
    ShareState,
};

/// A sort key and direction.
struct ReceptionOrder {
    ReceptionSort key = ReceptionSort::Time;
    bool descending = false;
};

/// One reception as a table row shows it, without what only an export needs.
struct ReceptionRow {
    qint64 id = 0;
    qint64 heard_utc_ms = 0;
    QString line;
    std::optional<double> battery_voltage_v;
    std::optional<double> system_current_ma;
    std::optional<double> battery_temperature_c;
    std::optional<double> uptime_min;
    QString antenna_deployment;
    QString safe_mode_trigger;
    SourceKind source_kind = SourceKind::Typed;
    QString source_name;
    std::optional<double> lowest_confidence; ///< of a heard line's characters; none if typed
    logbook::ShareState share_state = logbook::ShareState::NotShared;
    std::optional<int> share_status;
    QString share_answer;
    QVariant sort_value; ///< the row's value of the page's sort key, to continue after it
};

/// Where the next page starts: after this row of the previous page.
struct PageCursor {
    QVariant sort_value;
    qint64 id = 0;
};

/// Up to `limit` receptions the filter lets through, in `order`, after `after` (from the first
/// when absent). Each page costs the same wherever it starts.
std::vector<ReceptionRow> reception_page(const Logbook& logbook, const ReceptionFilter& filter,
                                         const ReceptionOrder& order,
                                         const std::optional<PageCursor>& after, int limit);

/// Number of receptions the filter lets through.
qint64 reception_count(const Logbook& logbook, const ReceptionFilter& filter);

/// How many of the receptions the filter lets through are in each share state.
SharingCounts sharing_counts(const Logbook& logbook, const ReceptionFilter& filter);

/// Number of receptions whose time is unknown; no filter shows them.
qint64 count_without_time(const Logbook& logbook);

/// The first and last known reception time; nothing in a logbook without timed receptions.
std::optional<TimeRange> time_span(const Logbook& logbook);

/// The values a chart draws for one reception.
struct ChartRow {
    qint64 id = 0;
    qint64 heard_utc_ms = 0;
    std::optional<double> battery_voltage_v;
    std::optional<double> system_current_ma;
    std::optional<double> battery_temperature_c;
    std::optional<double> uptime_min;
};

/// Every reception the filter lets through, oldest first, for a chart; read from the time
/// index alone when the filter names no source or pass.
std::vector<ChartRow> chart_rows(const Logbook& logbook, const ReceptionFilter& filter);

/// The receptions with these ids, oldest first; ids that are gone are left out.
std::vector<LoggedReception> receptions_with_ids(const Logbook& logbook,
                                                 std::span<const qint64> ids);

} // namespace orvane::logbook
