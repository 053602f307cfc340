// The main window's large texts: a paste or a log that goes into the input a piece at a time,
// with how far it is in the status line, the chart drawn once it is all in.
#include "ui/beacon_text_box.hpp"
#include "ui/form1.hpp"
#include "ui/line_origin.hpp"
#include "ui/piecewise_insert.hpp"

#include <QFileInfo>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <utility>

namespace orvane::ui {

void Form1::start_large_text(LargeTextKind kind, const QString& text, const QString& path) {
    finish_loading();
    QTextCursor at = Text2->textCursor();
    if (kind == LargeTextKind::Open) {
        at.select(QTextCursor::Document);
    }
    load_state_ = {kind, path, large_text_status(kind, QFileInfo(path).fileName(), 0)};
    // Typing meanwhile would land inside the text still to come; the box takes it afterwards.
    Text2->setReadOnly(true);
    load_ = std::make_unique<PiecewiseInsert>(at, text);
    connect(load_.get(), &PiecewiseInsert::progressed, this, &Form1::large_text_progressed);
    connect(load_.get(), &PiecewiseInsert::finished, this, &Form1::large_text_done);
    show_status();
}

void Form1::large_text_progressed(int percent) {
    load_state_.status =
        large_text_status(load_state_.kind, QFileInfo(load_state_.path).fileName(), percent);
    show_status();
}

void Form1::large_text_done() {
    if (load_state_.kind == LargeTextKind::Open) {
        Text2->moveCursor(QTextCursor::Start);
        HScroll1->setValue(1);
        set_status(QString());
        log_shown(load_state_.path, load_->text());
    } else {
        Text2->ensureCursorVisible();
    }
    // The chart of a million frames takes a while: it gets an event-loop turn of its own.
    QTimer::singleShot(0, this, &Form1::end_loading);
}

void Form1::end_loading() {
    // Already ended by finish_loading, or a new text is going in.
    if (!load_ || !load_->done()) {
        return;
    }
    load_.reset();
    Text2->setReadOnly(false);
    show_status();
    Text2_Change();
}

void Form1::finish_loading() {
    if (load_) {
        load_->finish();
        end_loading();
    }
}

void Form1::stop_loading() {
    if (load_) {
        load_.reset();
        Text2->setReadOnly(false);
        show_status();
    }
}

} // namespace orvane::ui
