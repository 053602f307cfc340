#pragma once

#include "app/decode_cli.hpp"

#include <iosfwd>

namespace orvane::cli {

/// `orvane-decode --share`: queues the logbook's new receptions and sends every queued one now
/// to the telemetry database, saying what became of each; with `dry_run` prints the requests
/// instead and changes nothing.
ExitStatus share_command(bool dry_run, std::ostream& out, std::ostream& err);

} // namespace orvane::cli
