#include "ui/piecewise_insert.hpp"

#include "ui/large_text.hpp"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace orvane::ui {

namespace {

/// Lines in one edit: few enough that those who follow the edits (the decode, the lines'
/// origins) read the lines it touched rather than the whole text again.
constexpr int PieceLines = 2000;

/// Time spent on pieces in one event-loop turn before the window gets its turn: long enough
/// that the turns' own cost stays small, short enough that the window answers at once.
constexpr qint64 TurnBudgetMs = 30;

} // namespace

PiecewiseInsert::PiecewiseInsert(const QTextCursor& cursor, QString text, QObject* parent)
    : QObject(parent), cursor_(cursor), selection_end_(cursor), text_(std::move(text)) {
    cursor_.setPosition(cursor.selectionStart());
    selection_end_.setPosition(cursor.selectionEnd());
    selection_size_ = cursor.selectionEnd() - cursor.selectionStart();
    selection_removed_ = selection_size_ == 0;
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &PiecewiseInsert::insert_turn);
    timer_.start();
}

int PiecewiseInsert::percent() const {
    const qsizetype whole = selection_size_ + text_.size();
    return whole == 0 ? 100 : static_cast<int>((removed_ + inserted_) * 100 / whole);
}

void PiecewiseInsert::pause() {
    timer_.stop();
}

void PiecewiseInsert::resume() {
    if (!done()) {
        timer_.start();
    }
}

void PiecewiseInsert::finish() {
    timer_.stop();
    if (done()) {
        return;
    }
    while (!done()) {
        next_piece();
    }
    emit progressed(100);
    emit finished();
}

void PiecewiseInsert::insert_turn() {
    QElapsedTimer turn;
    turn.start();
    while (!done()) {
        next_piece();
        if (turn.elapsed() >= TurnBudgetMs) {
            break;
        }
    }
    if (done()) {
        timer_.stop();
    }
    emit progressed(percent());
    if (done()) {
        emit finished();
    }
}

void PiecewiseInsert::next_piece() {
    if (selection_removed_) {
        insert_piece();
    } else {
        remove_piece();
    }
}

void PiecewiseInsert::remove_piece() {
    // From the end backwards: taken from its start, every line and frame after the piece
    // would move up at each piece.
    const QTextDocument& document = *cursor_.document();
    const int end = selection_end_.position();
    const QTextBlock last = document.findBlock(end);
    const QTextBlock first =
        document.findBlockByNumber(std::max(0, last.blockNumber() - PieceLines));
    const int from = std::max(cursor_.position(), first.position());
    QTextCursor piece(cursor_);
    piece.setPosition(from);
    piece.setPosition(end, QTextCursor::KeepAnchor);
    edit([&] { piece.removeSelectedText(); });
    removed_ += end - from;
    selection_removed_ = from == cursor_.position();
}

void PiecewiseInsert::insert_piece() {
    const qsizetype end = piece_end(text_, inserted_, PieceLines);
    piece_ = QStringView(text_).mid(inserted_, end - inserted_);
    edit([this] { cursor_.insertText(piece_.toString()); });
    piece_ = {};
    inserted_ = end;
}

void PiecewiseInsert::edit(const std::function<void()>& change) {
    // Every piece joins the first, so that one Undo takes the whole back.
    if (started_) {
        cursor_.joinPreviousEditBlock();
    } else {
        cursor_.beginEditBlock();
        started_ = true;
    }
    change();
    cursor_.endEditBlock();
}

} // namespace orvane::ui
