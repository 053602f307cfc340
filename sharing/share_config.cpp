/*
 * Turns the sharing settings, which arrive as text, into a typed configuration.
 * `check_share_settings` goes through address, catalogue number, callsign and position in turn and
 * gathers a message for each bad value instead of stopping at the first, so the user can mend them
 * all at once. The helpers return nothing for bad input; only `position_from` writes messages
 * itself. A configuration is handed out only when no message was gathered.
 */
#include "sharing/share_config.hpp"

#include "sharing/share_url.hpp"

#include <QLocale>
#include <QRegularExpression>

namespace orvane::sharing {

namespace {

QString quoted(const QString& value) {
    return QStringLiteral("\"%1\"").arg(value);
}

// Nine digits at most keep the number within an `int`, so `toInt` cannot overflow. A text of zeros
// matches the pattern and is refused by the `id > 0` test.
std::optional<int> norad_id_from(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const int id = text.toInt();
    return id > 0 ? std::optional<int>(id) : std::nullopt;
}

// The pattern knows capitals only, so the caller must convert first. "DL1ABC/P" splits into "DL",
// "1", "AB", "C" and "/P".
bool is_callsign(const QString& upper) {
    // An optional country prefix, the prefix of one to three characters, a digit, a suffix
    // ending in a letter, and an optional "/P", "/MM" or similar.
    static const QRegularExpression callsign(QStringLiteral(
        "^(?:[A-Z0-9]{1,4}/)?[A-Z0-9]{1,3}[0-9][A-Z0-9]{0,3}[A-Z](?:/[A-Z0-9]{1,4})?$"));
    return callsign.match(upper).hasMatch();
}

/// Degrees from "47.123", "-47.123" or "47.123N" (`positive`/`negative` are the hemisphere
/// letters), when within `limit` degrees of 0.
std::optional<double> degrees_from(const QString& text, QChar positive, QChar negative,
                                   double limit) {
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)([0-9]{1,3}(?:\\.[0-9]+)?)\\s*([A-Za-z]?)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString sign = match.captured(1);
    // A null `QChar` stands for "no letter given"; the test for empty comes first because `[0]`
    // needs a character.
    const QChar hemisphere = match.captured(3).isEmpty() ? QChar() : match.captured(3)[0].toUpper();
    // A sign and a letter together are refused, since "-47.123S" could be read two ways. So is a
    // letter of the other axis, such as E in a latitude.
    if (!hemisphere.isNull() &&
        (!sign.isEmpty() || (hemisphere != positive && hemisphere != negative))) {
        return std::nullopt;
    }
    // The C locale reads the point as the decimal sign whatever language the system uses.
    double value = QLocale::c().toDouble(match.captured(2));
    if (sign == QLatin1String("-") || hemisphere == negative) {
        value = -value;
    }
    // Tested after the sign is applied, and the limits themselves pass: "90S" gives -90, "90.1S"
    // gives nothing.
    if (value < -limit || value > limit) {
        return std::nullopt;
    }
    return value;
}

/// The station's position, or a message in `problems`.
std::optional<GeoPosition> position_from(const output::Settings& settings, QStringList& problems) {
    const bool has_latitude = !settings.latitude.isEmpty();
    const bool has_longitude = !settings.longitude.isEmpty();
    // Coordinates take precedence: once either is set, LOCATOR is not looked at, even if the
    // coordinates turn out to be bad.
    if (has_latitude || has_longitude) {
        if (!has_longitude) {
            problems << QStringLiteral("LATITUDE is set but LONGITUDE is not");
            return std::nullopt;
        }
        if (!has_latitude) {
            problems << QStringLiteral("LONGITUDE is set but LATITUDE is not");
            return std::nullopt;
        }
        const std::optional<double> latitude =
            degrees_from(settings.latitude, QLatin1Char('N'), QLatin1Char('S'), 90);
        const std::optional<double> longitude =
            degrees_from(settings.longitude, QLatin1Char('E'), QLatin1Char('W'), 180);
        // Both values are tested before returning, so two bad coordinates give two messages.
        if (!latitude) {
            problems << QStringLiteral("LATITUDE %1 is not a latitude from -90 to 90 degrees "
                                       "(like 47.123, -47.123 or 47.123N)")
                            .arg(quoted(settings.latitude));
        }
        if (!longitude) {
            problems << QStringLiteral("LONGITUDE %1 is not a longitude from -180 to 180 degrees "
                                       "(like 12.345, -12.345 or 12.345W)")
                            .arg(quoted(settings.longitude));
        }
        if (!latitude || !longitude) {
            return std::nullopt;
        }
        return GeoPosition{*latitude, *longitude};
    }
    if (settings.locator.isEmpty()) {
        problems << QStringLiteral(
            "the station's position is not set: give LOCATOR, or LATITUDE and LONGITUDE");
        return std::nullopt;
    }
    // A locator gives the middle of its square: "JN58" covers 48 to 49 north and 10 to 12 east, so
    // the position is 48.5, 11.
    const std::optional<GeoPosition> centre = maidenhead_centre(settings.locator);
    if (!centre) {
        problems << QStringLiteral("LOCATOR %1 is not a Maidenhead locator of 4, 6 or 8 "
                                   "characters (like JN58 or JN58td)")
                        .arg(quoted(settings.locator));
    }
    return centre;
}

} // namespace

ShareConfigCheck check_share_settings(const output::Settings& settings,
                                      const QString& program_version) {
    ShareConfigCheck check;
    ShareConfig config;
    config.share_typed = settings.share_typed;
    config.program_version = program_version;

    // The default address goes through the same check as one from the settings, and the message
    // quotes whichever was used.
    const QString url_text = settings.share_url.isEmpty() ? DefaultShareUrl : settings.share_url;
    config.url = QUrl(url_text, QUrl::StrictMode);
    if (const std::optional<QString> problem = share_url_problem(config.url)) {
        check.problems << QStringLiteral("SHARE_URL %1 %2").arg(quoted(url_text), *problem);
    }

    if (settings.norad_id.isEmpty()) {
        check.problems << QStringLiteral(
            "NORAD_ID is not set: sharing needs the satellite's catalogue number");
    } else if (const std::optional<int> id = norad_id_from(settings.norad_id)) {
        config.norad_id = *id;
    } else {
        check.problems << QStringLiteral("NORAD_ID %1 is not a catalogue number (a whole number "
                                         "from 1 to 999999999)")
                              .arg(quoted(settings.norad_id));
    }

    // The configuration carries the callsign in capitals, while the message below quotes it as the
    // user typed it.
    config.callsign = settings.callsign.toUpper();
    if (settings.callsign.isEmpty()) {
        check.problems << QStringLiteral(
            "CALLSIGN is not set: sharing needs the station's callsign");
    } else if (!is_callsign(config.callsign)) {
        check.problems << QStringLiteral("CALLSIGN %1 is not a callsign (letters and digits with "
                                         "a digit inside, like DL1ABC or DL1ABC/P)")
                              .arg(quoted(settings.callsign));
    }

    const std::optional<GeoPosition> position = position_from(settings, check.problems);
    if (position) {
        config.position = *position;
    }
    // `position_from` adds a message whenever it returns nothing, so a configuration without a
    // real position cannot get past this test.
    if (check.problems.isEmpty()) {
        check.config = config;
    }
    return check;
}

} // namespace orvane::sharing
