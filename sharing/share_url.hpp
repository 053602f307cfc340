#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace orvane::sharing {

/// Where receptions are shared when SHARE_URL is not set: the SatNOGS DB telemetry endpoint.
inline const QString DefaultShareUrl = QStringLiteral("https://db.satnogs.org/api/telemetry/");

/// Whether `host` (as in a URL) is this computer: "localhost", 127.0.0.0/8 or ::1.
bool is_loopback_host(const QString& host);

/// Why `url` is not a safe place to send receptions to, or nothing when it is: it must be an
/// absolute https address without user name, password or fragment; plain http only reaches
/// this computer (a local relay).
std::optional<QString> share_url_problem(const QUrl& url);

} // namespace orvane::sharing
