#pragma once

#include <QString>

namespace orvane::listening {

/// What Listen tells the user when there is no input device to open: with no sound server,
/// that none answered and how to start one; else that the server offers no input.
QString no_input_device_text(bool server_answers);

} // namespace orvane::listening
