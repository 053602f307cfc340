#include "sharing/sids_form.hpp"

#include <QUrlQuery>
#include <cmath>

namespace orvane::sharing {

QString degrees_text(double degrees, char positive, char negative) {
    return QString::number(std::abs(degrees), 'f', 3) +
           QLatin1Char(degrees < 0 ? negative : positive);
}

FormFields sids_fields(const ShareConfig& config, const QueuedReception& reception) {
    return {
        {QStringLiteral("noradID"), QString::number(config.norad_id)},
        {QStringLiteral("source"), config.callsign},
        {QStringLiteral("timestamp"), reception.heard_utc.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("frame"), QString::fromLatin1(reception.line.toUtf8().toHex().toUpper())},
        {QStringLiteral("locator"), QStringLiteral("longLat")},
        {QStringLiteral("longitude"), degrees_text(config.position.longitude, 'E', 'W')},
        {QStringLiteral("latitude"), degrees_text(config.position.latitude, 'N', 'S')},
        {QStringLiteral("version"), config.program_version},
    };
}

QByteArray form_body(const FormFields& fields) {
    // QUrlQuery leaves "+" and a few other characters as they are, which a form decoder would
    // read as a space; each name and value is therefore percent-encoded in full first.
    QUrlQuery query;
    for (const auto& [name, value] : fields) {
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query.query(QUrl::FullyEncoded).toLatin1();
}

} // namespace orvane::sharing
