/*
 * Writes logged receptions as a CSV table or as one JSON document, both returned as bytes for the
 * caller to store. For CSV each value is first turned into text, with the format's decimal mark,
 * and then quoted where needed, so a mark equal to the separator does not split a number. Absent
 * numbers become empty fields. For JSON each reception is left to reception_json, and the station
 * and satellite of the export's origin are put beside the list.
 */
#include "logbook/reception_export.hpp"

#include "logbook/reception_json.hpp"
#include "logbook/recording_start.hpp"
#include "output/number_text.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace orvane::logbook {

namespace {

// The fields in receptions_csv are matched to these names by position alone: a column added,
// removed or moved here must be changed there too.
const QStringList CsvHeader = {
    QStringLiteral("time_utc"),
    QStringLiteral("line"),
    QStringLiteral("battery_voltage_V"),
    QStringLiteral("battery_voltage_text"),
    QStringLiteral("system_current_mA"),
    QStringLiteral("system_current_text"),
    QStringLiteral("antenna_deployment"),
    QStringLiteral("battery_temperature_degC"),
    QStringLiteral("battery_temperature_text"),
    QStringLiteral("safe_mode_trigger"),
    QStringLiteral("uptime_min"),
    QStringLiteral("uptime_text"),
    QStringLiteral("source_kind"),
    QStringLiteral("source_name"),
    QStringLiteral("offset_s"),
    QStringLiteral("lowest_confidence"),
    QStringLiteral("station_callsign"),
    QStringLiteral("station_locator"),
};

QString quoted(const QString& field, QChar separator) {
    // Unquoted, a line break in a field would end the record early, and a separator would shift
    // the columns after it.
    const bool needs_quotes = field.contains(separator) || field.contains(QLatin1Char('"')) ||
                              field.contains(QLatin1Char('\r')) ||
                              field.contains(QLatin1Char('\n'));
    if (!needs_quotes) {
        return field;
    }
    // Inside quotes a quote is written twice: with a semicolon as separator, a;"b" becomes
    // "a;""b""".
    QString doubled = field;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString number(const std::optional<double>& value, const CsvFormat& format) {
    return value ? output::number_text(*value, format.decimal_mark) : QString();
}

/// Seconds into the recording to the millisecond: finer digits are the tone search's arithmetic,
/// not a time anyone measured, and only make the column hard to read.
QString milliseconds(const std::optional<double>& seconds, const CsvFormat& format) {
    if (!seconds) {
        return {};
    }
    // The C locale writes a point whatever the user's settings, which is then swapped for the
    // format's mark: 12.3456 with a comma gives 12,346.
    QString text = QLocale::c().toString(*seconds, 'f', 3);
    text.replace(QLatin1Char('.'), format.decimal_mark);
    return text;
}

std::optional<double> lowest(const std::vector<double>& confidences) {
    // min_element of an empty list gives end(), which must not be dereferenced.
    if (confidences.empty()) {
        return std::nullopt;
    }
    return *std::min_element(confidences.begin(), confidences.end());
}

} // namespace

CsvFormat CsvFormat::for_locale(const QLocale& locale) {
    // A semicolon stays clear of both the point and the comma as decimal marks, so numbers need no
    // quotes in such locales.
    return {QLatin1Char(';'), locale.decimalPoint()};
}

QByteArray receptions_csv(std::span<const LoggedReception> receptions, const CsvFormat& format) {
    const QString separator(format.separator);
    // Header and rows both pass through here, so each field is quoted by the same rule and each
    // record ends in CR LF. With no receptions the header line is the whole result.
    const auto line_of = [&](const QStringList& fields) {
        QStringList out;
        out.reserve(fields.size());
        for (const QString& field : fields) {
            out << quoted(field, format.separator);
        }
        return out.join(separator) + QStringLiteral("\r\n");
    };
    QString text = line_of(CsvHeader);
    for (const LoggedReception& logged : receptions) {
        const Reception& r = logged.reception;
        const FrameReading& f = logged.reading;
        text += line_of({
            r.heard_utc_ms ? utc_text(*r.heard_utc_ms) : QString(),
            f.line,
            number(f.battery_voltage_v, format),
            f.battery_voltage_text,
            number(f.system_current_ma, format),
            f.system_current_text,
            f.antenna_deployment_text,
            number(f.battery_temperature_c, format),
            f.battery_temperature_text,
            f.safe_mode_trigger_text,
            number(f.uptime_min, format),
            f.uptime_text,
            source_kind_name(r.source_kind),
            r.source_name,
            milliseconds(r.offset_s, format),
            number(lowest(r.confidences), format),
            r.station.callsign,
            r.station.locator,
        });
    }
    return text.toUtf8();
}

QByteArray receptions_json_document(std::span<const LoggedReception> receptions,
                                    const ExportOrigin& origin) {
    QJsonArray all;
    for (const LoggedReception& logged : receptions) {
        all.append(reception_json(logged.reception, logged.reading));
    }
    // QJsonObject sorts its keys, so the output has receptions, satellite, station whatever the
    // order here. An absent norad_id is written as null, so that the key is still there.
    const QJsonObject document{
        {QStringLiteral("station"),
         QJsonObject{{QStringLiteral("callsign"), origin.station.callsign},
                     {QStringLiteral("locator"), origin.station.locator}}},
        {QStringLiteral("satellite"),
         QJsonObject{{QStringLiteral("name"), origin.satellite},
                     {QStringLiteral("norad_id"),
                      origin.norad_id ? QJsonValue(*origin.norad_id) : QJsonValue()}}},
        {QStringLiteral("receptions"), all},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace orvane::logbook
