#pragma once

#include <QStringView>
#include <string>

namespace orvane::ui {

/// The text of the input box as the decoder reads it: UTF-8, every line break as CR LF.
///
/// The input box keeps each line the user sees as a line ended by LF (a pasted CR LF already
/// became one break), so each LF becomes CR LF; a lone surrogate becomes U+FFFD.
std::string beacon_text_utf8(QStringView plain_text);

} // namespace orvane::ui
