#pragma once

#include "logbook/logbook.hpp"

#include <QDateTime>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

namespace orvane::sharing {

/// A reception heard in a recording at 08:15:`second`.120 UTC on 22 December 2026; without a
/// time when `second` is absent.
inline logbook::Reception
heard_reception(const QString& line, std::optional<int> second,
                logbook::SourceKind kind = logbook::SourceKind::Recording) {
    logbook::Reception reception;
    reception.line = line;
    if (second) {
        reception.heard_utc_ms =
            QDateTime(QDate(2026, 12, 22), QTime(8, 15, *second, 120), Qt::UTC).toMSecsSinceEpoch();
    }
    reception.source_kind = kind;
    reception.source_name = kind == logbook::SourceKind::Typed ? QString() : "pass.ogg";
    return reception;
}

/// The logged reception of `line`, with or without a time.
inline std::optional<logbook::LoggedReception> logged_line(const QString& path,
                                                           const QString& line) {
    const std::unique_ptr<logbook::Logbook> book = logbook::Logbook::open(path);
    auto all = book->receptions(
        logbook::TimeRange{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()});
    const auto untimed = book->receptions_without_time();
    all.insert(all.end(), untimed.begin(), untimed.end());
    for (const logbook::LoggedReception& logged : all) {
        if (logged.reception.line == line) {
            return logged;
        }
    }
    return std::nullopt;
}

/// The share state of `line` in the logbook at `path`.
inline std::optional<logbook::ShareState> share_state(const QString& path, const QString& line) {
    const auto logged = logged_line(path, line);
    return logged ? std::optional(logged->sharing.state) : std::nullopt;
}

} // namespace orvane::sharing
