#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::output {

/// What "conf.ini" can change without rebuilding the program.
struct Settings {
    QString ImagePath;             ///< capture folder, absolute, ending in the native separator
    bool ScreenshotVisible = true; ///< whether the screenshot button "S" is shown

    // Sharing receptions with the community telemetry database. The texts are kept as written
    // (trimmed; empty when absent) and checked where they are used, so that each bad one gets a
    // message of its own.
    bool share_enabled = false; ///< SHARE = yes
    bool share_typed = false;   ///< SHARE_TYPED = yes: typed lines are shared too
    QString share_url;          ///< SHARE_URL; empty means the default database
    QString norad_id;           ///< NORAD_ID, the satellite's catalogue number
    QString callsign;           ///< CALLSIGN of the station
    QString locator;            ///< LOCATOR, the station's Maidenhead locator
    QString latitude;           ///< LATITUDE of the station, decimal degrees
    QString longitude;          ///< LONGITUDE of the station, decimal degrees
};

/// Name of the settings file.
inline const QString SettingsFileName = QStringLiteral("conf.ini");

/// Largest "conf.ini" that is read; a bigger file is not a settings file and leaves the defaults.
inline constexpr qint64 SettingsFileLimit = 64 * 1024;

/// The settings without a file: captures go to `defaultImageFolder`, the button is shown.
Settings default_settings(const QString& defaultImageFolder);

/// Settings from the bytes of a "conf.ini". Keys match in any case; a relative IMAGE_PATH is
/// taken relative to `programFolder`. Text that is not UTF-8, holds NUL bytes or is larger than
/// `SettingsFileLimit` leaves the defaults, with captures in `defaultImageFolder` (the program
/// folder when empty).
Settings parse_settings(const QByteArray& content, const QString& programFolder,
                        const QString& defaultImageFolder = {});

/// Reads `settingsFile`; a missing, unreadable or unsuitable file leaves the defaults.
Settings read_settings_file(const QString& settingsFile, const QString& programFolder,
                            const QString& defaultImageFolder = {});

/// Reads "conf.ini" in `programFolder` (the folder of the executable).
Settings Read_Settings(const QString& programFolder);

} // namespace orvane::output
