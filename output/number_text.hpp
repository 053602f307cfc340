#pragma once

#include <QLocale>
#include <QString>

namespace orvane::output {

/// A number as the user's locale writes it: its decimal separator, no group separator, at most
/// 15 significant digits, no trailing zeros (6.95, 250, -17.5; 1295, never "1,295").
QString number_text(double value, const QLocale& locale);

/// The same with `decimal_mark` in place of the locale's, for a format whose mark was chosen
/// apart from any locale (a CSV export told to write points).
QString number_text(double value, const QString& decimal_mark);

} // namespace orvane::output
