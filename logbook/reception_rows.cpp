/*
 * Turns logbook rows into receptions and sharing counts, and confidences into the text stored for
 * them. The row reader picks values by position, so the column list and the enum below describe
 * one order and must change together. It reads the current row without moving the query, while the
 * list and count readers advance the query themselves until no row is left. State and kind names
 * that are not recognised fall back to a default instead of failing the read.
 */
#include "logbook/reception_rows.hpp"

#include "logbook/frame_reading.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace orvane::logbook {

namespace {

// Positions in ReceptionColumns, counted from 0: Id is 0, Confidences 7 and ShareAnswer 16. If the
// two orders differ, values land in the wrong fields without an error from SQL.
enum Column {
    Id,
    Line,
    HeardUtcMs,
    SourceKindColumn,
    SourceName,
    OffsetS,
    LogLine,
    Confidences,
    StationCallsign,
    StationLocator,
    LoggedUtcMs,
    ShareStateColumn,
    ShareAttempts,
    ShareNextAttemptUtcMs,
    SharedAtUtcMs,
    ShareStatus,
    ShareAnswer,
};

// NULL is tested first because converting it would give 0, which looks like a real time, offset or
// status.
template <typename T> std::optional<T> optional_of(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<T>(value.value<T>());
}

// NULL and text that is no JSON array both give an empty vector; an element that is not a number
// becomes 0.
std::vector<double> confidences_of(const QVariant& value) {
    std::vector<double> confidences;
    if (value.isNull()) {
        return confidences;
    }
    for (const QJsonValue v : QJsonDocument::fromJson(value.toString().toUtf8()).array()) {
        confidences.push_back(v.toDouble());
    }
    return confidences;
}

} // namespace

const QString ReceptionColumns = QStringLiteral(
    "id, line, heard_utc_ms, source_kind, source_name, offset_s, log_line, confidences, "
    "station_callsign, station_locator, logged_utc_ms, share_state, share_attempts, "
    "share_next_attempt_utc_ms, shared_at_utc_ms, share_status, share_answer");

// The query must already stand on a row. A line that read_frame cannot read still yields a
// reception, whose reading holds the line and is otherwise empty.
LoggedReception logged_reception_from(const QSqlQuery& row) {
    LoggedReception logged;
    logged.id = row.value(Id).toLongLong();
    Reception& r = logged.reception;
    r.line = row.value(Line).toString();
    r.heard_utc_ms = optional_of<qint64>(row.value(HeardUtcMs));
    // A kind written by a later program reads as a text log: a line from somewhere else.
    r.source_kind =
        source_kind_from_name(row.value(SourceKindColumn).toString()).value_or(SourceKind::TextLog);
    r.source_name = row.value(SourceName).toString();
    r.offset_s = optional_of<double>(row.value(OffsetS));
    r.log_line = optional_of<int>(row.value(LogLine));
    r.confidences = confidences_of(row.value(Confidences));
    r.station = {row.value(StationCallsign).toString(), row.value(StationLocator).toString()};
    // The numbers and texts follow from the line through the code tables.
    logged.reading =
        read_frame(r.line).value_or(FrameReading{r.line, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    logged.logged_utc_ms = row.value(LoggedUtcMs).toLongLong();
    SharingRecord& s = logged.sharing;
    s.state = share_state_from_name(row.value(ShareStateColumn).toString())
                  .value_or(ShareState::NotShared);
    s.attempts = row.value(ShareAttempts).toInt();
    s.next_attempt_utc_ms = optional_of<qint64>(row.value(ShareNextAttemptUtcMs));
    s.shared_at_utc_ms = optional_of<qint64>(row.value(SharedAtUtcMs));
    s.http_status = optional_of<int>(row.value(ShareStatus));
    s.answer = row.value(ShareAnswer).toString();
    return logged;
}

// The loop calls next() before reading, so a query that already stands on a row would lose that
// row.
std::vector<LoggedReception> logged_receptions_from(QSqlQuery& query) {
    std::vector<LoggedReception> rows;
    while (query.next()) {
        rows.push_back(logged_reception_from(query));
    }
    return rows;
}

SharingCounts sharing_counts_from(QSqlQuery& query) {
    SharingCounts counts;
    while (query.next()) {
        const int n = query.value(1).toInt();
        // Counts are added rather than assigned because two groups can end in the same field: 4
        // rows of NotShared and 2 of an unknown state raise not_shared by 6.
        switch (share_state_from_name(query.value(0).toString()).value_or(ShareState::NotShared)) {
        case ShareState::NotShared:
            counts.not_shared += n;
            break;
        case ShareState::Queued:
            counts.queued += n;
            break;
        case ShareState::Shared:
            counts.shared += n;
            break;
        case ShareState::Rejected:
            counts.rejected += n;
            break;
        }
    }
    return counts;
}

// The counterpart of confidences_of: 0.5 and 0.75 are stored as [0.5,0.75], and an empty list as a
// null that reads back as empty.
QVariant confidences_column(const std::vector<double>& confidences) {
    if (confidences.empty()) {
        return QVariant(QMetaType::fromType<QString>());
    }
    QJsonArray array;
    for (const double c : confidences) {
        array.append(c);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace orvane::logbook
