/*
 * Builds one line of status text from whether decoding runs, the locked tone and the tone followed
 * now. While nothing is decoded it returns early and leaves the followed tone out.
 */
#include "ui/waterfall_status.hpp"

#include <cmath>

namespace orvane::ui {

QString tone_choice_text(bool decoding, std::optional<double> locked_hz,
                         std::optional<double> followed_hz) {
    if (!decoding) {
        // A click still chooses the tone the next recording or listening decodes.
        return locked_hz ? QStringLiteral("Nothing is being decoded; the tone near %1 Hz is chosen")
                               .arg(std::lround(*locked_hz))
                         : QStringLiteral("Nothing is being decoded");
    }
    QString text =
        locked_hz
            ? QStringLiteral("Decoding the tone chosen near %1 Hz").arg(std::lround(*locked_hz))
            : QStringLiteral("Decoding the strongest tone");
    // With 700.4 locked and 703.6 followed, the whole line reads "Decoding the tone chosen near
    // 700 Hz, now 704 Hz; click a trace to choose one".
    text += followed_hz ? QStringLiteral(", now %1 Hz").arg(std::lround(*followed_hz))
                        : QStringLiteral(", none heard now");
    return text + QStringLiteral("; click a trace to choose one");
}

} // namespace orvane::ui
