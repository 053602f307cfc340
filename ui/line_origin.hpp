#pragma once

#include "logbook/reception.hpp"

#include <QString>
#include <QTextBlockUserData>
#include <QtGlobal>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace orvane::ui {

/// Where a line of the beacon text came from and when, kept on its text block so that it
/// moves with the line while the text around it is edited.
struct LineOrigin {
    logbook::SourceKind kind = logbook::SourceKind::Typed;
    std::optional<qint64> utc_ms; ///< when it was heard or entered; unknown for a log file
    QString source_name;          ///< recording, sound input or log file; empty when typed
    std::optional<double> offset_s;
    std::optional<int> log_line;
    std::vector<double> confidences; ///< of a heard line
};

/// Gives `origin` to `block`, replacing what it had.
void set_line_origin(const QTextBlock& block, LineOrigin origin);

/// The origin of `block`; nothing for a block that has none (yet).
const LineOrigin* line_origin(const QTextBlock& block);

/// Marks the lines `added` characters from `position` touch that have no origin yet as typed
/// at `now_utc_ms`: connected to the document's contentsChange.
void mark_typed_lines(QTextDocument& document, int position, int added, qint64 now_utc_ms);

/// Marks every line of `document` as line 1, 2, ... of the log file `path`, time unknown.
void mark_log_lines(QTextDocument& document, const QString& path);

/// Marks the lines (block numbers) from `first` up to, not including, `end` as the lines
/// `first` + 1, ... of the log file `path`: a log that goes in a piece at a time.
void mark_log_lines(QTextDocument& document, const QString& path, int first, int end);

/// The line under a heard frame's text that tells when it was heard; empty for a line typed or
/// read from a log, and when the time is unknown.
QString heard_time_line(const LineOrigin& origin);

/// How many lines of `document` were heard (in a recording or from a sound input).
int heard_line_count(const QTextDocument& document);

/// The frames of `document` as receptions, each with its line's origin.
std::vector<logbook::Reception> receptions_in(const QTextDocument& document);

} // namespace orvane::ui
