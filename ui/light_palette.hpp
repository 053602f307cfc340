#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace orvane::ui {

/// A light palette in every role and colour group: black text on `background`, white text
/// boxes, so that a window looks as designed whatever colours the desktop's theme has.
QPalette light_palette(const QColor& background);

/// The main window's grey; message boxes, file dialogs and pop-up menus share it.
inline const QColor WindowGrey(240, 240, 240);

/// Makes the light palette the program's own, for what no window of its own colours: message
/// boxes, file dialogs, the text boxes' context menus, tooltips.
void use_light_application_palette();

/// Gives `window` and each of its menus (windows of their own, which would keep the theme's
/// colours) the light palette on `background`.
void use_light_palette(QWidget& window, const QColor& background);

} // namespace orvane::ui
