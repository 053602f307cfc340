/*
 * Keeps the passes table in step with the receptions, in one of two ways. A single new reception
 * is merged into the stored passes near it, without reading any receptions; a rebuild deletes the
 * passes a range touches and groups the receptions there again with window functions. Both use the
 * same rule, that a gap of PassGapMs or more separates two passes, so they must be changed
 * together. Each runs several statements that depend on one another, which is why the caller's
 * transaction has to surround them.
 */
#include "logbook/pass_cache.hpp"

#include "logbook/sql_statement.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace orvane::logbook {

namespace {

struct StoredPass {
    qint64 id;
    qint64 start;
    qint64 end;
    qint64 count;
};

} // namespace

// Both time comparisons are strict, so a reception exactly PassGapMs from a pass stays out of it,
// as in rebuild_passes. With the gap of 15 minutes, passes from 10:00 to 10:05 and 10:25 to 10:30
// and a reception at 10:15 become one pass from 10:00 to 10:30.
void add_to_passes(const QSqlDatabase& db, const QString& path, const SourceKey& source,
                   qint64 utc_ms) {
    // Passes of one source are at least PassGapMs apart, so a reception is less than that
    // from at most two of them: the one before it and the one after.
    QSqlQuery near = sql::run(db, path,
                              QStringLiteral("SELECT id, start_utc_ms, end_utc_ms, "
                                             "reception_count FROM passes WHERE source_kind = ? "
                                             "AND source_name = coalesce(?, '') AND "
                                             "start_utc_ms < ? AND "
                                             "end_utc_ms > ? ORDER BY start_utc_ms"),
                              {source.kind, source.name, utc_ms + PassGapMs, utc_ms - PassGapMs});
    std::vector<StoredPass> passes;
    while (near.next()) {
        passes.push_back({near.value(0).toLongLong(), near.value(1).toLongLong(),
                          near.value(2).toLongLong(), near.value(3).toLongLong()});
    }
    // Ends the SELECT before the statements below change the table it reads.
    near.finish();
    if (passes.empty()) {
        // coalesce stores a null source name as an empty text, the form the lookup above compares
        // with, so that later receptions of that source find this pass.
        sql::run(
            db, path,
            QStringLiteral("INSERT INTO passes (source_kind, source_name, start_utc_ms, "
                           "end_utc_ms, reception_count) VALUES (?, coalesce(?, ''), ?, ?, 1)"),
            {source.kind, source.name, utc_ms, utc_ms});
        return;
    }
    // Starts from the new reception alone and widens over the passes found; the earliest one's row
    // is kept for the result. A reception inside a pass changes only its count.
    StoredPass joined{passes.front().id, utc_ms, utc_ms, 1};
    for (const StoredPass& pass : passes) {
        joined.start = std::min(joined.start, pass.start);
        joined.end = std::max(joined.end, pass.end);
        joined.count += pass.count;
    }
    sql::run(db, path,
             QStringLiteral("UPDATE passes SET start_utc_ms = ?, end_utc_ms = ?, "
                            "reception_count = ? WHERE id = ?"),
             {joined.start, joined.end, joined.count, joined.id});
    // The later pass is now part of the joined row, so leaving its own row would count its
    // receptions twice.
    if (passes.size() > 1) {
        sql::run(db, path, QStringLiteral("DELETE FROM passes WHERE id = ?"), {passes.back().id});
    }
}

void rebuild_passes(const QSqlDatabase& db, const QString& path,
                    const std::optional<SourceKey>& source, const std::optional<TimeRange>& range) {
    // Only the program's own fixed text goes into the statements; values are bound.
    const QString of_source =
        source ? QStringLiteral(" AND source_kind = ? AND source_name = ?") : QString();
    // The source's marks stand after the two time marks in each statement, so its values are
    // appended after theirs.
    const auto with_source = [&source](QVariantList values) {
        if (source) {
            values << source->kind << source->name;
        }
        return values;
    };
    // Without a range the bounds are the extremes of qint64, so that the same statements cover all
    // time.
    qint64 from = range ? range->from_utc_ms : std::numeric_limits<qint64>::min();
    qint64 to = range ? range->to_utc_ms : std::numeric_limits<qint64>::max();
    // The passes reaching into the range are worked out whole, from all their receptions.
    QSqlQuery reach = sql::run(db, path,
                               QStringLiteral("SELECT min(start_utc_ms), max(end_utc_ms) FROM "
                                              "passes WHERE start_utc_ms <= ? AND "
                                              "end_utc_ms >= ?%1")
                                   .arg(of_source),
                               with_source({to, from}));
    // An aggregate without GROUP BY gives a row even when no pass matches, with NULL in it, so the
    // null check tells whether there is anything to widen to.
    if (reach.next() && !reach.value(0).isNull()) {
        from = std::min(from, reach.value(0).toLongLong());
        to = std::max(to, reach.value(1).toLongLong());
    }
    reach.finish();
    sql::run(db, path,
             QStringLiteral("DELETE FROM passes WHERE start_utc_ms <= ? AND end_utc_ms >= ?%1")
                 .arg(of_source),
             with_source({to, from}));
    // A reception starts a pass when the one before it from the same source is missing or at
    // least PassGapMs earlier; a running count of those starts numbers the passes.
    QVariantList insert_values = with_source({from, to});
    // The gap's mark is in the second step, after the times and source of the first, so it is
    // bound last. Receptions at minutes 0, 10, 24 and 40 have gaps NULL, 10, 14 and 16, which
    // count as 1, 0, 0, 1 and add up to 1, 1, 1, 2: a pass of three from 0 to 24 and a pass of one
    // at 40.
    insert_values << PassGapMs;
    sql::run(db, path,
             QStringLiteral(R"(
        INSERT INTO passes (source_kind, source_name, start_utc_ms, end_utc_ms, reception_count)
        WITH timed AS (
            SELECT source_kind, source_name, heard_utc_ms AS t,
                   heard_utc_ms - lag(heard_utc_ms) OVER source_order AS gap
            FROM receptions
            WHERE heard_utc_ms BETWEEN ? AND ?%1
            WINDOW source_order AS (PARTITION BY source_kind, source_name ORDER BY heard_utc_ms)
        ), numbered AS (
            SELECT source_kind, source_name, t,
                   sum(gap IS NULL OR gap >= ?) OVER (PARTITION BY source_kind, source_name
                       ORDER BY t ROWS UNBOUNDED PRECEDING) AS pass
            FROM timed
        )
        SELECT source_kind, source_name, min(t), max(t), count(*) FROM numbered
        GROUP BY source_kind, source_name, pass)")
                 .arg(of_source),
             insert_values);
}

} // namespace orvane::logbook
