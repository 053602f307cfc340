#include "ui/piecewise_insert.hpp"

#include "ui/large_text.hpp"

#include <QElapsedTimer>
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

PiecewiseInsert::PiecewiseInsert(QTextCursor cursor, QString text, QObject* parent)
    : QObject(parent), cursor_(std::move(cursor)), text_(std::move(text)) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &PiecewiseInsert::insert_turn);
    timer_.start();
}

int PiecewiseInsert::percent() const {
    return text_.isEmpty() ? 100 : static_cast<int>(inserted_ * 100 / text_.size());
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
        insert_piece();
    }
    emit progressed(100);
    emit finished();
}

void PiecewiseInsert::insert_turn() {
    QElapsedTimer turn;
    turn.start();
    do {
        insert_piece();
    } while (!done() && turn.elapsed() < TurnBudgetMs);
    if (done()) {
        timer_.stop();
    }
    emit progressed(percent());
    if (done()) {
        emit finished();
    }
}

void PiecewiseInsert::insert_piece() {
    const qsizetype end = piece_end(text_, inserted_, PieceLines);
    // Every piece joins the first, so that one Undo takes the whole text out again.
    if (started_) {
        cursor_.joinPreviousEditBlock();
    } else {
        cursor_.beginEditBlock();
        started_ = true;
    }
    piece_ = QStringView(text_).mid(inserted_, end - inserted_);
    cursor_.insertText(piece_.toString());
    cursor_.endEditBlock();
    piece_ = {};
    inserted_ = end;
}

} // namespace orvane::ui
