#pragma once

#include <QString>

namespace orvane::logbook {

/// The logbook file when neither the command line nor the settings name one:
/// `$XDG_DATA_HOME/orvane-decoder/logbook.sqlite` (`~/.local/share/...` when unset).
QString default_logbook_path();

/// The logbook to use: `chosen` (from the command line or the settings) when given, else the
/// default file.
QString logbook_path(const QString& chosen);

} // namespace orvane::logbook
