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
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

CliSettings read_cli_settings() {
    // The same configuration folder as the desktop program's, whatever this one is called.
    if (QCoreApplication::applicationName() != QLatin1String("orvane-decoder")) {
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
        fail(error, "the frames are not added to the logbook");
    }
}

ReceptionOutput::~ReceptionOutput() = default;

void ReceptionOutput::take(const logbook::Reception& reception) {
    const std::optional<logbook::FrameReading> reading = logbook::read_frame(reception.line);
    if (!reading) {
        return;
    }
    ++frames_;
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
        logbook::Reception with_station = reception;
        with_station.station = station_;
        if (logbook_->add(with_station) == logbook::AddOutcome::Added) {
            ++added_;
        }
    } catch (const logbook::LogbookError& error) {
        // Told once; the frames are still printed, and what was logged before stays.
        fail(error, "the frames from here on are not added to the logbook");
        logbook_.reset();
    }
}

bool ReceptionOutput::finish(std::string_view frames_name) {
    out_.flush();
    if (!logging_ || failed_) {
        return !failed_;
    }
    err_ << Program << ": " << frames_ << ' ' << frames_name << ", " << added_
         << " new in the logbook " << logbook_path_.toStdString() << '\n';
    return true;
}

void ReceptionOutput::fail(const logbook::LogbookError& error, std::string_view consequence) {
    failed_ = true;
    err_ << Program << ": " << error.message().toStdString() << " (" << consequence << ")\n";
}

} // namespace orvane::cli
