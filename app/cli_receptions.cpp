/*
 * Carries each received line to the outputs other than the decoded text. The two free functions
 * build a reception from a heard beacon or from a line of a text log, and ReceptionOutput counts
 * those that are frames, prints them as JSON if asked, and adds them to the logbook. A logbook
 * failure does not stop the run: it is told when it happens, remembered, and returned by finish(),
 * which belongs after the last take().
 */
#include "app/cli_receptions.hpp"

#include "logbook/default_location.hpp"
#include "logbook/frame_reading.hpp"
#include "logbook/reception_json.hpp"
#include "output/output_paths.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <ostream>

namespace orvane::cli {

namespace {

constexpr std::string_view Program = "orvane-decode";

/// The folder of the running program, where a "conf.ini" beside it is looked for.
QString program_folder() {
    // The link leads to the running executable; canonicalPath() resolves it and leaves out the
    // file name.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

CliSettings read_cli_settings() {
    // The same configuration folder as the desktop program's, whatever this one is called.
    if (QCoreApplication::applicationName() != QLatin1String("orvane-decoder")) {
        // Has to come before the settings file is looked for below, and holds for the whole
        // process.
        QCoreApplication::setApplicationName(QStringLiteral("orvane-decoder"));
    }
    const QString folder = program_folder();
    const output::Settings settings =
        output::read_settings_file(output::resolve_settings_file(folder), folder, folder);
    return {settings.logbook_path, {settings.callsign, settings.locator}};
}

ReceptionOutput::ReceptionOutput(bool json, const std::optional<std::string>& logbook,
                                 std::ostream& out, std::ostream& err)
    : json_(json), logging_(logbook.has_value()), out_(out), err_(err) {
    // Without a logbook the settings are not read, and the station stays empty.
    if (!logging_) {
        return;
    }
    const CliSettings settings = read_cli_settings();
    station_ = settings.station;
    logbook_path_ = logbook::logbook_path(logbook->empty() ? settings.logbook_path
                                                           : QString::fromStdString(*logbook));
    try {
        logbook_ = logbook::Logbook::open(logbook_path_);
    } catch (const logbook::LogbookError& error) {
        // logbook_ stays null, which is how take() knows to skip the logging.
        fail(error, "the frames are not added to the logbook");
    }
}

ReceptionOutput::~ReceptionOutput() = default;

void ReceptionOutput::take(const logbook::Reception& reception) {
    const std::optional<logbook::FrameReading> reading = logbook::read_frame(reception.line);
    if (!reading) {
        return;
    }
    // Counts every frame, also those the logbook already had: three frames with one known give "3
    // frames, 2 new".
    ++frames_;
    // Compact JSON holds no line breaks, so each object stays on one line.
    if (json_) {
        out_ << QJsonDocument(logbook::reception_json(reception, *reading))
                    .toJson(QJsonDocument::Compact)
                    .toStdString()
             << '\n';
    }
    if (!logbook_) {
        return;
    }
    try {
        // The station goes into a copy; the JSON above is made from the reception as it came.
        logbook::Reception with_station = reception;
        with_station.station = station_;
        if (logbook_->add(with_station) == logbook::AddOutcome::Added) {
            ++added_;
        }
    } catch (const logbook::LogbookError& error) {
        // Told once; the frames are still printed, and what was logged before stays.
        fail(error, "the frames from here on are not added to the logbook");
        // Later calls now stop at the null check above, so the error is not repeated.
        logbook_.reset();
    }
}

// Flushes first, so that the frames come out before the summary on the error stream. After a
// failure there is no summary, as its counts would mislead.
bool ReceptionOutput::finish(std::string_view one_frame, std::string_view frames) {
    out_.flush();
    if (!logging_ || failed_) {
        return !failed_;
    }
    err_ << Program << ": " << frames_ << ' ' << (frames_ == 1 ? one_frame : frames) << ", "
         << added_ << " new in the logbook " << logbook_path_.toStdString() << '\n';
    return true;
}

logbook::Reception heard_reception(const morse::HeardBeacon& beacon, const QString& source,
                                   const logbook::RecordingStart& start) {
    logbook::Reception r;
    r.line = QString::fromStdString(beacon.line);
    r.source_kind = logbook::SourceKind::Recording;
    r.source_name = source;
    r.offset_s = beacon.time_offset_s;
    // Without a known start only the offset is recorded, and the UTC time stays unset.
    if (start.utc_ms) {
        r.heard_utc_ms = logbook::time_in_recording(*start.utc_ms, beacon.time_offset_s);
    }
    for (const morse::CharGuess& guess : beacon.chars) {
        r.confidences.push_back(guess.confidence);
    }
    return r;
}

void log_text_line(std::string_view line, int number, const QString& source,
                   ReceptionOutput& receptions) {
    logbook::Reception r;
    // The length is passed because a string_view need not end in a null character.
    r.line = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    r.source_kind = logbook::SourceKind::TextLog;
    r.source_name = source;
    r.log_line = number;
    receptions.take(r);
}

// Nothing clears failed_ again, so a single failure decides what finish() returns.
void ReceptionOutput::fail(const logbook::LogbookError& error, std::string_view consequence) {
    failed_ = true;
    err_ << Program << ": " << error.message().toStdString() << " (" << consequence << ")\n";
}

} // namespace orvane::cli
