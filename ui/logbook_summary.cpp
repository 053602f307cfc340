/*
 * Builds the counting phrase of the status line in two parts, receptions and passes, with each
 * number written the way the locale writes it.
 */
#include "ui/logbook_summary.hpp"

namespace orvane::ui {

QString reception_count_text(qint64 receptions, qsizetype selected_passes, qsizetype passes,
                             const QLocale& locale) {
    const QString counted =
        receptions == 1 ? QStringLiteral("%1 reception") : QStringLiteral("%1 receptions");
    // The noun follows the last number said: "in 1 of 3 passes" counts three passes.
    const QString pass_noun = passes == 1 ? QStringLiteral("pass") : QStringLiteral("passes");
    // With 1234 receptions, 0 selected and 3 passes, a US English locale gives "1,234 receptions
    // in 3 passes".
    const QString where =
        selected_passes > 0
            ? QStringLiteral("in %1 of %2 %3")
                  .arg(locale.toString(selected_passes), locale.toString(passes), pass_noun)
            : QStringLiteral("in %1 %2").arg(locale.toString(passes), pass_noun);
    return counted.arg(locale.toString(receptions)) + QLatin1Char(' ') + where;
}

} // namespace orvane::ui
