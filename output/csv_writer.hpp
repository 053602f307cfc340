#pragma once

#include "decoding/frame_table.hpp"
#include "decoding/frame_text.hpp"
#include "output/write_result.hpp"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <span>
#include <string>
#include <vector>

namespace orvane::output {

/// Name of the CSV file in its folder.
inline const QString CsvFileName = QStringLiteral("nubrel_telemetry.csv");

/// Number of fields in every CSV line: quantity indices 0 to 21.
inline constexpr int CsvFieldCount = 22;

/// The CSV path in `folder`: the folder, the native separator, "nubrel_telemetry.csv".
QString csv_path(const QString& folder);

/// The text of a CSV file made a line at a time, so that it can be written as the frames come:
/// the bytes of `csv_bytes`, gathered until the caller takes them.
class CsvText {
public:
    /// Starts with the header; the numbers will be in `locale`'s number text.
    explicit CsvText(const QLocale& locale);

    /// Adds the line of one frame.
    void add(const FrameNumbers& frame);

    /// The text added since it was last cleared; the caller writes it out and clears it.
    std::string& text() { return text_; }

private:
    std::string text_;
    std::string zero_;          ///< a field holding 0
    std::string unused_fields_; ///< the fields without a quantity and the line end
    std::vector<std::string> voltage_;
    std::vector<std::string> current_;
    std::vector<std::string> temperature_;
};

/// The CSV file's bytes: a header of the quantity captions, then `Value[0..21]` of frames
/// 1 to `FrameCount` in `locale`'s number text, an unknown value as an empty field; every field
/// ends in ";", every line in CR LF.
QByteArray csv_bytes(const TLM_Table& table, const QLocale& locale);

/// The same for frames kept as their numbers only.
QByteArray csv_bytes(std::span<const FrameNumbers> frames, const QLocale& locale);

/// Writes the CSV file at `path` as a whole: on failure an earlier file stays as it was.
WriteResult Write_CSV(const TLM_Table& table, const QString& path, const QLocale& locale);

/// Status line text after an export: "<path> has been written" or that it has not been.
QString csv_status_text(const WriteResult& result);

/// Message box text for a failed export, naming the path and the reason.
QString csv_error_text(const WriteResult& result);

} // namespace orvane::output
