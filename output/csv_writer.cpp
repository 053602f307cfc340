#include "output/csv_writer.hpp"

#include "decoding/code_tables.hpp"
#include "decoding/quantity.hpp"
#include "output/atomic_file.hpp"
#include "output/number_text.hpp"

#include <QDir>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace orvane::output {

namespace {

constexpr char Separator = ';';
constexpr char LineEnd[] = "\r\n";

} // namespace

QString csv_path(const QString& folder) {
    QString path = QDir::toNativeSeparators(folder);
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return path + CsvFileName;
}

QByteArray csv_bytes(std::span<const FrameNumbers> frames, const QLocale& locale) {
    QByteArray csv;
    // Indices 7 to 21 have no quantity of their own, so their header fields stay empty.
    for (int i = 0; i < CsvFieldCount; ++i) {
        if (i < QuantityCount) {
            const std::string_view caption = QuantityCaptions[static_cast<std::size_t>(i)];
            csv.append(caption.data(), static_cast<qsizetype>(caption.size()));
        }
        csv.append(Separator);
    }
    csv.append(LineEnd);
    // A frame's numbers come from a few table rows: each row's text is made once, and the
    // fields without a quantity are one fixed text.
    const QByteArray zero = number_text(0.0, locale).toUtf8() + Separator;
    QByteArray unused_fields;
    for (int i = QuantityCount; i < CsvFieldCount; ++i) {
        unused_fields += zero;
    }
    unused_fields += LineEnd;
    const auto row_texts = [&locale](const auto& table) {
        std::vector<QByteArray> texts;
        for (const codes::CodeRow& row : table.rows) {
            texts.push_back(number_text(row.value, locale).toUtf8());
        }
        return texts;
    };
    const std::vector<QByteArray> voltage = row_texts(codes::BatteryVoltage);
    const std::vector<QByteArray> current = row_texts(codes::SystemCurrent);
    const std::vector<QByteArray> temperature = row_texts(codes::BatteryTemperature);
    // A value without a number leaves its field empty; the ";" keeps the columns.
    const auto field = [](QByteArray& into, const std::vector<QByteArray>& texts,
                          std::uint8_t row) {
        if (row != FrameNumbers::NoRow) {
            into += texts[row];
        }
        into += Separator;
    };
    csv.reserve(csv.size() + static_cast<qsizetype>(frames.size()) * 60);
    for (const FrameNumbers& frame : frames) {
        csv += zero;
        field(csv, voltage, frame.voltage_row);
        field(csv, current, frame.current_row);
        csv += zero;
        field(csv, temperature, frame.temperature_row);
        csv += zero;
        // Whole minutes: the digits number_text writes for a whole number, in any locale.
        std::array<char, 8> digits{};
        const auto written =
            std::to_chars(digits.data(), digits.data() + digits.size(), frame.uptime_minutes);
        csv.append(digits.data(), written.ptr - digits.data());
        csv += Separator;
        csv += unused_fields;
    }
    return csv;
}

QByteArray csv_bytes(const TLM_Table& table, const QLocale& locale) {
    std::vector<FrameNumbers> frames;
    frames.reserve(static_cast<std::size_t>(table.FrameCount()));
    for (int k = 1; k <= table.FrameCount(); ++k) {
        frames.push_back(frame_numbers(table.line(k)));
    }
    return csv_bytes(frames, locale);
}

WriteResult Write_CSV(const TLM_Table& table, const QString& path, const QLocale& locale) {
    return write_file_atomically(path, csv_bytes(table, locale));
}

QString csv_status_text(const WriteResult& result) {
    return result.path + (result.ok ? QStringLiteral(" has been written")
                                    : QStringLiteral(" has not been written"));
}

QString csv_error_text(const WriteResult& result) {
    return result.path + QStringLiteral(" could not be written:\n") + result.reason;
}

} // namespace orvane::output
