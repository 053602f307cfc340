#include "output/number_text.hpp"

namespace orvane::output {

QString number_text(double value, const QLocale& locale) {
    return number_text(value, locale.decimalPoint());
}

QString number_text(double value, const QString& decimal_mark) {
    // Digits, sign and exponent stay ASCII so that spreadsheets read the file in any locale;
    // only the decimal separator follows the user's settings. Negative zero is written "0".
    QString text = QString::number(value == 0.0 ? 0.0 : value, 'g', 15);
    if (decimal_mark != QLatin1String(".")) {
        text.replace(QLatin1Char('.'), decimal_mark);
    }
    return text;
}

} // namespace orvane::output
