/*
 * Stores receptions in an SQLite file and answers queries about them, each object through a named
 * Qt connection of its own. Opening checks the file in stages, from the file system through the
 * SQLite header to the schema, and writes nothing to an existing database until its header has
 * passed. Adding decodes the line, then looks for a duplicate, inserts the row and updates the
 * passes in one write transaction. Removing undoes the same two parts, the row and its pass, so
 * the passes table keeps matching the receptions.
 */
#include "logbook/logbook.hpp"

#include "logbook/frame_reading.hpp"
#include "logbook/pass_cache.hpp"
#include "logbook/reception_rows.hpp"
#include "logbook/schema.hpp"
#include "logbook/sql_statement.hpp"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <atomic>
#include <limits>

namespace orvane::logbook {

namespace {

/// How long a writer waits for another program's write to end before trying again.
constexpr int BusyTimeoutMs = 5000;

// Qt finds connections by name, and adding one under a name in use replaces the old one. The
// atomic counter gives each logbook in the process a different name, even when several threads
// open one at once.
QString next_connection_name() {
    static std::atomic<int> counter{0};
    return QStringLiteral("orvane-logbook-%1").arg(counter.fetch_add(1));
}

/// Problems that are plain from the file system, told before SQLite gives a vaguer reason.
std::optional<QString> file_problem(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.exists()) {
        if (!file.isFile()) {
            return QStringLiteral("not a logbook: it is not a regular file");
        }
        if (!file.isReadable()) {
            return QStringLiteral("no permission to read it");
        }
        if (!file.isWritable()) {
            return QStringLiteral("no permission to write to it");
        }
    } else if (!folder.exists() && !QDir().mkpath(folder.absoluteFilePath())) {
        return QStringLiteral("cannot create the folder %1").arg(folder.absoluteFilePath());
    }
    // SQLite keeps its write-ahead log next to the file.
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        return QStringLiteral("no permission to write in the folder %1").arg(file.absolutePath());
    }
    return std::nullopt;
}

qint64 now_utc_ms() {
    return QDateTime::currentMSecsSinceEpoch();
}

/// The quantity's column; throws for a quantity the frame has no number for.
QString series_column(Quantity quantity) {
    switch (quantity) {
    case Quantity::BatteryVoltage:
        return QStringLiteral("battery_voltage_v");
    case Quantity::SystemCurrent:
        return QStringLiteral("system_current_ma");
    case Quantity::BatteryTemperature:
        return QStringLiteral("battery_temperature_c");
    case Quantity::Uptime:
        return QStringLiteral("uptime_min");
    case Quantity::Empty:
    case Quantity::SolarPanelCurrent:
    case Quantity::RadioTemperature:
        break;
    }
    // Reached by the three quantities that only break above. It is thrown while the query text is
    // still being put together, so no SQL has run by then.
    throw std::invalid_argument("the beacon carries no number for this quantity");
}

/// Whether the same line from the same source is logged close to `reception`.
bool already_logged(const QSqlDatabase& db, const QString& path, const Reception& reception,
                    const QString& line) {
    // Both branches compare the source name with coalesce(?, ''), since a null QString is bound as
    // NULL and an equality test with NULL never matches. The insert in add uses the same coalesce,
    // so an unnamed source is stored and found as the empty text.
    const QString source_kind = source_kind_name(reception.source_kind);
    QSqlQuery query;
    if (reception.heard_utc_ms) {
        const qint64 t = *reception.heard_utc_ms;
        // BETWEEN includes both ends: with a window of 2000 ms, a line heard at 10000 is a
        // duplicate of one at 8000 or 12000, but not of one at 12001.
        query = sql::run(db, path,
                         QStringLiteral("SELECT 1 FROM receptions WHERE line = ? AND "
                                        "source_kind = ? AND source_name = coalesce(?, '') AND "
                                        "heard_utc_ms BETWEEN ? AND ? LIMIT 1"),
                         {line, source_kind, reception.source_name, t - DuplicateWindowMs,
                          t + DuplicateWindowMs});
    } else {
        // Without a time, a recording's offset or a log's line number tells receptions apart.
        const double window_s = static_cast<double>(DuplicateWindowMs) / 1000.0;
        // The offsets must both be missing or lie within the window: with 2 seconds, 12.5 matches
        // 14.5 but not 15. When only one is missing, ABS gives NULL and the row does not match.
        // The offset is bound twice, once for each of these tests. The log line is compared with
        // IS, which, unlike =, also holds between two NULLs.
        query = sql::run(
            db, path,
            QStringLiteral("SELECT 1 FROM receptions WHERE line = ? AND source_kind = ? AND "
                           "source_name = coalesce(?, '') AND heard_utc_ms IS NULL AND "
                           "((offset_s IS NULL AND ? IS NULL) OR ABS(offset_s - ?) <= ?) AND "
                           "log_line IS ? LIMIT 1"),
            {line, source_kind, reception.source_name, sql::nullable(reception.offset_s),
             sql::nullable(reception.offset_s), window_s, sql::nullable(reception.log_line)});
    }
    return query.next();
}

} // namespace

// The base class gets path and reason joined, as UTF-8, for handlers that only know what(); the
// two parts are also kept apart for callers that show them separately.
LogbookError::LogbookError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), path_(path),
      reason_(reason) {}

Logbook::Logbook(QString path, QString connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

Logbook::~Logbook() {
    {
        // The false keeps Qt from opening the connection just to close it, which matters when
        // open() failed halfway.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

std::unique_ptr<Logbook> Logbook::open(const QString& path) {
    if (path.isEmpty()) {
        throw LogbookError(path, QStringLiteral("no file name given"));
    }
    if (const auto problem = file_problem(path)) {
        throw LogbookError(path, *problem);
    }
    const QString connection = next_connection_name();
    // From here the destructor closes and removes the connection, whatever happens.
    std::unique_ptr<Logbook> logbook(new Logbook(path, connection));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid()) {
        throw LogbookError(path, QStringLiteral("the SQLite driver of Qt (libqt6sql6-sqlite) is "
                                                "not installed"));
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // Success here does not yet prove that the file is a database: SQLite creates a missing file
    // and reads the header of an existing one only with the first query. A file of another kind
    // therefore fails at the header query below.
    if (!db.open()) {
        throw LogbookError(path, sql::reason_of(db.lastError()));
    }

    // Only reads until the file is known to be a logbook this program may write.
    QSqlQuery header =
        sql::run(db, path,
                 QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                                "(SELECT application_id FROM pragma_application_id), "
                                "(SELECT count(*) FROM sqlite_master)"));
    header.next();
    const int version = header.value(0).toInt();
    const int application_id = header.value(1).toInt();
    const qint64 objects = header.value(2).toLongLong();
    // Ends the read that the open statement holds; SQLite cannot change the journal mode while a
    // statement on the connection is still active.
    header.finish();
    if (version > SchemaVersion) {
        throw LogbookError(path, QStringLiteral("written by a newer version of the program "
                                                "(logbook version %1; this one reads up to %2); "
                                                "it is left as it is")
                                     .arg(version)
                                     .arg(SchemaVersion));
    }
    // A file just created has version 0, application id 0 and no objects, and passes. A database
    // with version 0 and, say, 4 tables was made by something else, as was one with a foreign
    // application id; both are refused before the journal mode is touched.
    if ((application_id != 0 && application_id != LogbookApplicationId) ||
        (version == 0 && objects > 0)) {
        throw LogbookError(path, QStringLiteral("not a logbook: an SQLite database of another "
                                                "program"));
    }

    QSqlQuery journal = sql::run(db, path, QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!journal.next() ||
        journal.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        throw LogbookError(path, QStringLiteral("SQLite cannot keep a write-ahead log for it"));
    }
    journal.finish();
    // In WAL mode NORMAL loses nothing committed when the program dies, only on a power cut,
    // and spares a disk flush per reception.
    sql::run(db, path, QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The version read above only decides whether to take the write lock at all. If two programs
    // open the same old file together, the second waits for the first, reads the raised version
    // inside its own transaction and skips the migration.
    if (version < SchemaVersion) {
        sql::in_write_transaction(db, path, [&] {
            // Another program may have brought the file up to date meanwhile.
            QSqlQuery now = sql::run(db, path, QStringLiteral("PRAGMA user_version"));
            now.next();
            const int current = now.value(0).toInt();
            // The statement is ended before migrate changes the schema under it.
            now.finish();
            if (current < SchemaVersion) {
                migrate(db, path, current);
            }
        });
    }
    // Reads the last page of the table, where a file cut short shows first.
    sql::run(db, path, QStringLiteral("SELECT max(id) FROM receptions")).next();
    return logbook;
}

AddOutcome Logbook::add(const Reception& reception) {
    // Decoding comes before the transaction, so a line that is no frame never makes other writers
    // wait.
    const std::optional<FrameReading> reading = read_frame(reception.line);
    if (!reading) {
        return AddOutcome::NotAFrame;
    }
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The duplicate check and the insert share one write transaction. Apart, two programs hearing
    // the same beacon could both find nothing logged and both insert it.
    return sql::in_write_transaction(db, path_, [&] {
        // Compares the line as read_frame returns it, which is also what gets stored, not the text
        // the caller passed in.
        if (already_logged(db, path_, reception, reading->line)) {
            return AddOutcome::AlreadyLogged;
        }
        const auto text_or_null = [](const QString& text) {
            // An empty callsign or locator becomes a typed null variant, stored as NULL rather
            // than as empty text.
            return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
        };
        // The values are bound by position: the 16 of them must stay in the order of the column
        // list, and a new column needs its name, its placeholder and its value at the same place.
        // A number the frame did not yield is stored as NULL.
        sql::run(
            db, path_,
            QStringLiteral("INSERT INTO receptions (line, heard_utc_ms, source_kind, "
                           "source_name, offset_s, log_line, confidences, station_callsign, "
                           "station_locator, battery_voltage_v, system_current_ma, "
                           "battery_temperature_c, uptime_min, antenna_deployment, "
                           "safe_mode_trigger, logged_utc_ms) "
                           "VALUES (?, ?, ?, coalesce(?, ''), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {reading->line, sql::nullable(reception.heard_utc_ms),
             source_kind_name(reception.source_kind), reception.source_name,
             sql::nullable(reception.offset_s), sql::nullable(reception.log_line),
             confidences_column(reception.confidences), text_or_null(reception.station.callsign),
             text_or_null(reception.station.locator), sql::nullable(reading->battery_voltage_v),
             sql::nullable(reading->system_current_ma),
             sql::nullable(reading->battery_temperature_c), sql::nullable(reading->uptime_min),
             reading->antenna_deployment_text, reading->safe_mode_trigger_text, now_utc_ms()});
        // Passes are spans of time, so a reception without a time joins none. Updating them in the
        // same transaction keeps other readers from seeing the reception without its pass.
        if (reception.heard_utc_ms) {
            add_to_passes(db, path_,
                          {source_kind_name(reception.source_kind), reception.source_name},
                          *reception.heard_utc_ms);
        }
        return AddOutcome::Added;
    });
}

// There is no transaction around the whole batch, as each add commits its own. If one throws, the
// receptions before it stay logged and the summary is lost; a second run counts those as already
// logged. Repeats within the batch are found the same way.
AddSummary Logbook::add_all(std::span<const Reception> receptions) {
    AddSummary summary;
    for (const Reception& reception : receptions) {
        switch (add(reception)) {
        case AddOutcome::Added:
            ++summary.added;
            break;
        case AddOutcome::AlreadyLogged:
            ++summary.already_logged;
            break;
        case AddOutcome::NotAFrame:
            ++summary.not_frames;
            break;
        }
    }
    return summary;
}

qint64 Logbook::count() const {
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT count(*) FROM receptions"));
    query.next();
    return query.value(0).toLongLong();
}

std::optional<LoggedReception> Logbook::reception(qint64 id) const {
    // The column list is the constant that the other queries returning whole receptions use too,
    // so the code reading the rows meets one column order.
    QSqlQuery query = sql::run(
        QSqlDatabase::database(connection_, false), path_,
        QStringLiteral("SELECT %1 FROM receptions WHERE id = ?").arg(ReceptionColumns), {id});
    if (!query.next()) {
        return std::nullopt;
    }
    return logged_reception_from(query);
}

std::vector<Pass> Logbook::passes(const std::optional<TimeRange>& range) const {
    // A pass counts when it overlaps the range, not only when it lies inside: for 100 to 200, a
    // pass from 50 to 120 is returned and one from 210 to 300 is not. Without a range the extreme
    // 64-bit values are bound, which lets every pass through with the same SQL.
    QSqlQuery query = sql::run(
        QSqlDatabase::database(connection_, false), path_,
        QStringLiteral("SELECT start_utc_ms, end_utc_ms, reception_count, source_kind, "
                       "source_name FROM passes WHERE start_utc_ms <= ? AND end_utc_ms >= ? "
                       "ORDER BY start_utc_ms, source_kind, source_name"),
        {range ? range->to_utc_ms : std::numeric_limits<qint64>::max(),
         range ? range->from_utc_ms : std::numeric_limits<qint64>::min()});
    std::vector<Pass> passes;
    while (query.next()) {
        // A source kind whose name is not recognised is shown as a text log, so the pass is still
        // listed.
        passes.push_back(
            {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toInt(),
             source_kind_from_name(query.value(3).toString()).value_or(SourceKind::TextLog),
             query.value(4).toString()});
    }
    return passes;
}

std::vector<LoggedReception> Logbook::receptions(const TimeRange& range) const {
    // Both ends of the range are included, and receptions without a time drop out because BETWEEN
    // is not true for NULL. The id settles the order of receptions heard in the same millisecond.
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT %1 FROM receptions WHERE heard_utc_ms "
                                              "BETWEEN ? AND ? ORDER BY heard_utc_ms, id")
                                   .arg(ReceptionColumns),
                               {range.from_utc_ms, range.to_utc_ms});
    return logged_receptions_from(query);
}

std::vector<LoggedReception> Logbook::receptions_of(const Pass& pass) const {
    // The time span alone would not do, since passes of different sources can overlap; kind and
    // name keep the others out.
    QSqlQuery query = sql::run(
        QSqlDatabase::database(connection_, false), path_,
        QStringLiteral("SELECT %1 FROM receptions WHERE source_kind = ? AND "
                       "source_name = coalesce(?, '') AND heard_utc_ms BETWEEN ? AND ? "
                       "ORDER BY heard_utc_ms, id")
            .arg(ReceptionColumns),
        {source_kind_name(pass.source_kind), pass.source_name, pass.start_utc_ms, pass.end_utc_ms});
    return logged_receptions_from(query);
}

std::vector<LoggedReception> Logbook::receptions_without_time() const {
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT %1 FROM receptions WHERE heard_utc_ms IS "
                                              "NULL ORDER BY id")
                                   .arg(ReceptionColumns));
    return logged_receptions_from(query);
}

std::vector<SeriesPoint> Logbook::series(Quantity quantity, const TimeRange& range) const {
    // The column name is one of the program's own, never text from outside.
    QSqlQuery query = sql::run(QSqlDatabase::database(connection_, false), path_,
                               QStringLiteral("SELECT heard_utc_ms, %1 FROM receptions WHERE "
                                              "heard_utc_ms BETWEEN ? AND ? ORDER BY heard_utc_ms")
                                   .arg(series_column(quantity)),
                               {range.from_utc_ms, range.to_utc_ms});
    std::vector<SeriesPoint> points;
    while (query.next()) {
        const QVariant value = query.value(1);
        points.push_back({query.value(0).toLongLong(),
                          value.isNull() ? std::nullopt : std::optional<double>(value.toDouble())});
    }
    return points;
}

int Logbook::remove(std::span<const qint64> ids) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    return sql::in_write_transaction(db, path_, [&] {
        int removed = 0;
        for (const qint64 id : ids) {
            // RETURNING hands back the source and time of the row as it is deleted, which the pass
            // update below needs and could not look up afterwards.
            QSqlQuery gone = sql::run(db, path_,
                                      QStringLiteral("DELETE FROM receptions WHERE id = ? "
                                                     "RETURNING source_kind, source_name, "
                                                     "heard_utc_ms"),
                                      {id});
            // An unknown id deletes nothing and is not counted. The same goes for a repeated one:
            // ids 7 and 7 give 1.
            if (!gone.next()) {
                continue;
            }
            ++removed;
            const SourceKey source{gone.value(0).toString(), gone.value(1).toString()};
            const QVariant time = gone.value(2);
            // Called after the values are copied out, as it discards the row, and before the
            // passes are rebuilt, so the delete is no longer active by then.
            gone.finish();
            // The pass it was in may have ended there, or now falls in two.
            if (!time.isNull()) {
                rebuild_passes(db, path_, source, TimeRange{time.toLongLong(), time.toLongLong()});
            }
        }
        return removed;
    });
}

} // namespace orvane::logbook
