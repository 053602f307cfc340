#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception_export.hpp"
#include "output/write_result.hpp"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <variant>
#include <vector>

namespace orvane::ui {

/// What to export: chosen receptions by id, whole passes, or a time range.
using ExportSource =
    std::variant<std::vector<qint64>, std::vector<logbook::Pass>, logbook::TimeRange>;

enum class ExportFormat { Csv, Json };

/// How a CSV export writes fields and numbers.
enum class CsvStyle {
    CommaPoint,      ///< "," and "." whatever the locale
    SemicolonLocale, ///< ";" and the locale's decimal mark
};

/// Everything an export needs besides its receptions.
struct ExportSettings {
    ExportFormat format = ExportFormat::Csv;
    CsvStyle csv_style = CsvStyle::CommaPoint;
    QLocale locale;
    logbook::ExportOrigin origin;
};

/// The receptions `source` stands for, oldest first, each once; throws `logbook::LogbookError`.
std::vector<logbook::LoggedReception> receptions_to_export(const logbook::Logbook& logbook,
                                                           const ExportSource& source);

/// The bytes of the export file.
QByteArray export_bytes(const std::vector<logbook::LoggedReception>& receptions,
                        const ExportSettings& settings);

/// Exports `source` to `path` as a whole or not at all: a failed export keeps an earlier file.
/// Nothing is written when the logbook cannot be read; the reason is in the result.
output::WriteResult export_receptions(const logbook::Logbook& logbook, const ExportSource& source,
                                      const ExportSettings& settings, const QString& path);

/// The file name offered for an export: "orvane-1_20261222-0815.csv".
QString suggested_export_name(qint64 first_utc_ms, ExportFormat format);

} // namespace orvane::ui
