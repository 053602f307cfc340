/*
 * Ties each unsure guess to its character by a text cursor that selects it, which Qt moves along
 * as the document is edited. The cursor alone cannot tell whether the character is still the one
 * marked, so `refresh` compares the two and drops or trims marks. `at`, `description` and
 * `selections` make no such check and rely on `refresh` having run after the last change.
 */
#include "ui/uncertain_marks.hpp"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace orvane::ui {

void UncertainMarks::add(int position, const morse::CharGuess& guess) {
    QTextCursor cursor(document_);
    cursor.setPosition(position);
    // The anchor stays in front of the character, and the other methods take it as the mark's
    // place. The character must already be in the document, as Qt refuses a position past its end.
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
    // A mark that was only trimmed counts as a change too, even when none is gone.
    changed = changed || gone != marks_.end();
    marks_.erase(gone, marks_.end());
    return changed;
}

// The pointer holds only until the next `add` or `refresh`, which may move the marks in memory.
const UncertainMarks::Mark* UncertainMarks::at(int position) const {
    const auto found = std::find_if(marks_.begin(), marks_.end(), [position](const Mark& mark) {
        return mark.cursor.anchor() == position;
    });
    return found == marks_.end() ? nullptr : &*found;
}

QString UncertainMarks::description() const {
    // A screen reader reads a description whole; past this many marks it only gives the count.
    constexpr std::size_t MaxListed = 20;
    if (marks_.empty()) {
        return {};
    }
    // Pointers are sorted instead of the marks, which stay in the order they were added.
    std::vector<const Mark*> ordered;
    for (const Mark& mark : marks_) {
        ordered.push_back(&mark);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const Mark* a, const Mark* b) { return a->cursor.anchor() < b->cursor.anchor(); });
    QStringList listed;
    for (std::size_t i = 0; i < ordered.size() && i < MaxListed; ++i) {
        const Mark& mark = *ordered[i];
        // The mark's own cursor stands after the character: for the sixth in a line it would give
        // position 7, not 6.
        QTextCursor start = mark.cursor;
        start.setPosition(mark.cursor.anchor());
        listed << QStringLiteral("line %1 position %2 (%3, %4 %, next %5)")
                      .arg(start.blockNumber() + 1)
                      .arg(start.positionInBlock() + 1)
                      .arg(QChar::fromLatin1(mark.guess.best))
                      .arg(std::lround(mark.guess.confidence * 100.0))
                      .arg(QChar::fromLatin1(mark.guess.next_best));
    }
    // With 23 marks, 20 are listed and this adds "and 3 more".
    if (ordered.size() > MaxListed) {
        listed << QStringLiteral("and %1 more").arg(ordered.size() - MaxListed);
    }
    const QString count = marks_.size() == 1
                              ? QStringLiteral("1 unsure letter")
                              : QStringLiteral("%1 unsure letters").arg(marks_.size());
    return count + QStringLiteral(": ") + listed.join(QStringLiteral(", "));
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
