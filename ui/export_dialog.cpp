/*
 * Runs two modal dialogs in a row and gathers the answers into one ChosenExport: first what to
 * export and in which format, then the file to put it in. No export is written here; the caller
 * gets source, settings and path. Cancelling either dialog returns nothing. Format and separator
 * are stored between the two, so they are remembered even when the file dialog is cancelled, while
 * the folder is stored only once a path is chosen.
 */
#include "ui/export_dialog.hpp"

#include "ui/pass_list_model.hpp"
#include "ui/window_settings.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace orvane::ui {

namespace {

// These are the radio buttons' ids in the button group, and checkedId() hands them back after the
// dialog closes.
enum Scope { SelectedRows, SelectedPasses, TimeRange };

} // namespace

std::optional<ChosenExport> ask_for_export(QWidget* parent, const ExportChoices& choices) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setWindowTitle(QStringLiteral("Export receptions"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* scope = new QButtonGroup(&dialog);
    const auto add_scope = [&](int id, const QString& text, bool enabled) {
        auto* button = new QRadioButton(text, &dialog);
        button->setEnabled(enabled);
        scope->addButton(button, id);
        layout->addWidget(button);
    };
    add_scope(SelectedRows,
              QStringLiteral("The &selected receptions (%1)").arg(choices.selected_ids.size()),
              !choices.selected_ids.empty());
    add_scope(SelectedPasses,
              QStringLiteral("The selected &passes (%1)").arg(choices.selected_passes.size()),
              !choices.selected_passes.empty());
    add_scope(
        TimeRange,
        QStringLiteral("Everything &from %1 to %2 UTC")
            .arg(utc_display(choices.range.from_utc_ms), utc_display(choices.range.to_utc_ms)),
        true);
    // The first choice that has something to offer is preselected: with no receptions and two
    // passes selected, that is SelectedPasses. The time range is always enabled, so some usable
    // button is checked from the start.
    scope
        ->button(!choices.selected_ids.empty()      ? SelectedRows
                 : !choices.selected_passes.empty() ? SelectedPasses
                                                    : TimeRange)
        ->setChecked(true);

    QSettings remembered = logbook_window_settings();
    auto* form = new QFormLayout;
    auto* format = new QComboBox(&dialog);
    format->addItem(QStringLiteral("CSV (spreadsheets)"), static_cast<int>(ExportFormat::Csv));
    format->addItem(QStringLiteral("JSON"), static_cast<int>(ExportFormat::Json));
    // What is remembered is the position in the list, not the enum value, so reordering the items
    // would change what a stored setting selects.
    format->setCurrentIndex(remembered.value(QStringLiteral("export_format"), 0).toInt());
    form->addRow(QStringLiteral("F&ormat"), format);
    auto* style = new QComboBox(&dialog);
    style->addItem(QStringLiteral("Comma, decimal point (1.5)"),
                   static_cast<int>(CsvStyle::CommaPoint));
    style->addItem(QStringLiteral("Semicolon, decimal mark of %1 (1%25)")
                       .arg(QLocale::languageToString(choices.settings.locale.language()),
                            choices.settings.locale.decimalPoint()),
                   static_cast<int>(CsvStyle::SemicolonLocale));
    style->setCurrentIndex(remembered.value(QStringLiteral("csv_style"), 0).toInt());
    form->addRow(QStringLiteral("CSV &separator"), style);
    layout->addLayout(form);
    QObject::connect(format, &QComboBox::currentIndexChanged, style,
                     [format, style] { style->setEnabled(format->currentIndex() == 0); });
    // The signal tells only of later changes, so a remembered JSON needs this call to grey out the
    // separator at once. Both places rely on CSV being item 0.
    style->setEnabled(format->currentIndex() == 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Choose &file\u2026"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }

    ChosenExport chosen;
    chosen.settings = choices.settings;
    // The copied settings keep the caller's locale and origin; only format and style are replaced.
    // The style is filled in for JSON too.
    chosen.settings.format = static_cast<ExportFormat>(format->currentData().toInt());
    chosen.settings.csv_style = static_cast<CsvStyle>(style->currentData().toInt());
    qint64 first = choices.range.from_utc_ms;
    switch (scope->checkedId()) {
    case SelectedRows:
        chosen.source = choices.selected_ids;
        break;
    case SelectedPasses:
        chosen.source = choices.selected_passes;
        // This time goes only into the suggested file name. back() needs a pass to be there, which
        // holds because the button is disabled for an empty list.
        first = choices.selected_passes.back().start_utc_ms;
        break;
    default:
        chosen.source = choices.range;
        break;
    }
    remembered.setValue(QStringLiteral("export_format"), format->currentIndex());
    remembered.setValue(QStringLiteral("csv_style"), style->currentIndex());

    const bool json = chosen.settings.format == ExportFormat::Json;
    const QString folder =
        remembered
            .value(QStringLiteral("export_folder"),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .toString();
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export receptions"),
        QDir(folder).filePath(suggested_export_name(first, chosen.settings.format)),
        json ? QStringLiteral("JSON files (*.json)") : QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QString suffix = json ? QStringLiteral("json") : QStringLiteral("csv");
    // Only a name without a suffix gets one: "passes" becomes "passes.csv", while "passes.txt"
    // stays as typed, whatever the format.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    remembered.setValue(QStringLiteral("export_folder"), QFileInfo(path).absolutePath());
    chosen.path = path;
    return chosen;
}

} // namespace orvane::ui
