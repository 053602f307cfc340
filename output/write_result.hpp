#pragma once

#include <QString>
#include <cstring>

namespace orvane::output {

/// Title of the message box that reports a failed write.
inline const QString ErrorTitle = QStringLiteral("Error");

/// Outcome of writing one file, for the status line and the message box.
struct WriteResult {
    bool ok = false;
    QString path;   ///< full native path of the file written or meant to be written
    QString reason; ///< the system's reason when `ok` is false
};

/// The system's wording of `error` (an errno value).
inline QString system_reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace orvane::output
