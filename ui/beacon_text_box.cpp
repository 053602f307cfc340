#include "ui/beacon_text_box.hpp"

#include "ui/beacon_text.hpp"
#include "ui/beacon_text_layout.hpp"
#include "ui/large_text.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace orvane::ui {

BeaconTextBox::BeaconTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    auto* text = new QTextDocument(this);
    text->setDefaultFont(font());
    text->setDocumentLayout(new BeaconTextLayout(text));
    setDocument(text);
    text->documentLayout()->setPaintDevice(viewport());
}

void BeaconTextBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would put a line separator into the line: a new line on the screen, but the
    // same line of the document. It breaks the line as Enter does.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), Qt::Key_Return, event->modifiers() & ~Qt::ShiftModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BeaconTextBox::insertFromMimeData(const QMimeData* source) {
    // A read-only box takes nothing, as the toolkit's own paste does.
    if (source == nullptr || isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = with_line_feeds(source->text());
    if (is_large_text(text)) {
        emit large_text_pasted(text);
        return;
    }
    // Plain text only, as the toolkit takes it from the clipboard.
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

} // namespace orvane::ui
