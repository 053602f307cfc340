// The counting part of the logbook window's status line.
#pragma once

#include <QLocale>
#include <QString>

namespace orvane::ui {

/// "1 reception in 1 pass", "4 receptions in 2 of 3 passes": the receptions shown and the
/// passes they come from; `selected_passes` 0 means no pass is picked, so all are shown.
QString reception_count_text(qint64 receptions, qsizetype selected_passes, qsizetype passes,
                             const QLocale& locale);

} // namespace orvane::ui
