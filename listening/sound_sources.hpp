#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvane::listening {

/// A place the sound server can record from: a microphone, a line input, or the monitor of an
/// output (where an SDR program plays).
struct SoundSource {
    QString name;         ///< the server's own name, to open it by
    QString description;  ///< what the desktop's sound settings call it
    bool monitor = false; ///< the sound played on an output
};

/// What the sound server offers now.
struct SoundSourceList {
    std::vector<SoundSource> sources; ///< in the server's order
    QString default_name;             ///< the server's default source, empty when it has none
    bool server_answered = false;
};

/// Asks the sound server for its sources, monitors included; returns at once with
/// server_answered false when no server runs.
SoundSourceList list_sound_sources();

/// One entry of the input menu.
struct InputChoice {
    QString label;
    QString source_name; ///< empty for the server's default
    bool present = true; ///< false for a chosen source that is not there now
    bool chosen = false;
};

/// The input menu for `listing` with `chosen` (a source name, empty for the default) ticked:
/// "System Default" naming the default source, then every source by its description. A chosen
/// source that is gone is shown by `chosen_description`, so the choice is not lost silently.
std::vector<InputChoice> input_choices(const SoundSourceList& listing, const QString& chosen,
                                       const QString& chosen_description);

/// The description of `name` in `listing`, else the name itself.
QString source_description(const SoundSourceList& listing, const QString& name);

} // namespace orvane::listening
