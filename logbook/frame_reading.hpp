#pragma once

#include "logbook/reception.hpp"

#include <QString>
#include <optional>

namespace orvane::logbook {

/// Decodes one beacon line into its numbers and texts; nothing when the line is not a frame.
std::optional<FrameReading> read_frame(const QString& line);

} // namespace orvane::logbook
