#pragma once

#include <QString>

class QMimeData;

namespace orvane::ui {

/// A text file read for the input box, or why it could not be read.
struct TextFile {
    bool ok = false;
    QString text;  ///< the file's text, when ok
    QString error; ///< the reason, when not ok
};

/// Files above this size are refused: they cannot be a beacon log and would stall the window.
inline constexpr qint64 MaxTextFileBytes = 64LL * 1024 * 1024;

/// Reads the saved file `path` as text with the log reader's rules (`output::read_text_log`);
/// devices, pipes and sockets are refused, so that nothing blocks or runs without end, and so
/// is a file that is not text (see `output::looks_like_text`).
TextFile read_text_file(const QString& path);

/// The local file dropped with `mime`, or an empty string when it carries none.
QString dropped_file(const QMimeData& mime);

} // namespace orvane::ui
