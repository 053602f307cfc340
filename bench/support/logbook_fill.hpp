#pragma once

#include <QString>
#include <QtGlobal>

namespace orvane::bench {

/// How the receptions of a generated logbook are spread: passes of `per_pass` beacons
/// `beacon_gap_ms` apart, one pass every `pass_gap_ms`, from `first_utc_ms`.
struct PassPlan {
    qint64 first_utc_ms = 0;
    int per_pass = 30;
    qint64 beacon_gap_ms = 20'000;
    qint64 pass_gap_ms = 9'460'800; ///< 100,000 receptions a year, 30 a pass
};

/// Creates the logbook `path` (which must not exist) with `receptions` heard receptions of
/// random telemetry, written in one transaction as a long-used logbook would hold them.
void fill_logbook(const QString& path, int receptions, const PassPlan& plan = {});

/// The time of reception `index` under `plan`.
qint64 reception_time(const PassPlan& plan, int index);

} // namespace orvane::bench
