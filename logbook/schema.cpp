#include "logbook/schema.hpp"

#include "logbook/pass_cache.hpp"
#include "logbook/sql_statement.hpp"

#include <QStringList>
#include <array>

namespace orvane::logbook {

namespace {

// Each step takes a file from the version before it to its own; a released step never changes,
// because files of its version are out there.
const QStringList Version1 = {
    QStringLiteral(R"(CREATE TABLE receptions (
        id INTEGER PRIMARY KEY,
        line TEXT NOT NULL,
        heard_utc_ms INTEGER,
        source_kind TEXT NOT NULL,
        source_name TEXT NOT NULL,
        offset_s REAL,
        log_line INTEGER,
        confidences TEXT,
        station_callsign TEXT,
        station_locator TEXT,
        battery_voltage_v REAL,
        system_current_ma REAL,
        battery_temperature_c REAL,
        uptime_min REAL,
        antenna_deployment TEXT NOT NULL,
        safe_mode_trigger TEXT NOT NULL,
        logged_utc_ms INTEGER NOT NULL
    ))"),
    QStringLiteral("CREATE INDEX receptions_by_time ON receptions (heard_utc_ms)"),
    QStringLiteral("CREATE INDEX receptions_by_source ON receptions "
                   "(source_kind, source_name, heard_utc_ms)"),
    QStringLiteral("CREATE INDEX receptions_by_line ON receptions "
                   "(line, source_kind, source_name, heard_utc_ms)"),
    // For tools that read the file without this program: times as ISO 8601 text.
    QStringLiteral(R"(CREATE VIEW receptions_utc AS SELECT
        id, strftime('%Y-%m-%dT%H:%M:%fZ', heard_utc_ms / 1000.0, 'unixepoch') AS heard_utc,
        line, source_kind, source_name, offset_s, battery_voltage_v, system_current_ma,
        battery_temperature_c, uptime_min, antenna_deployment, safe_mode_trigger,
        station_callsign, station_locator, confidences
        FROM receptions)"),
};

const QStringList Version2 = {
    QStringLiteral("ALTER TABLE receptions ADD COLUMN share_state TEXT NOT NULL "
                   "DEFAULT 'not_shared'"),
    QStringLiteral("ALTER TABLE receptions ADD COLUMN share_attempts INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE receptions ADD COLUMN share_next_attempt_utc_ms INTEGER"),
    QStringLiteral("ALTER TABLE receptions ADD COLUMN shared_at_utc_ms INTEGER"),
    QStringLiteral("ALTER TABLE receptions ADD COLUMN share_status INTEGER"),
    QStringLiteral("ALTER TABLE receptions ADD COLUMN share_answer TEXT"),
    QStringLiteral("CREATE INDEX receptions_by_share_state ON receptions "
                   "(share_state, share_next_attempt_utc_ms)"),
};

// The passes, kept as receptions come and go; and the time index also carries the numbers, so
// that a chart's values are read from the index alone.
const QStringList Version3 = {
    QStringLiteral(R"(CREATE TABLE passes (
        id INTEGER PRIMARY KEY,
        source_kind TEXT NOT NULL,
        source_name TEXT NOT NULL,
        start_utc_ms INTEGER NOT NULL,
        end_utc_ms INTEGER NOT NULL,
        reception_count INTEGER NOT NULL
    ))"),
    QStringLiteral("CREATE INDEX passes_by_source ON passes "
                   "(source_kind, source_name, start_utc_ms)"),
    QStringLiteral("CREATE INDEX passes_by_time ON passes (start_utc_ms, end_utc_ms)"),
    QStringLiteral("DROP INDEX receptions_by_time"),
    QStringLiteral("CREATE INDEX receptions_by_time ON receptions (heard_utc_ms, "
                   "battery_voltage_v, system_current_ma, battery_temperature_c, uptime_min)"),
};

/// One version's statements, and what is worked out once they ran.
struct Step {
    const QStringList* statements;
    void (*then)(const QSqlDatabase& db, const QString& path);
};

void fill_passes(const QSqlDatabase& db, const QString& path) {
    rebuild_passes(db, path, std::nullopt, std::nullopt);
}

const std::array<Step, SchemaVersion> Steps = {
    Step{&Version1, nullptr},
    Step{&Version2, nullptr},
    Step{&Version3, fill_passes},
};

} // namespace

void migrate(const QSqlDatabase& db, const QString& path, int from_version) {
    for (int version = from_version + 1; version <= SchemaVersion; ++version) {
        const Step& step = Steps[static_cast<std::size_t>(version - 1)];
        for (const QString& statement : *step.statements) {
            sql::run(db, path, statement);
        }
        if (step.then != nullptr) {
            step.then(db, path);
        }
    }
    // PRAGMA takes no bound values; both numbers are the program's own constants.
    sql::run(db, path, QStringLiteral("PRAGMA application_id = %1").arg(LogbookApplicationId));
    sql::run(db, path, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
}

} // namespace orvane::logbook
