#include "logbook/default_location.hpp"

#include <QDir>
#include <QStandardPaths>

namespace orvane::logbook {

QString default_logbook_path() {
    // The shared data folder, not the per-program one, whose name depends on how the program
    // names itself to Qt: the desktop program and the command-line tool share one logbook.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("orvane-decoder/logbook.sqlite"));
}

QString logbook_path(const QString& chosen) {
    return chosen.isEmpty() ? default_logbook_path() : chosen;
}

} // namespace orvane::logbook
