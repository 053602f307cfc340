#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace orvane::ui {

/// A light palette in every role and colour group: black text on `background`, white text
/// boxes, so that a window looks as designed whatever colours the desktop's theme has.
QPalette light_palette(const QColor& background);

/// Gives `window` and each of its menus (windows of their own, which would keep the theme's
/// colours) the light palette on `background`.
void use_light_palette(QWidget& window, const QColor& background);

} // namespace orvane::ui
