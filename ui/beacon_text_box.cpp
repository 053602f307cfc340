#include "ui/beacon_text_box.hpp"

#include "ui/beacon_text_layout.hpp"
#include "ui/large_text.hpp"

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

void BeaconTextBox::insertFromMimeData(const QMimeData* source) {
    // A read-only box takes nothing, as the toolkit's own paste does.
    if (source != nullptr && !isReadOnly() && source->hasText()) {
        const QString text = source->text();
        if (is_large_text(text)) {
            emit large_text_pasted(text);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace orvane::ui
