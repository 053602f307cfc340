/*
 * Turns a choice of receptions into a file in three steps: collect them from the logbook, format
 * them in memory, write the bytes. A logbook error in the first step ends the export before the
 * target path is touched.
 */
#include "ui/logbook_export.hpp"

#include "logbook/reception_browsing.hpp"
#include "output/atomic_file.hpp"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <set>

namespace orvane::ui {

std::vector<logbook::LoggedReception> receptions_to_export(const logbook::Logbook& logbook,
                                                           const ExportSource& source) {
    if (const auto* ids = std::get_if<std::vector<qint64>>(&source)) {
        return logbook::receptions_with_ids(logbook, *ids);
    }
    if (const auto* range = std::get_if<logbook::TimeRange>(&source)) {
        return logbook.receptions(*range);
    }
    // Reached when the two other alternatives are ruled out; a new one in `ExportSource` needs its
    // own branch above, or `std::get` throws.
    std::vector<logbook::LoggedReception> all;
    std::set<qint64> seen;
    for (const logbook::Pass& pass : std::get<std::vector<logbook::Pass>>(source)) {
        for (logbook::LoggedReception& r : logbook.receptions_of(pass)) {
            // Passes can share a reception, and `second` is true just for the first sight of an
            // id: passes with ids 4, 7 and 7, 9 give 4, 7, 9.
            if (seen.insert(r.id).second) {
                all.push_back(std::move(r));
            }
        }
    }
    // Passes come in the caller's order and may overlap in time, so the joined list is sorted;
    // receptions with equal times stay in the order collected.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.reception.heard_utc_ms < b.reception.heard_utc_ms;
    });
    return all;
}

QByteArray export_bytes(const std::vector<logbook::LoggedReception>& receptions,
                        const ExportSettings& settings) {
    // JSON takes the origin and ignores CSV style and locale; CSV does the reverse, and the locale
    // counts for `SemicolonLocale` alone.
    if (settings.format == ExportFormat::Json) {
        return logbook::receptions_json_document(receptions, settings.origin);
    }
    return logbook::receptions_csv(receptions,
                                   settings.csv_style == CsvStyle::CommaPoint
                                       ? logbook::CsvFormat::standard()
                                       : logbook::CsvFormat::for_locale(settings.locale));
}

output::WriteResult export_receptions(const logbook::Logbook& logbook, const ExportSource& source,
                                      const ExportSettings& settings, const QString& path) {
    std::vector<logbook::LoggedReception> receptions;
    try {
        receptions = receptions_to_export(logbook, source);
    } catch (const logbook::LogbookError& error) {
        return {false, path, error.message()};
    }
    return output::write_file_atomically(path, export_bytes(receptions, settings));
}

// The time is UTC to the minute, so 0 with CSV gives "orvane-1_19700101-0000.csv", and starts
// within one minute share a name.
QString suggested_export_name(qint64 first_utc_ms, ExportFormat format) {
    return QStringLiteral("orvane-1_%1.%2")
        .arg(QDateTime::fromMSecsSinceEpoch(first_utc_ms, Qt::UTC)
                 .toString(QStringLiteral("yyyyMMdd-HHmm")),
             format == ExportFormat::Json ? QStringLiteral("json") : QStringLiteral("csv"));
}

} // namespace orvane::ui
