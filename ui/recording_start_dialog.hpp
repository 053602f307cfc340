#pragma once

#include "logbook/recording_start.hpp"

#include <QString>
#include <optional>

class QWidget;

namespace orvane::ui {

/// The note beside the start field: where the start shown comes from.
QString start_source_text(logbook::StartSource source);

/// Asks when the recording at `path` started, showing `found` (or, when the file tells none,
/// `guess` for the user to confirm): the start the user gave, or an unknown start when the user
/// says so. Nothing when the user cancels opening it.
std::optional<logbook::RecordingStart> ask_recording_start(QWidget* parent, const QString& path,
                                                           const logbook::RecordingStart& found,
                                                           const std::optional<qint64>& guess);

} // namespace orvane::ui
