#include "ui/uncertain_marks.hpp"

#include <QTextDocument>
#include <algorithm>

namespace orvane::ui {

void UncertainMarks::add(int position, const morse::CharGuess& guess) {
    QTextCursor cursor(document_);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    marks_.push_back({cursor, guess});
}

bool UncertainMarks::holds_its_character(Mark& mark, bool& changed) const {
    const int start = mark.cursor.anchor();
    const int length = mark.cursor.position() - start;
    // Replacing or deleting the character collapses the selection. Text typed right after it
    // joins the selection, which then shrinks back to the character.
    if (length < 1) {
        return false;
    }
    if (length > 1) {
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(start + 1, QTextCursor::KeepAnchor);
        changed = true;
    }
    return document_->characterAt(start) == QLatin1Char(mark.guess.best);
}

bool UncertainMarks::refresh() {
    bool changed = false;
    const auto gone = std::remove_if(marks_.begin(), marks_.end(), [&](Mark& mark) {
        return !holds_its_character(mark, changed);
    });
    changed = changed || gone != marks_.end();
    marks_.erase(gone, marks_.end());
    return changed;
}

const UncertainMarks::Mark* UncertainMarks::at(int position) const {
    const auto found = std::find_if(marks_.begin(), marks_.end(), [position](const Mark& mark) {
        return mark.cursor.anchor() == position;
    });
    return found == marks_.end() ? nullptr : &*found;
}

QList<QTextEdit::ExtraSelection> UncertainMarks::selections() const {
    QList<QTextEdit::ExtraSelection> list;
    list.reserve(static_cast<qsizetype>(marks_.size()));
    for (const Mark& mark : marks_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = mark.cursor;
        selection.format.setBackground(UncertainBackground);
        list.append(selection);
    }
    return list;
}

} // namespace orvane::ui
