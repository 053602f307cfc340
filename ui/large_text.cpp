#include "ui/large_text.hpp"

#include <QChar>

namespace orvane::ui {

namespace {

/// Above either, a text goes in a piece at a time; typing and ordinary pastes stay below.
constexpr qsizetype LargeTextLines = 20000;
constexpr qsizetype LargeTextChars = 1000000;

bool is_break(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == QChar::ParagraphSeparator;
}

} // namespace

bool is_large_text(QStringView text) {
    return text.size() > LargeTextChars || text.count(u'\n') > LargeTextLines;
}

qsizetype piece_end(QStringView text, qsizetype from, int max_lines) {
    int lines = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!is_break(unit)) {
            continue;
        }
        // A CR LF is one break, and the document would read its halves in two pieces as two.
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        }
        if (++lines == max_lines) {
            return i + 1;
        }
    }
    return text.size();
}

QString large_text_status(LargeTextKind kind, const QString& file_name, int percent) {
    const QString doing = kind == LargeTextKind::Paste ? QStringLiteral("Pasting")
                                                       : QStringLiteral("Opening ") + file_name;
    return QStringLiteral("%1 \u2026 %2%").arg(doing).arg(percent);
}

} // namespace orvane::ui
