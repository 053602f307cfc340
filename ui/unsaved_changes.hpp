#pragma once

#include <QString>
#include <functional>

namespace orvane::ui {

/// What the user answers when an action would drop text that is not saved.
enum class UnsavedAnswer {
    Save,    ///< save it first, then go on
    Discard, ///< go on without it
    Cancel,  ///< stay as it is
};

/// Whether an action that would drop the beacon text (Exit, opening a file or a recording)
/// may go on: at once without unsaved changes, else as the user answers `ask`; after Save only
/// when `save` succeeded (it fails, or the user cancels the file dialog, and nothing is lost).
bool may_drop_unsaved_text(bool modified, const std::function<UnsavedAnswer()>& ask,
                           const std::function<bool()>& save);

/// The question asked first, naming the log the text came from (its file name) if any and
/// how many heard lines the text holds, so that a user who typed nothing knows what is at stake.
QString unsaved_question(const QString& log_path, int heard_lines);

/// The status line when the beacon text gets changes that are not saved.
inline const QString UnsavedStatus = QStringLiteral("The beacon text has unsaved changes");

} // namespace orvane::ui
