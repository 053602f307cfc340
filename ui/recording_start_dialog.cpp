/*
 * Asks for a recording's UTC start in a modal dialog and turns the answer into one of three
 * results: nothing on cancel, a default RecordingStart when the unknown box is ticked, or the
 * field's time marked Given. The field is filled from the caller's found start or guess, while the
 * note below it is worded from the found source alone. The answer is read from the widgets after
 * exec returns, while the dialog still lives on the stack.
 */
#include "ui/recording_start_dialog.hpp"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane::ui {

QString start_source_text(logbook::StartSource source) {
    switch (source) {
    case logbook::StartSource::Given:
        return QStringLiteral("As given.");
    case logbook::StartSource::Stamp:
        return QStringLiteral("From the recording's Broadcast Wave stamp.");
    case logbook::StartSource::FileName:
        return QStringLiteral("From the recorder's file name.");
    case logbook::StartSource::Unknown:
        break;
    }
    // Reached through Unknown's break and by a value matching no case, as the switch has no
    // default label.
    return QStringLiteral("The file does not say. This guess is when the file was last "
                          "written, less its length: check it, or tick \"Start unknown\".");
}

std::optional<logbook::RecordingStart> ask_recording_start(QWidget* parent, const QString& path,
                                                           const logbook::RecordingStart& found,
                                                           const std::optional<qint64>& guess) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RecordingStart"));
    dialog.setWindowTitle(QStringLiteral("Recording start"));
    auto* layout = new QVBoxLayout(&dialog);

    auto* question = new QLabel(
        QStringLiteral("When did %1 start (UTC)?").arg(QFileInfo(path).fileName()), &dialog);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* start = new QDateTimeEdit(&dialog);
    start->setObjectName(QStringLiteral("StartTime"));
    start->setTimeSpec(Qt::UTC);
    start->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    start->setAccessibleName(QStringLiteral("Recording start, UTC"));
    // A found time wins over the guess. With neither, this stays empty: the field falls back to
    // the current time and the unknown box starts ticked.
    const std::optional<qint64> shown = found.utc_ms ? found.utc_ms : guess;
    start->setDateTime(QDateTime::fromMSecsSinceEpoch(
        shown.value_or(QDateTime::currentMSecsSinceEpoch()), Qt::UTC));
    layout->addWidget(start);

    auto* note = new QLabel(start_source_text(found.source), &dialog);
    note->setObjectName(QStringLiteral("StartSource"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* unknown = new QCheckBox(QStringLiteral("Start &unknown: keep only the offsets"), &dialog);
    unknown->setObjectName(QStringLiteral("StartUnknown"));
    unknown->setChecked(!shown);
    // The box got its state before the connection below exists, so toggled cannot set the field's
    // first enabled state; later changes go through the signal.
    start->setEnabled(!unknown->isChecked());
    QObject::connect(unknown, &QCheckBox::toggled, start, &QWidget::setDisabled);
    layout->addWidget(unknown);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 50);

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    if (unknown->isChecked()) {
        // The tick overrides whatever time the disabled field still holds.
        return logbook::RecordingStart{};
    }
    // Accepting counts as the user's word, so the source becomes Given even when the shown time
    // was left untouched.
    return logbook::RecordingStart{start->dateTime().toMSecsSinceEpoch(),
                                   logbook::StartSource::Given};
}

} // namespace orvane::ui
