/*
 * Looks in three environment variables for a sign of a window system and builds the message to
 * print when there is none.
 */
#include "ui/display_check.hpp"

namespace orvane::ui {

bool has_display(const Environment& environment) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = environment(name);
        // An empty value counts as unset, so DISPLAY= alone still gives false.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::string no_display_message(const std::string& program) {
    return program +
           ": no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
           "Start it from a desktop session, or without one under a virtual X server:\n"
           "    xvfb-run -a " +
           program + "\n";
}

} // namespace orvane::ui
