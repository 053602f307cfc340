#pragma once

#include "logbook/reception.hpp"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <optional>
#include <span>

namespace orvane::logbook {

/// How an exported CSV file separates fields and writes decimals.
struct CsvFormat {
    QChar separator = QLatin1Char(',');
    QString decimal_mark = QStringLiteral(".");

    /// Comma and point: what every spreadsheet reads when told the file is "English".
    static CsvFormat standard() { return {}; }
    /// Semicolon and the locale's decimal mark, as spreadsheets of that locale expect.
    static CsvFormat for_locale(const QLocale& locale);
};

/// The receptions as CSV (RFC 4180: CRLF line ends, fields with a separator, quote or line end
/// quoted): a header naming each column with its unit, then one line per reception with its
/// ISO 8601 UTC time, line, each quantity's number (empty where the code is unknown) and text,
/// source, recording offset, lowest character confidence and station.
QByteArray receptions_csv(std::span<const LoggedReception> receptions, const CsvFormat& format);

/// Who exports, for the head of a JSON export.
struct ExportOrigin {
    Station station;
    QString satellite = QStringLiteral("ORVANE-1");
    std::optional<int> norad_id;
};

/// The receptions as one JSON document: the station, the satellite and the receptions, each
/// with the fields `orvane-decode --json` prints.
QByteArray receptions_json_document(std::span<const LoggedReception> receptions,
                                    const ExportOrigin& origin);

} // namespace orvane::logbook
