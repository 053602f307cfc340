/*
 * Judges an address in a fixed order of checks and returns the first objection, worded to follow
 * the setting's name.
 */
#include "sharing/share_url.hpp"

#include <QHostAddress>

namespace orvane::sharing {

bool is_loopback_host(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Names are not looked up: anything but a literal IP address gives a null address here and so
    // is not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> share_url_problem(const QUrl& url) {
    // "localhost:8000" parses with localhost as its scheme and no host, so only the host check
    // catches it.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return QStringLiteral("is not a web address like %1").arg(DefaultShareUrl);
    }
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        return QStringLiteral("is not an https address");
    }
    if (scheme == QLatin1String("http") && !is_loopback_host(url.host())) {
        return QStringLiteral("would send the receptions unencrypted to another computer: use "
                              "https (plain http only reaches this computer)");
    }
    // A password in conf.ini would be stored in the clear, and a name alone means nothing here.
    if (!url.userInfo().isEmpty()) {
        return QStringLiteral("holds a user name or password, which the database does not use");
    }
    if (url.hasFragment()) {
        return QStringLiteral("holds a fragment (#...), which no server sees");
    }
    return std::nullopt;
}

} // namespace orvane::sharing
