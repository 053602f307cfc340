// The main window's files: opening logs and recordings (menu, drop, Open Recent), saving the
// beacon text, and asking before text that is not saved would be dropped.
#include "logbook/recording_start.hpp"
#include "output/atomic_file.hpp"
#include "output/output_paths.hpp"
#include "output/write_result.hpp"
#include "ui/beacon_text.hpp"
#include "ui/beacon_text_box.hpp"
#include "ui/form1.hpp"
#include "ui/heard_text.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/line_origin.hpp"
#include "ui/piecewise_insert.hpp"
#include "ui/text_file.hpp"
#include "ui/unsaved_changes.hpp"
#include "ui/window_memory.hpp"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <optional>
#include <utility>

namespace orvane::ui {

namespace {

const QString LogFilter = QStringLiteral("Beacon logs (*.txt *.log);;All files (*)");
const QString DefaultLogName = QStringLiteral("beacons.txt");

/// Replaces the whole text of `box` through a cursor, so that Undo brings back what it held.
void replace_text(QPlainTextEdit& box, const QString& text) {
    QTextCursor cursor(box.document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

} // namespace

std::optional<QString> Form1::read_log(const QString& path) {
    TextFile file = read_text_file(path);
    if (!file.ok) {
        show_error(QStringLiteral("%1 could not be read:\n%2")
                       .arg(QDir::toNativeSeparators(path), file.error));
        return std::nullopt;
    }
    return with_line_feeds(std::move(file.text));
}

void Form1::replace_beacon_text(const QString& text, const std::vector<LineOrigin>& origins) {
    finish_loading();
    replace_text(*Text2, with_line_feeds(text));
    QTextBlock block = Text2->document()->begin();
    for (const LineOrigin& origin : origins) {
        if (!block.isValid()) {
            break;
        }
        set_line_origin(block, origin);
        block = block.next();
    }
    Text2->moveCursor(QTextCursor::Start);
    // A new text starts at its first frame, and what was said about the last one is gone.
    HScroll1->setValue(1);
    set_status(QString());
}

void Form1::show_log(const QString& path, const QString& text) {
    if (is_large_text(text)) {
        start_large_text(LargeTextKind::Open, text, path);
        return;
    }
    replace_beacon_text(text);
    mark_log_lines(*Text2->document(), path);
    log_shown(path, text);
}

void Form1::log_shown(const QString& path, const QString& text) {
    log_path_ = QFileInfo(path).absoluteFilePath();
    // The file's own text: the document's copy of a million lines would hold the window.
    saved_text_ = text;
    Text2->document()->setModified(false);
}

bool Form1::load_file(const QString& path) {
    const std::optional<QString> text = read_log(path);
    if (text) {
        show_log(path, *text);
    }
    return text.has_value();
}

bool Form1::open_file(const QString& path) {
    return open_file(path, false);
}

bool Form1::open_file(const QString& path, bool ask_recording_start,
                      std::optional<DialogKind> chosen_in) {
    // What is asked and saved below is about the whole text.
    finish_loading();
    const auto remember_folder = [&] {
        if (chosen_in) {
            memory_->remember_folder(*chosen_in, path);
        }
    };
    if (is_recording_file(path)) {
        // Refused before anything is asked or dropped, so that the text, Listen and the
        // logbook's source stay as they were.
        if (const std::optional<QString> refusal =
                recording_refusal(hearing_->listening(), hearing_->reading_recording())) {
            show_error(*refusal);
            return false;
        }
        // A file that cannot be read is refused before anything is asked or dropped.
        if (const std::optional<QString> refused = unopenable_recording_text(path)) {
            show_error(*refused);
            return false;
        }
        // Readable: the user's answers to the questions below do not make its folder wrong.
        remember_folder();
        // The start is asked before the text is given up, so that cancelling that question
        // keeps the text as it is.
        std::optional<logbook::RecordingStart> start;
        if (ask_recording_start) {
            start = hearing_->ask_start(path);
            if (!start) {
                return false;
            }
        }
        if (!may_drop_text()) {
            return false;
        }
        // Still changed here means the changes were discarded: the recording's lines go after
        // the text as last saved. They come from the reader's thread only after this returns.
        const bool discarded = Text2->document()->isModified();
        if (!hearing_->open_recording(path, start)) {
            return false;
        }
        if (discarded) {
            replace_text(*Text2, saved_text_);
            Text2->document()->setModified(false);
        }
    } else {
        // A file that cannot be read is refused before anything is asked or dropped.
        const std::optional<QString> text = read_log(path);
        if (!text) {
            return false;
        }
        remember_folder();
        if (!may_drop_text()) {
            return false;
        }
        show_log(path, *text);
    }
    memory_->add_recent_file(path);
    return true;
}

bool Form1::may_drop_text() {
    const auto ask = [this] {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Unsaved changes"),
            unsaved_question(log_path_, heard_line_count(*Text2->document())),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        return answer == QMessageBox::Save      ? UnsavedAnswer::Save
               : answer == QMessageBox::Discard ? UnsavedAnswer::Discard
                                                : UnsavedAnswer::Cancel;
    };
    // A paste still going in is a change even before its first piece is in.
    const bool modified =
        Text2->document()->isModified() || (loading() && load_state_.kind == LargeTextKind::Paste);
    return may_drop_unsaved_text(modified, ask, [this] { return save(); });
}

bool Form1::save() {
    return log_path_.isEmpty() ? save_as() : save_log(log_path_);
}

bool Form1::save_as() {
    const QString suggested = log_path_.isEmpty()
                                  ? QDir(dialog_folder(DialogKind::Log)).filePath(DefaultLogName)
                                  : log_path_;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save beacon log"), suggested, LogFilter);
    if (path.isEmpty()) {
        return false;
    }
    if (!save_log(path)) {
        return false;
    }
    // Only a folder the log could be written to is offered again.
    memory_->remember_folder(DialogKind::Log, path);
    return true;
}

bool Form1::save_log(const QString& path) {
    finish_loading();
    const QString text = Text2->document()->toRawText();
    const output::WriteResult written = output::write_file_atomically(path, beacon_log_bytes(text));
    if (!written.ok) {
        set_status(written.path + QStringLiteral(" has not been saved"));
        show_error(written.path + QStringLiteral(" could not be written:\n") + written.reason);
        return false;
    }
    log_path_ = QFileInfo(path).absoluteFilePath();
    saved_text_ = text;
    Text2->document()->setModified(false);
    memory_->add_recent_file(log_path_);
    set_status(written.path + QStringLiteral(" has been saved"));
    return true;
}

void Form1::Text2_ModifiedChanged(bool modified) {
    if (modified) {
        set_status(UnsavedStatus);
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // A log being opened is on disk whole, and the text it replaces was asked about before.
    if (loading() && load_state_.kind == LargeTextKind::Open) {
        stop_loading();
        event->accept();
        return;
    }
    // No more of a paste goes in while the question is open; Save takes the rest in first.
    if (load_) {
        load_->pause();
    }
    if (may_drop_text()) {
        stop_loading();
        event->accept();
    } else {
        if (load_) {
            load_->resume();
        }
        event->ignore();
    }
}

QString Form1::dialog_folder(DialogKind kind) const {
    // Before any folder is remembered, where the CSV goes: the program's folder only when it
    // can be written (never /usr/bin of an installed program), else Documents.
    return memory_->folder(kind, output::writable_output_folder(program_folder_));
}

void Form1::choose_text_file() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open beacon log"),
                                     dialog_folder(DialogKind::Log), LogOrRecordingFilter);
    if (!path.isEmpty()) {
        open_file(path, false, DialogKind::Log);
    }
}

void Form1::choose_recording() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open recording"),
                                     dialog_folder(DialogKind::Recording), RecordingFilter);
    if (!path.isEmpty()) {
        open_file(path, true, DialogKind::Recording);
    }
}

void Form1::fill_recent_menu() {
    recent_menu_->clear();
    const QStringList files = memory_->recent_files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QAction* item = recent_menu_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        connect(item, &QAction::triggered, this, [this, path] { open_recent_file(path); });
    }
    if (files.isEmpty()) {
        recent_menu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
    }
}

void Form1::open_recent_file(const QString& path) {
    if (!QFileInfo::exists(path)) {
        memory_->remove_recent_file(path);
        show_error(QStringLiteral("%1 is no longer there.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    open_file(path);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // The text boxes would insert a dropped file's name; the window loads the file instead.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() != nullptr && !dropped_file(*drop->mimeData()).isEmpty()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && !dropped_file(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QString path = event->mimeData() ? dropped_file(*event->mimeData()) : QString();
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    open_file(path);
}

} // namespace orvane::ui
