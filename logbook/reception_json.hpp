#pragma once

#include "logbook/reception.hpp"

#include <QJsonObject>

namespace orvane::logbook {

/// One reception as a JSON object: the line, its UTC time (ISO 8601, or null), the offset in
/// the recording, the source, every quantity with its value (null where the code is unknown),
/// unit and text line, and the confidences of a heard line.
QJsonObject reception_json(const Reception& reception, const FrameReading& reading);

} // namespace orvane::logbook
