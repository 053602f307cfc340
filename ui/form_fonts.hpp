#pragma once

#include <QFont>

namespace orvane::ui {

/// The designed fonts; where a family is missing a font of the same kind stands in.
QFont sans_serif_font(double point_size, bool bold = false);
QFont courier_font(double point_size, bool bold = false);

} // namespace orvane::ui
