#pragma once

#include <QDialog>

class QLabel;

namespace orvane::ui {

/// The Info window: the program's name, callsign, version and picture; shown, never modal.
class Form2 : public QDialog {
    Q_OBJECT

public:
    Form2();

    /// The version line as the window shows it.
    static QString version_text();

private:
    QLabel* label(const QRect& place, const QString& text, const QFont& font);
};

} // namespace orvane::ui
