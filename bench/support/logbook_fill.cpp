/*
 * Fills a new logbook file with random telemetry. Each line is drawn from a seeded generator and
 * parsed by read_frame, and the parsed values are stored beside it; reception_time supplies both
 * the time heard and the offset into the recording. The logbook must be opened first because the
 * inserts need its receptions table, and the passes are rebuilt after the last insert, before the
 * commit.
 */
#include "bench/support/logbook_fill.hpp"

#include "logbook/frame_reading.hpp"
#include "logbook/logbook.hpp"
#include "logbook/pass_cache.hpp"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <random>
#include <stdexcept>

namespace orvane::bench {

// The quotient picks the pass and the remainder the place in it, both from 0: with the defaults,
// index 65 is beacon 5 of pass 2, at 2 * 9,460,800 + 5 * 20,000 = 19,021,600 ms after the start.
// per_pass must not be 0.
qint64 reception_time(const PassPlan& plan, int index) {
    return plan.first_utc_ms + (index / plan.per_pass) * plan.pass_gap_ms +
           (index % plan.per_pass) * plan.beacon_gap_ms;
}

void fill_logbook(const QString& path, int receptions, const PassPlan& plan) {
    // The logbook makes the file and its schema; the rows go in through one prepared
    // statement in one transaction, which takes seconds where a million commits take minutes,
    // and the passes are worked out once at the end.
    logbook::Logbook::open(path);
    const QString name = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open() || !db.transaction()) {
            throw std::runtime_error("cannot fill the logbook");
        }
        QSqlQuery insert(db);
        // Values bind by position, so the addBindValue calls below must keep the order of the
        // question marks.
        insert.prepare(QStringLiteral(
            "INSERT INTO receptions (line, heard_utc_ms, source_kind, source_name, offset_s, "
            "confidences, station_callsign, battery_voltage_v, system_current_ma, "
            "battery_temperature_c, uptime_min, antenna_deployment, safe_mode_trigger, "
            "logged_utc_ms) VALUES (?, ?, 'recording', ?, ?, "
            "'[1,1,0.98,1,1,0.97,1,1,1,0.99]', 'DL1ABC', ?, ?, ?, ?, ?, ?, ?)"));
        std::mt19937 random(7);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        for (int i = 0; i < receptions; ++i) {
            QString line = QStringLiteral("T1");
            for (int c = 0; c < 8; ++c) {
                line += letters[static_cast<qsizetype>(random() % 36)];
            }
            const auto reading = logbook::read_frame(line);
            const qint64 time = reception_time(plan, i);
            // A reading without a value is stored as NULL, not as 0.
            const auto nullable = [](const std::optional<double>& v) {
                return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
            };
            insert.addBindValue(reading->line);
            insert.addBindValue(time);
            insert.addBindValue(
                QStringLiteral("/home/ann/passes/pass%1.ogg").arg(i / plan.per_pass));
            // i - i % per_pass is the first reception of the same pass: for i = 65 it is 60, which
            // gives 100.0 seconds.
            insert.addBindValue(
                static_cast<double>(time - reception_time(plan, i - i % plan.per_pass)) / 1000.0);
            insert.addBindValue(nullable(reading->battery_voltage_v));
            insert.addBindValue(nullable(reading->system_current_ma));
            insert.addBindValue(nullable(reading->battery_temperature_c));
            insert.addBindValue(nullable(reading->uptime_min));
            insert.addBindValue(reading->antenna_deployment_text);
            insert.addBindValue(reading->safe_mode_trigger_text);
            insert.addBindValue(time + 2000);
            if (!insert.exec()) {
                throw std::runtime_error(insert.lastError().text().toStdString());
            }
        }
        insert.finish();
        logbook::rebuild_passes(db, path, std::nullopt, std::nullopt);
        if (!db.commit()) {
            throw std::runtime_error("cannot fill the logbook");
        }
        db.close();
    }
    // The connection may only be removed once no QSqlDatabase or QSqlQuery uses it, which is why
    // both live in the inner block.
    QSqlDatabase::removeDatabase(name);
}

} // namespace orvane::bench
