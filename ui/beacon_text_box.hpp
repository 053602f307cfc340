#pragma once

#include <QPlainTextEdit>
#include <QString>

class QKeyEvent;
class QMimeData;

namespace orvane::ui {

/// The beacon text box. A large text pasted or dropped into it (`is_large_text`) is handed to
/// the window, which inserts it a piece at a time, instead of going in at once. Its document is
/// laid out by `BeaconTextLayout`.
class BeaconTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit BeaconTextBox(QWidget* parent = nullptr);

signals:
    /// `text` is to go in at the text cursor, replacing its selection.
    void large_text_pasted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace orvane::ui
