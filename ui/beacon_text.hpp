#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string>

namespace orvane::ui {

/// The text of the input box as the decoder reads it: UTF-8, every line break as CR LF.
///
/// `text` is the document's raw text (`QTextDocument::toRawText`), whose non-breaking spaces
/// are still there: the decoder removes only U+0020, as for a file. Each line the user sees
/// ends in a paragraph or line separator (a pasted CR LF already became one break), or an LF
/// in plain text; each becomes CR LF. A lone surrogate becomes U+FFFD.
std::string beacon_text_utf8(QStringView text);

/// `text` with each line separator (U+2028) and paragraph separator (U+2029) made a line feed,
/// for the box: it starts a line of its own at each, and so frames are counted on the lines the
/// box shows, as the decoder and a saved log see them.
QString with_line_feeds(QString text);

/// The same text as a beacon log file holds it: UTF-8, every line break as LF.
QByteArray beacon_log_bytes(QStringView text);

} // namespace orvane::ui
