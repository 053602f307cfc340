#pragma once

#include "sharing/share_config.hpp"
#include "sharing/share_queue.hpp"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace orvane::sharing {

/// The form fields of one reception, in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;

/// The fields the telemetry database takes for one reception: noradID, source, timestamp
/// (UTC, ISO 8601 with milliseconds), frame (the line's bytes in upper-case hex), locator,
/// longitude ("12.345E"), latitude ("47.123N") and version.
FormFields sids_fields(const ShareConfig& config, const QueuedReception& reception);

/// `fields` as an application/x-www-form-urlencoded body.
QByteArray form_body(const FormFields& fields);

/// "12.345E" / "12.345W" for a longitude, "47.123N" / "47.123S" for a latitude.
QString degrees_text(double degrees, char positive, char negative);

} // namespace orvane::sharing
