#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception.hpp"
#include "logbook/recording_start.hpp"
#include "morse/heard_beacon.hpp"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::cli {

/// Where the frames go besides the decoded text: JSON Lines on standard output, the logbook.
class ReceptionOutput {
public:
    /// `json`: print each frame as a JSON object on `out`. `logbook`: add each frame to the
    /// named logbook (the settings' or the default one when empty). A logbook that cannot be
    /// opened is told on `err` once, and the frames are still printed.
    ReceptionOutput(bool json, const std::optional<std::string>& logbook, std::ostream& out,
                    std::ostream& err);
    ~ReceptionOutput();

    /// Prints and logs one reception, with the station of the settings; lines that are no frame
    /// are skipped.
    void take(const logbook::Reception& reception);

    /// Says how many of the frames (called `one_frame` or `frames`: "beacon line heard",
    /// "beacon lines heard") were new in the logbook; false when the logbook could not be
    /// opened or written.
    bool finish(std::string_view one_frame, std::string_view frames);

private:
    void fail(const logbook::LogbookError& error, std::string_view consequence);

    bool json_;
    bool logging_;
    std::ostream& out_;
    std::ostream& err_;
    logbook::Station station_;
    QString logbook_path_;
    std::unique_ptr<logbook::Logbook> logbook_;
    bool failed_ = false;
    int frames_ = 0;
    int added_ = 0;
};

/// The logbook's record of `beacon`, heard `beacon.time_offset_s` into the recording `source`
/// that began at `start`.
logbook::Reception heard_reception(const morse::HeardBeacon& beacon, const QString& source,
                                   const logbook::RecordingStart& start);

/// Prints and logs line `number` (1-based, without its line end) of a text log from `source`,
/// when it is a frame.
void log_text_line(std::string_view line, int number, const QString& source,
                   ReceptionOutput& receptions);

/// The settings folder's "conf.ini" as the command-line program reads it.
struct CliSettings {
    QString logbook_path; ///< LOGBOOK, empty when not set
    logbook::Station station;
};
CliSettings read_cli_settings();

} // namespace orvane::cli
