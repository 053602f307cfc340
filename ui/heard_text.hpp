#pragma once

#include "morse/audio_file.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/listener_status.hpp"

#include <QString>
#include <optional>

namespace orvane::ui {

/// File dialog filter for recordings.
extern const QString RecordingFilter;

/// File dialog filter of File › Open: beacon logs and recordings.
extern const QString LogOrRecordingFilter;

/// "12 beacon lines heard", "1 beacon line heard", "no beacon line heard"; with `unsure` lines
/// below the trusted confidence, "12 beacon lines heard, 2 unsure".
QString beacon_lines_text(int count, int unsure = 0);

/// True when `path` names a recording by its extension (WAV, FLAC, OGG, MP3), not a text log.
bool is_recording_file(const QString& path);

/// Status line while listening: the tone followed, the speed and signal-to-noise ratio it was
/// last heard at and the input's level; when no sound comes, the input is silent or no tone
/// stands out, that instead of the last numbers.
QString listening_status_text(const morse::ListenerStatus& status, double input_dbfs,
                              bool sound_arriving);

/// Status line while a recording is read and when it ends.
QString reading_status_text(const QString& path, int beacons, int unsure = 0);
QString recording_status_text(const QString& path, int beacons,
                              const std::optional<morse::AudioFileError>& error, int unsure = 0);

/// Message box text for a recording that could not be read (to its end), or none.
std::optional<QString> recording_error_text(const QString& path,
                                            const std::optional<morse::AudioFileError>& error);

/// Message box text for a recording that cannot be read at all (missing, a folder, unreadable
/// or no sound file), found before anything is asked or dropped; none for one that opens.
std::optional<QString> unopenable_recording_text(const QString& path);

/// Why a recording cannot be opened now, for a message box: not while the sound input is
/// listened to (its beacons would be logged under the recording's name) nor while another
/// recording is read. None when it can.
std::optional<QString> recording_refusal(bool listening, bool reading);

/// Tooltip of a character the decoder was unsure of.
QString uncertain_tooltip(const morse::CharGuess& guess);

} // namespace orvane::ui
