#pragma once

#include <QSqlDatabase>
#include <QString>

namespace orvane::logbook {

/// The logbook file version this program writes (`PRAGMA user_version`).
/// 1: receptions; 2: their sharing state; 3: the passes, and the numbers in the time index.
inline constexpr int SchemaVersion = 3;

/// Marks a logbook among SQLite files (`PRAGMA application_id`), "ORVN".
inline constexpr int LogbookApplicationId = 0x4F52564E;

/// Brings the logbook in `db` from `from_version` to `SchemaVersion`, inside the caller's
/// write transaction; throws `LogbookError` naming `path`.
void migrate(const QSqlDatabase& db, const QString& path, int from_version);

} // namespace orvane::logbook
