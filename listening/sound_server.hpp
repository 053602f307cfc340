#pragma once

#include <QString>
#include <functional>

namespace orvane::listening {

/// Reads an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

/// Whether a PulseAudio-compatible sound server (PulseAudio, or PipeWire's pulse service)
/// answers at the socket `PULSE_SERVER` names, else at $XDG_RUNTIME_DIR/pulse/native. A server
/// named by network address is taken to answer: only its use can tell.
bool sound_server_answers(const Environment& environment);

/// What Listen tells the user when there is no input device to open: with no sound server,
/// that none answered and how to start one; else that the server offers no input.
QString no_input_device_text(bool server_answers);

} // namespace orvane::listening
