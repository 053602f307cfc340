#pragma once

#include "output/settings_reader.hpp"
#include "sharing/maidenhead.hpp"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace orvane::sharing {

/// Everything a request to the telemetry database needs besides the reception, checked.
struct ShareConfig {
    QUrl url;                 ///< where each reception is posted
    int norad_id = 0;         ///< the satellite's catalogue number, positive
    QString callsign;         ///< the station's callsign, upper case
    GeoPosition position;     ///< the station, from LATITUDE/LONGITUDE or its locator's centre
    bool share_typed = false; ///< whether typed receptions are shared too
    QString program_version;  ///< sent with each reception
};

/// The checked settings, or one message per bad or missing value (and then no config).
struct ShareConfigCheck {
    std::optional<ShareConfig> config;
    QStringList problems;
};

/// Checks the sharing keys of "conf.ini" (SHARE itself is not looked at: the caller decides
/// whether sharing was asked for). LATITUDE and LONGITUDE, when given, are used in place of
/// LOCATOR's centre.
ShareConfigCheck check_share_settings(const output::Settings& settings,
                                      const QString& program_version);

} // namespace orvane::sharing
