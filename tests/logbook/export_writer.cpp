// Writes the CSV export of two receptions, as the logbook window does, for the spreadsheet
// import check: export_writer FILE comma|semicolon LOCALE
#include "logbook/frame_reading.hpp"
#include "logbook/reception_export.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::cerr << "usage: export_writer FILE comma|semicolon LOCALE\n";
        return 2;
    }
    using namespace orvane::logbook;
    const qint64 start = QDateTime::fromString(QStringLiteral("2026-12-22T08:15:03Z"), Qt::ISODate)
                             .toMSecsSinceEpoch();
    std::vector<LoggedReception> rows;
    // A line with every number known, and one whose system current has no code.
    for (const auto& [line, offset] : {std::pair{"T1KCAJXA05", 0}, std::pair{"T1KVAJXA07", 60}}) {
        LoggedReception r;
        r.reception.line = QString::fromLatin1(line);
        r.reception.heard_utc_ms = start + offset * 1000;
        r.reception.source_kind = SourceKind::Recording;
        r.reception.source_name = QStringLiteral("pass, north.ogg");
        r.reception.offset_s = offset + 0.5;
        r.reception.confidences = {1, 1, 0.75, 1, 1, 1, 1, 1, 1, 1};
        r.reading = *read_frame(r.reception.line);
        rows.push_back(r);
    }
    const CsvFormat format = args[2] == QLatin1String("comma")
                                 ? CsvFormat::standard()
                                 : CsvFormat::for_locale(QLocale(args[3]));
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(receptions_csv(rows, format)) < 0) {
        std::cerr << "export_writer: " << file.errorString().toStdString() << '\n';
        return 1;
    }
    return 0;
}
