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

namespace {

/// The number text of every row of a code table.
template <std::size_t N>
std::vector<std::string> row_texts(const codes::CodeTable<N>& table, const QLocale& locale) {
    std::vector<std::string> texts;
    for (const codes::CodeRow& row : table.rows) {
        texts.push_back(number_text(row.value, locale).toStdString());
    }
    return texts;
}

} // namespace

CsvText::CsvText(const QLocale& locale)
    // A frame's numbers come from a few table rows: each row's text is made once, and the
    // fields without a quantity are one fixed text.
    : zero_(number_text(0.0, locale).toStdString() + Separator),
      voltage_(row_texts(codes::BatteryVoltage, locale)),
      current_(row_texts(codes::SystemCurrent, locale)),
      temperature_(row_texts(codes::BatteryTemperature, locale)) {
    // Indices 7 to 21 have no quantity of their own, so their header fields stay empty.
    for (int i = 0; i < CsvFieldCount; ++i) {
        if (i < QuantityCount) {
            text_ += QuantityCaptions[static_cast<std::size_t>(i)];
        }
        text_ += Separator;
    }
    text_ += LineEnd;
    for (int i = QuantityCount; i < CsvFieldCount; ++i) {
        unused_fields_ += zero_;
    }
    unused_fields_ += LineEnd;
}

void CsvText::add(const FrameNumbers& frame) {
    // A value without a number leaves its field empty; the ";" keeps the columns.
    const auto field = [this](const std::vector<std::string>& texts, std::uint8_t row) {
        if (row != FrameNumbers::NoRow) {
            text_ += texts[row];
        }
        text_ += Separator;
    };
    text_ += zero_;
    field(voltage_, frame.voltage_row);
    field(current_, frame.current_row);
    text_ += zero_;
    field(temperature_, frame.temperature_row);
    text_ += zero_;
    // Whole minutes: the digits number_text writes for a whole number, in any locale.
    std::array<char, 8> digits{};
    const auto written =
        std::to_chars(digits.data(), digits.data() + digits.size(), frame.uptime_minutes);
    text_.append(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
    text_ += Separator;
    text_ += unused_fields_;
}

QByteArray csv_bytes(std::span<const FrameNumbers> frames, const QLocale& locale) {
    CsvText csv(locale);
    csv.text().reserve(csv.text().size() + frames.size() * 60);
    for (const FrameNumbers& frame : frames) {
        csv.add(frame);
    }
    return QByteArray::fromStdString(csv.text());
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
