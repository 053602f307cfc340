#pragma once

#include <QByteArray>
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

/// The same text as a beacon log file holds it: UTF-8, every line break as LF.
QByteArray beacon_log_bytes(QStringView text);

} // namespace orvane::ui
