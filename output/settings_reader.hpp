#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::output {

/// What "conf.ini" can change without rebuilding the program.
struct Settings {
    QString image_path;             ///< capture folder, absolute, ending in the native separator
    bool screenshot_visible = true; ///< whether the screenshot button "S" is shown
    QString logbook_path; ///< LOGBOOK: the logbook file, absolute; empty for the default file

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

/// The settings without a file: captures go to `default_image_folder`, the button is shown.
Settings default_settings(const QString& default_image_folder);

/// Settings from the bytes of a "conf.ini". Keys match in any case; a relative IMAGE_PATH is
/// taken relative to `program_folder`. Text that is not UTF-8, holds NUL bytes or is larger than
/// `SettingsFileLimit` leaves the defaults, with captures in `default_image_folder` (the program
/// folder when empty).
Settings parse_settings(const QByteArray& content, const QString& program_folder,
                        const QString& default_image_folder = {});

/// Reads `settings_file`; a missing, unreadable or unsuitable file leaves the defaults.
Settings read_settings_file(const QString& settings_file, const QString& program_folder,
                            const QString& default_image_folder = {});

} // namespace orvane::output
