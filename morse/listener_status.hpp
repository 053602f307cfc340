#pragma once

namespace orvane::morse {

/// What the listener hears right now, for a live status line.
struct ListenerStatus {
    bool tone_present = false; ///< a steady tone stands out of the noise
    double tone_hz = 0.0;      ///< frequency of the strongest tone, last known when none
    double wpm = 0.0;          ///< keying speed of the last beacon heard, 0 before the first
    double signal_db = 0.0;    ///< tone over noise in a 2500 Hz band, while the key is down
    bool tone_locked = false;  ///< only the tone the user chose is followed
};

} // namespace orvane::morse
