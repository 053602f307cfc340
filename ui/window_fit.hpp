// How large a window first opens on its screen.
#pragma once

#include <QSize>

namespace orvane::ui {

/// `wanted`, but no more than nine tenths of the screen's `available` size either way, which
/// leaves room for the window's frame: a window laid out for a large screen, or at a large
/// scale factor, still shows its right edge and its lowest controls.
QSize first_window_size(QSize wanted, QSize available);

} // namespace orvane::ui
