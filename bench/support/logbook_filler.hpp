#pragma once

#include "logbook/logbook.hpp"

#include <QtGlobal>

namespace orvane::bench {

/// How many generated passes to add, from when, and how dense.
struct FillPlan {
    qint64 first_pass_utc_ms = 0;
    int passes = 124; ///< four a day for a month
    int receptions_per_pass = 20;
    qint64 pass_spacing_ms = 6 * 3600 * 1000;
    qint64 beacon_spacing_ms = 30 * 1000;
};

/// Adds generated passes to `logbook`, the same on every call: a recording or the live input,
/// slowly changing telemetry with a few unknown codes and unsure letters, in one transaction
/// (far faster than adding them one by one, for a million receptions). The number added.
qint64 fill_logbook(logbook::Logbook& logbook, const FillPlan& plan);

} // namespace orvane::bench
