#include "output/csv_writer.hpp"

#include "decoding/quantity.hpp"
#include "output/atomic_file.hpp"
#include "output/number_text.hpp"

#include <QDir>
#include <map>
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
    // A log has few distinct numbers: each is written once and copied from then on.
    std::map<double, QByteArray> texts;
    const auto text_of = [&](double value) -> const QByteArray& {
        auto found = texts.find(value);
        if (found == texts.end()) {
            found = texts.emplace(value, number_text(value, locale).toUtf8()).first;
        }
        return found->second;
    };
    csv.reserve(csv.size() + static_cast<qsizetype>(frames.size()) * 56);
    for (const FrameNumbers& frame : frames) {
        for (int i = 0; i < CsvFieldCount; ++i) {
            // A value without a number leaves its field empty; the ";" keeps the columns.
            const double value = i < QuantityCount ? frame.value(static_cast<Quantity>(i)) : 0.0;
            if (is_known(value)) {
                csv.append(text_of(value));
            }
            csv.append(Separator);
        }
        csv.append(LineEnd);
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
