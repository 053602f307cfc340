#pragma once

#include "ui/logbook_export.hpp"

#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace orvane::ui {

/// What the window can offer to export.
struct ExportChoices {
    std::vector<qint64> selected_ids;
    std::vector<logbook::Pass> selected_passes;
    logbook::TimeRange range;
    ExportSettings settings; ///< the locale and origin; format and style are asked
};

/// What the user chose: what, how and where.
struct ChosenExport {
    ExportSource source;
    ExportSettings settings;
    QString path;
};

/// Asks what to export and how, then for the file in a Save As dialog that starts in the
/// folder of the last export; nothing when the user cancels.
std::optional<ChosenExport> ask_for_export(QWidget* parent, const ExportChoices& choices);

} // namespace orvane::ui
