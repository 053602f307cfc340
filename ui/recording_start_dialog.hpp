#pragma once

#include "logbook/recording_start.hpp"

#include <QString>
#include <optional>

class QWidget;

namespace orvane::ui {

/// What the user chose in the Recording Start dialog.
struct StartChoice {
    std::optional<qint64> utc_ms; ///< the start; none: only offsets are known
};

/// The note beside the start field: where the start shown comes from.
QString start_source_text(logbook::StartSource source);

/// Asks when the recording at `path` started, showing `found` (or, when the file tells none,
/// `guess` for the user to confirm). Nothing when the user cancels opening it.
std::optional<StartChoice> ask_recording_start(QWidget* parent, const QString& path,
                                               const logbook::RecordingStart& found,
                                               const std::optional<qint64>& guess);

} // namespace orvane::ui
