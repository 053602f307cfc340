/*
 * Adds generated passes to an open logbook through that logbook's own database connection. For
 * each reception it composes a ten-character line from smooth curves, parses it with read_frame
 * and stores the parsed values with it, so the columns agree with the text. Nothing is random:
 * everything follows from the pass and reception numbers. The inserts and the pass rebuild share
 * one transaction.
 */
#include "bench/support/logbook_filler.hpp"

#include "logbook/frame_reading.hpp"
#include "logbook/pass_cache.hpp"
#include "logbook/reception_rows.hpp"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvane::bench {

namespace {

// Rounds to the nearest letter and holds it within the first count letters: with a count of 26,
// 12.6 gives N and 27.2 gives Z.
QChar letter(double index, int count) {
    const int i = std::clamp(static_cast<int>(std::lround(index)), 0, count - 1);
    return QChar(u'A' + i);
}

QVariant nullable(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

qint64 fill_logbook(logbook::Logbook& logbook, const FillPlan& plan) {
    // The false keeps Qt from opening the connection here, so the logbook must already have it
    // open.
    QSqlDatabase db = QSqlDatabase::database(logbook.connection_name(), false);
    if (!db.transaction()) {
        throw std::runtime_error(db.lastError().text().toStdString());
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO receptions (line, heard_utc_ms, source_kind, source_name, offset_s, "
        "confidences, battery_voltage_v, system_current_ma, battery_temperature_c, uptime_min, "
        "antenna_deployment, safe_mode_trigger, logged_utc_ms) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 added = 0;
    for (int p = 0; p < plan.passes; ++p) {
        const qint64 start = plan.first_pass_utc_ms + p * plan.pass_spacing_ms;
        // Passes 0, 3, 6 and so on are live; the others get a recording name such as
        // pass_0001.ogg.
        const bool live = p % 3 == 0;
        const QString source = live ? QStringLiteral("hw:0")
                                    : QStringLiteral("pass_%1.ogg").arg(p, 4, 10, QChar(u'0'));
        // The battery drains over the month with a daily swing; the temperature follows.
        const double day = static_cast<double>(p) / 4.0;
        for (int r = 0; r < plan.receptions_per_pass; ++r) {
            // Numbers the receptions across passes, so the rare cases below do not fall at the
            // same place in each pass.
            const int n = p * plan.receptions_per_pass + r;
            const double phase = day * 0.9 + r * 0.05;
            QString line = QStringLiteral("T1");
            // The drain takes one letter every eight days; in plans much longer than the default
            // the sum drops below 0 and the clamp holds it at A.
            line += letter(12 + 6 * std::sin(phase) - day / 8, 26);
            // Now and then a current code that has no entry, as heard through noise.
            line += n % 41 == 7 ? QChar(u'V') : letter(8 + 5 * std::cos(phase * 1.3), 21);
            line += QChar(u'A');
            line += letter(9 + 5 * std::sin(phase + 1), 18);
            line += QChar(u'X');
            line += n % 97 == 3 ? QChar(u'B') : QChar(u'A');
            // The remainder keeps the uptime to two digits, padded as in 07, so the line stays ten
            // characters long.
            const int uptime = (r + p) % 100;
            line += QStringLiteral("%1").arg(uptime, 2, 10, QChar(u'0'));
            const std::optional<logbook::FrameReading> reading = logbook::read_frame(line);
            if (!reading) {
                throw std::logic_error("generated line is no frame: " + line.toStdString());
            }
            std::vector<double> confidences(10, 1.0);
            // The index runs from 2 to 9, which leaves the leading T1 at 1.0: n = 13 sets
            // character 7 to 0.6.
            confidences[static_cast<std::size_t>(2 + n % 8)] = n % 13 == 0 ? 0.6 : 0.99;
            const qint64 t = start + r * plan.beacon_spacing_ms;
            insert.addBindValue(reading->line);
            insert.addBindValue(t);
            insert.addBindValue(live ? QStringLiteral("live") : QStringLiteral("recording"));
            insert.addBindValue(source);
            // A live reception has no offset and stores NULL; in a recording, reception 5 at the
            // default spacing is at 150.0 seconds.
            insert.addBindValue(live ? QVariant(QMetaType::fromType<double>())
                                     : QVariant(r * plan.beacon_spacing_ms / 1000.0));
            insert.addBindValue(logbook::confidences_column(confidences));
            insert.addBindValue(nullable(reading->battery_voltage_v));
            insert.addBindValue(nullable(reading->system_current_ma));
            insert.addBindValue(nullable(reading->battery_temperature_c));
            insert.addBindValue(nullable(reading->uptime_min));
            insert.addBindValue(reading->antenna_deployment_text);
            insert.addBindValue(reading->safe_mode_trigger_text);
            insert.addBindValue(t);
            if (!insert.exec()) {
                // Undoes the rows this call has inserted so far, so a failed insert leaves none of
                // them behind.
                db.rollback();
                throw std::runtime_error(insert.lastError().text().toStdString());
            }
            ++added;
        }
    }
    insert.finish();
    logbook::rebuild_passes(db, logbook.path(), std::nullopt, std::nullopt);
    if (!db.commit()) {
        throw std::runtime_error(db.lastError().text().toStdString());
    }
    return added;
}

} // namespace orvane::bench
