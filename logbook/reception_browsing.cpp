/*
 * Answers read-only questions about the logbook: pages of a table, counts, chart values and full
 * receptions by id. A filter is first turned into a WHERE clause with its bound values, which the
 * page, count, sharing and chart queries share, so that they agree on which receptions are shown.
 * Paging works by cursor: each row carries the value it was sorted by, and the caller hands back
 * that value and the id of the last row to get the next page. Where a statement is put together
 * from pieces, its values must be bound in the order their marks stand in the final text.
 */
#include "logbook/reception_browsing.hpp"

#include "logbook/reception_rows.hpp"
#include "logbook/sql_statement.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace orvane::logbook {

namespace {

/// A WHERE clause and the values for its `?` marks.
struct Condition {
    // Holds only column names, operators and marks; what comes from a filter goes into `values`.
    QString sql;
    // One value for each mark in `sql`, in the same order from left to right.
    QVariantList values;
};

/// `count` of `terms` from `first` joined by OR as a balanced tree: SQLite refuses an expression
/// deeper than 1000, which a plain chain of a thousand selected passes would be.
QString any_of(const QStringList& terms, qsizetype first, qsizetype count) {
    // `count` must be at least 1, since 0 would never reach this end; where_of calls it only when
    // there are passes to join.
    if (count == 1) {
        return terms[first];
    }
    // Halving makes the depth grow with the logarithm: 1000 terms need about 10 levels. The terms
    // keep their order from left to right, which the order of the bound values relies on.
    const qsizetype half = count / 2;
    return QStringLiteral("(%1 OR %2)")
        .arg(any_of(terms, first, half), any_of(terms, first + half, count - half));
}

// The parts are joined by AND, so a range given along with passes cuts the passes down to it. An
// empty filter still leaves out receptions without a time.
Condition where_of(const ReceptionFilter& filter) {
    Condition c{QStringLiteral("heard_utc_ms IS NOT NULL"), {}};
    if (filter.range) {
        c.sql += QStringLiteral(" AND heard_utc_ms BETWEEN ? AND ?");
        c.values << filter.range->from_utc_ms << filter.range->to_utc_ms;
    }
    if (filter.source_kind) {
        c.sql += QStringLiteral(" AND source_kind = ? AND source_name = ?");
        c.values << source_kind_name(*filter.source_kind) << filter.source_name;
    }
    if (!filter.passes.empty()) {
        // The span of all passes first, so that SQLite can use the time index.
        qint64 from = std::numeric_limits<qint64>::max();
        // Starting from the opposite extremes lets the first pass set both bounds. Passes of 100
        // to 200 and 500 to 600 give a span of 100 to 600; their own terms then drop what lies
        // between them.
        qint64 to = std::numeric_limits<qint64>::min();
        QStringList any;
        QVariantList pass_values;
        for (const Pass& pass : filter.passes) {
            from = std::min(from, pass.start_utc_ms);
            to = std::max(to, pass.end_utc_ms);
            any << QStringLiteral("(source_kind = ? AND source_name = ? AND heard_utc_ms "
                                  "BETWEEN ? AND ?)");
            pass_values << source_kind_name(pass.source_kind) << pass.source_name
                        << pass.start_utc_ms << pass.end_utc_ms;
        }
        c.sql += QStringLiteral(" AND heard_utc_ms BETWEEN ? AND ? AND %1")
                     .arg(any_of(any, 0, any.size()));
        // The span's marks stand before those of the single passes, so its bounds go first.
        c.values << from << to;
        c.values += pass_values;
    }
    return c;
}

/// The SQL expression a sort key orders by; never NULL, so that a page can continue after any
/// row. Unknown numbers sort before every known one.
QString sort_expression(ReceptionSort key) {
    // In SQL a comparison with NULL is not true, so a nullable key would lose rows at the cursor;
    // -1e300 takes its place, far below any real reading.
    switch (key) {
    case ReceptionSort::Time:
        return QStringLiteral("heard_utc_ms");
    case ReceptionSort::Line:
        return QStringLiteral("line");
    case ReceptionSort::BatteryVoltage:
        return QStringLiteral("ifnull(battery_voltage_v, -1e300)");
    case ReceptionSort::SystemCurrent:
        return QStringLiteral("ifnull(system_current_ma, -1e300)");
    case ReceptionSort::AntennaDeployment:
        return QStringLiteral("antenna_deployment");
    case ReceptionSort::BatteryTemperature:
        return QStringLiteral("ifnull(battery_temperature_c, -1e300)");
    case ReceptionSort::SafeModeTrigger:
        return QStringLiteral("safe_mode_trigger");
    case ReceptionSort::Uptime:
        return QStringLiteral("ifnull(uptime_min, -1e300)");
    case ReceptionSort::Source:
        // char(31) is a control character between kind and name, so that one text sorts by kind
        // first and then by name.
        return QStringLiteral("source_kind || char(31) || source_name");
    case ReceptionSort::LowestConfidence:
        // Typed lines, without confidences, count as sure.
        return QStringLiteral("ifnull((SELECT min(value) FROM json_each(confidences)), 2.0)");
    case ReceptionSort::ShareState:
        // Sorts by the stored name and not by the enum's order: not_shared, queued, rejected,
        // shared.
        return QStringLiteral("share_state");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("heard_utc_ms");
}

// Keeps SQL NULL apart from 0, which value<T>() would turn it into.
template <typename T> std::optional<T> optional_of(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<T>(value.value<T>());
}

// Text that is not a JSON array parses to an empty one and so gives nothing, like NULL. [0.9, 0.4,
// 0.7] gives 0.4.
std::optional<double> lowest_of(const QVariant& confidences) {
    if (confidences.isNull()) {
        return std::nullopt;
    }
    const QJsonArray array = QJsonDocument::fromJson(confidences.toString().toUtf8()).array();
    std::optional<double> lowest;
    for (const QJsonValue v : array) {
        lowest = lowest ? std::min(*lowest, v.toDouble()) : v.toDouble();
    }
    return lowest;
}

// Looks the connection up by its name; false tells Qt not to open it if it is closed.
QSqlDatabase database_of(const Logbook& logbook) {
    return QSqlDatabase::database(logbook.connection_name(), false);
}

/// Texts repeated on many rows share one copy.
const QString& shared_text(QHash<QString, QString>& texts, const QString& text) {
    // Handing out the stored text instead of the row's own lets QString's implicit sharing keep a
    // single buffer. The reference lasts only until the hash next changes, so callers copy it at
    // once.
    auto found = texts.find(text);
    if (found == texts.end()) {
        found = texts.insert(text, text);
    }
    return found.value();
}

} // namespace

std::vector<ReceptionRow> reception_page(const Logbook& logbook, const ReceptionFilter& filter,
                                         const ReceptionOrder& order,
                                         const std::optional<PageCursor>& after, int limit) {
    Condition c = where_of(filter);
    const QString key = sort_expression(order.key);
    if (after) {
        // The same as (key, id) > (value, id) for rows in this order, in a form that lets
        // SQLite start the time index at the value.
        c.sql += order.descending ? QStringLiteral(" AND %1 <= ? AND (%1 < ? OR id < ?)").arg(key)
                                  : QStringLiteral(" AND %1 >= ? AND (%1 > ? OR id > ?)").arg(key);
        // The value fills two marks and the id the third. For ascending rows (5, id 3), (5, id 7)
        // and (6, id 1), a cursor of value 5 and id 3 drops the first, keeps the second by its id
        // and the third by its value.
        c.values << after->sort_value << after->sort_value << after->id;
    }
    // The id follows the same direction as the key, as the cursor's comparison expects; without a
    // fixed order among ties, pages could repeat or skip rows.
    const QString direction = order.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // LIMIT is the last mark of the statement, so its value goes after those of the filter and the
    // cursor.
    c.values << limit;
    // The sort expression is one of the program's own, never text from outside.
    QSqlQuery query = sql::run(
        database_of(logbook), logbook.path(),
        QStringLiteral("SELECT id, heard_utc_ms, line, battery_voltage_v, system_current_ma, "
                       "battery_temperature_c, uptime_min, antenna_deployment, "
                       "safe_mode_trigger, source_kind, source_name, confidences, share_state, "
                       "share_status, share_answer, %1 FROM receptions WHERE %2 "
                       "ORDER BY %1 %3, id %3 LIMIT ?")
            .arg(key, c.sql, direction),
        c.values);
    query.setForwardOnly(true);
    std::vector<ReceptionRow> rows;
    // SQLite takes a negative limit as no limit, but cast to size_t it would ask for a huge
    // reservation, hence the max.
    rows.reserve(static_cast<std::size_t>(std::max(limit, 0)));
    QHash<QString, QString> texts;
    while (query.next()) {
        ReceptionRow row;
        row.id = query.value(0).toLongLong();
        row.heard_utc_ms = query.value(1).toLongLong();
        row.line = query.value(2).toString();
        row.battery_voltage_v = optional_of<double>(query.value(3));
        row.system_current_ma = optional_of<double>(query.value(4));
        row.battery_temperature_c = optional_of<double>(query.value(5));
        row.uptime_min = optional_of<double>(query.value(6));
        row.antenna_deployment = shared_text(texts, query.value(7).toString());
        row.safe_mode_trigger = shared_text(texts, query.value(8).toString());
        // A kind or state name that is not in the tables still gives a row, shown as a text log or
        // as not shared.
        row.source_kind =
            source_kind_from_name(query.value(9).toString()).value_or(SourceKind::TextLog);
        row.source_name = shared_text(texts, query.value(10).toString());
        row.lowest_confidence = lowest_of(query.value(11));
        row.share_state =
            share_state_from_name(query.value(12).toString()).value_or(ShareState::NotShared);
        row.share_status = optional_of<int>(query.value(13));
        row.share_answer = query.value(14).toString();
        // The last column is the sort expression itself, so the next page compares with exactly
        // what SQLite ordered by.
        row.sort_value = query.value(15);
        rows.push_back(std::move(row));
    }
    return rows;
}

qint64 reception_count(const Logbook& logbook, const ReceptionFilter& filter) {
    const Condition c = where_of(filter);
    QSqlQuery query =
        sql::run(database_of(logbook), logbook.path(),
                 QStringLiteral("SELECT count(*) FROM receptions WHERE %1").arg(c.sql), c.values);
    // count(*) without GROUP BY gives one row, holding 0 when nothing matches.
    query.next();
    return query.value(0).toLongLong();
}

// Only states that occur among the filtered receptions give a row in this query.
SharingCounts sharing_counts(const Logbook& logbook, const ReceptionFilter& filter) {
    const Condition c = where_of(filter);
    QSqlQuery query = sql::run(
        database_of(logbook), logbook.path(),
        QStringLiteral("SELECT share_state, count(*) FROM receptions WHERE %1 GROUP BY share_state")
            .arg(c.sql),
        c.values);
    return sharing_counts_from(query);
}

// Counts exactly the rows that the first condition of where_of leaves out.
qint64 count_without_time(const Logbook& logbook) {
    QSqlQuery query =
        sql::run(database_of(logbook), logbook.path(),
                 QStringLiteral("SELECT count(*) FROM receptions WHERE heard_utc_ms IS NULL"));
    query.next();
    return query.value(0).toLongLong();
}

std::optional<TimeRange> time_span(const Logbook& logbook) {
    // Apart, each is one step along the time index; together SQLite reads every row.
    QSqlQuery query = sql::run(database_of(logbook), logbook.path(),
                               QStringLiteral("SELECT (SELECT min(heard_utc_ms) FROM receptions), "
                                              "(SELECT max(heard_utc_ms) FROM receptions)"));
    // The query yields a row even for an empty table; min is then NULL, and max with it.
    if (!query.next() || query.value(0).isNull()) {
        return std::nullopt;
    }
    return TimeRange{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

std::vector<ChartRow> chart_rows(const Logbook& logbook, const ReceptionFilter& filter) {
    const Condition c = where_of(filter);
    // In the time index's own order: a tie broken by id would make SQLite sort every row.
    QSqlQuery query =
        sql::run(database_of(logbook), logbook.path(),
                 QStringLiteral("SELECT id, heard_utc_ms, battery_voltage_v, system_current_ma, "
                                "battery_temperature_c, uptime_min FROM receptions WHERE %1 "
                                "ORDER BY heard_utc_ms")
                     .arg(c.sql),
                 c.values);
    query.setForwardOnly(true);
    std::vector<ChartRow> rows;
    while (query.next()) {
        // Columns go to the fields of ChartRow by position, so the SELECT list and the struct must
        // keep the same order.
        rows.push_back({query.value(0).toLongLong(), query.value(1).toLongLong(),
                        optional_of<double>(query.value(2)), optional_of<double>(query.value(3)),
                        optional_of<double>(query.value(4)), optional_of<double>(query.value(5))});
    }
    return rows;
}

std::vector<LoggedReception> receptions_with_ids(const Logbook& logbook,
                                                 std::span<const qint64> ids) {
    // In batches, well below SQLite's limit on bound values.
    constexpr std::size_t Batch = 500;
    std::vector<LoggedReception> all;
    // 1200 ids make batches of 500, 500 and 200; no ids make no query at all.
    for (std::size_t first = 0; first < ids.size(); first += Batch) {
        const std::span<const qint64> batch =
            ids.subspan(first, std::min(Batch, ids.size() - first));
        QVariantList values;
        for (const qint64 id : batch) {
            values << id;
        }
        // One mark for each id of this batch, as the last batch may be shorter.
        QStringList marks(static_cast<qsizetype>(batch.size()), QStringLiteral("?"));
        QSqlQuery query = sql::run(database_of(logbook), logbook.path(),
                                   QStringLiteral("SELECT %1 FROM receptions WHERE id IN (%2)")
                                       .arg(ReceptionColumns, marks.join(QLatin1Char(','))),
                                   values);
        std::vector<LoggedReception> found = logged_receptions_from(query);
        std::move(found.begin(), found.end(), std::back_inserter(all));
    }
    // IN promises no order and the batches follow the given ids, so the whole is sorted here: by
    // time, receptions without one first, and equal times by id.
    std::sort(all.begin(), all.end(), [](const LoggedReception& a, const LoggedReception& b) {
        const qint64 ta = a.reception.heard_utc_ms.value_or(std::numeric_limits<qint64>::min());
        const qint64 tb = b.reception.heard_utc_ms.value_or(std::numeric_limits<qint64>::min());
        return ta != tb ? ta < tb : a.id < b.id;
    });
    return all;
}

} // namespace orvane::logbook
