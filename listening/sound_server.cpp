/*
 * Turns one flag into one of two fixed texts: false gives the commands that start a server, true
 * sends the user to the devices, so the caller needs to know only whether a server answered.
 */
#include "listening/sound_server.hpp"

namespace orvane::listening {

QString no_input_device_text(bool server_answers) {
    if (!server_answers) {
        return QStringLiteral(
            "No sound server answered: listening needs PulseAudio or PipeWire. Start one (on "
            "a desktop it starts at login; else run \"systemctl --user start pipewire "
            "pipewire-pulse\" or \"pulseaudio --start\") and tick Listen again.");
    }
    return QStringLiteral("The sound server offers no sound input device: connect a "
                          "microphone or line input, or choose one in the sound settings.");
}

} // namespace orvane::listening
