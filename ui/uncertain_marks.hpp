#pragma once

#include "morse/heard_beacon.hpp"

#include <QColor>
#include <QList>
#include <QTextCursor>
#include <QTextEdit>
#include <vector>

class QTextDocument;

namespace orvane::ui {

/// Background of a character the decoder was unsure of.
inline const QColor UncertainBackground(255, 204, 102);

/// The characters of a text the decoder was unsure of, kept on those characters as the text
/// is edited around them, and dropped once the user replaces or deletes them.
///
/// The marks live beside the text (as extra selections), never in it, so the text stays plain
/// and nothing typed next to a mark takes on its colour.
class UncertainMarks {
public:
    /// A marked character.
    struct Mark {
        QTextCursor cursor; ///< selects the one character
        morse::CharGuess guess;
    };

    UncertainMarks() = default;
    explicit UncertainMarks(QTextDocument* document) : document_(document) {}

    /// Marks the character at `position`, which the decoder read as `guess.best`.
    void add(int position, const morse::CharGuess& guess);

    /// Drops the marks whose character was deleted or replaced, and shrinks back those that
    /// text typed right after them made longer; call after every change. True when a mark
    /// changed.
    bool refresh();

    /// The mark on the character at `position`, or nullptr.
    const Mark* at(int position) const;

    /// The marks as extra selections for the text box.
    QList<QTextEdit::ExtraSelection> selections() const;

    std::size_t size() const { return marks_.size(); }

    /// What a screen reader is told about the marks, in text order: "2 unsure letters: line 1
    /// position 6 (D, 52 %, next H), line 3 position 4 (S, 61 %, next H)"; empty without marks.
    QString description() const;

private:
    bool holds_its_character(Mark& mark, bool& changed) const;

    QTextDocument* document_ = nullptr;
    std::vector<Mark> marks_;
};

} // namespace orvane::ui
