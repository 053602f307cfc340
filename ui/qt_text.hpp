#pragma once

#include <QString>
#include <string_view>

namespace orvane::ui {

/// `text`, UTF-8 as the decoder writes it, as a QString.
inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace orvane::ui
