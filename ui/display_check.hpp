#pragma once

#include <functional>
#include <string>

namespace orvane::ui {

/// Reads one environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

/// True when the window system can be reached: a platform chosen with QT_QPA_PLATFORM, or an
/// X11 or Wayland display.
bool has_display(const Environment& environment);

/// What the program says when started without a display, naming how to run it under Xvfb.
std::string no_display_message(const std::string& program);

} // namespace orvane::ui
