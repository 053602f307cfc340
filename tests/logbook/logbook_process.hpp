#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvane::logbook {

/// Time between the receptions the test writer logs.
inline constexpr qint64 WriterSpacingMs = 3000;

/// Runs the test writer program to its end; its standard output.
inline QString run_writer(const QStringList& arguments) {
    QProcess writer;
    writer.start(QStringLiteral(LOGBOOK_TEST_WRITER), arguments);
    writer.waitForFinished(120000);
    return QString::fromUtf8(writer.readAllStandardOutput());
}

} // namespace orvane::logbook
