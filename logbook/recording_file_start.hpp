#pragma once

#include "logbook/recording_start.hpp"

#include <QString>
#include <optional>

namespace orvane::logbook {

/// The start of the recording at `path`: `given` when there is one, else the file's Broadcast
/// Wave stamp, else what its name says.
RecordingStart start_of_recording_file(const QString& path,
                                       const std::optional<qint64>& given = std::nullopt);

/// A start for the user to confirm when the file tells none: its modification time less its
/// length; nothing when it is no sound file.
std::optional<qint64> guessed_start_of_recording_file(const QString& path);

} // namespace orvane::logbook
