#pragma once

#include "logbook/reception.hpp"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace orvane::logbook {

/// One source of receptions: its kind's name in the file and its file or device name.
struct SourceKey {
    QString kind;
    QString name;
};

// The passes table keeps the passes formed by the receptions, so that listing the passes of
// years of listening costs no more than reading them. Both calls run inside the caller's write
// transaction and throw `LogbookError` naming `path`.

/// Counts a reception of `source` heard at `utc_ms` in its pass: a pass of its own, a pass it
/// lengthens, or the two passes it joins into one.
void add_to_passes(const QSqlDatabase& db, const QString& path, const SourceKey& source,
                   qint64 utc_ms);

/// Works out anew the passes of `source` (of all sources when absent) that reach into
/// `range` (all time when absent) from the receptions there now, after receptions were removed
/// or when the table is first made.
void rebuild_passes(const QSqlDatabase& db, const QString& path,
                    const std::optional<SourceKey>& source, const std::optional<TimeRange>& range);

} // namespace orvane::logbook
