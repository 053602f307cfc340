#include "output/number_text.hpp"

namespace orvane::output {

QString number_text(double value, const QLocale& locale) {
    // Digits, sign and exponent stay ASCII so that spreadsheets read the file in any locale;
    // only the decimal separator follows the user's settings. Negative zero is written "0".
    QString text = QString::number(value == 0.0 ? 0.0 : value, 'g', 15);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) {
        text.replace(QLatin1Char('.'), point);
    }
    return text;
}

} // namespace orvane::output
