#pragma once

#include <QString>
#include <QStringView>

namespace orvane::ui {

/// What brings a large text into the beacon box.
enum class LargeTextKind {
    Paste, ///< pasted or dropped text
    Open,  ///< a beacon log opened
};

/// True when `text` is large enough to go into the beacon box a piece at a time: the toolkit
/// would otherwise hold the window for seconds without a word.
bool is_large_text(QStringView text);

/// Where the piece of `text` that starts at `from` ends: after at most `max_lines` line breaks,
/// never between a CR and its LF, at the end of `text` at the latest.
qsizetype piece_end(QStringView text, qsizetype from, int max_lines);

/// The status line while a large text goes in: "Pasting … 45%", "Opening beacons.txt … 45%".
QString large_text_status(LargeTextKind kind, const QString& file_name, int percent);

} // namespace orvane::ui
