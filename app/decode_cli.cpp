#include "app/decode_cli.hpp"

#include "app/cli_csv_file.hpp"
#include "app/cli_options.hpp"
#include "app/cli_receptions.hpp"
#include "app/share_command.hpp"
#include "decoding/beacon_line.hpp"
#include "decoding/frame_text.hpp"
#include "logbook/recording_file_start.hpp"
#include "logbook/text_log_json.hpp"
#include "morse/audio_file.hpp"
#include "morse/char_confidence.hpp"
#include "output/named_file.hpp"
#include "output/text_log_stream.hpp"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>
#include <variant>
#include <vector>

namespace orvane::cli {

namespace {

constexpr std::string_view Program = "orvane-decode";
/// Says on `err` that standard output failed; called right after the failing write.
ExitStatus output_failed(std::ostream& err) {
    const int error = errno;
    err << Program << ": standard output: " << (error != 0 ? std::strerror(error) : "write error")
        << '\n';
    return ExitStatus::OutputError;
}

/// Flushes `out`; false, with the system's reason on `err`, when anything written to it was lost.
bool output_written(std::ostream& out, std::ostream& err) {
    errno = 0;
    if (out.flush()) {
        return true;
    }
    output_failed(err);
    return false;
}

/// Writes a heard beacon's details for --verbose; a line that is not printed says so.
void describe(const morse::HeardBeacon& beacon, double min_confidence, std::ostream& err) {
    err << beacon.line << (morse::line_trusted(beacon, min_confidence) ? "" : " (not printed)")
        << " at " << std::fixed << std::setprecision(2) << beacon.time_offset_s << " s, "
        << std::setprecision(1) << beacon.wpm << " WPM, " << std::setprecision(0) << beacon.tone_hz
        << " Hz:";
    for (const morse::CharGuess& guess : beacon.chars) {
        err << ' ' << guess.best << '=' << std::setprecision(2) << guess.confidence;
        if (guess.confidence < min_confidence) {
            err << "?(" << guess.next_best << ')';
        }
    }
    err << '\n';
}

/// Prints the lines heard in a recording as they are heard, and logs them; the details go to
/// `err` when `verbose`.
ExitStatus listen(const Options& options, std::ostream& out, std::ostream& err) {
    // "-" is standard input, as for a log.
    const std::string path = *options.audio == "-" ? std::string("/dev/stdin") : *options.audio;
    const double min_confidence = options.min_confidence.value_or(morse::UncertainBelow);
    const logbook::RecordingStart start = logbook::start_of_recording_file(
        QString::fromStdString(path),
        options.start ? logbook::parse_utc_time(QString::fromStdString(*options.start))
                      : std::nullopt);
    const QString source = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    ReceptionOutput receptions(options.json, options.logbook, out, err);
    // The system's reason of the first failed write, kept before later calls change errno.
    std::optional<int> output_error;
    const morse::AudioFileResult result =
        morse::decode_audio_file(path, {}, nullptr, [&](const morse::HeardBeacon& beacon) {
            if (options.verbose) {
                describe(beacon, min_confidence, err);
            }
            if (!morse::line_trusted(beacon, min_confidence)) {
                return;
            }
            if (!options.json && !output_error && !(out << beacon.line << '\n')) {
                output_error = errno;
            }
            receptions.take(heard_reception(beacon, source, start));
        });
    if (output_error) {
        errno = *output_error;
        return output_failed(err);
    }
    if (!output_written(out, err)) {
        return ExitStatus::OutputError;
    }
    const bool logged = receptions.finish("beacon line heard", "beacon lines heard");
    if (options.verbose && result.dropouts.samples > 0) {
        err << Program << ": " << path << ": " << result.dropouts.samples
            << " samples heard as silence, being no number, infinite or beyond 1e6 times full "
               "scale (the first at "
            << std::fixed << std::setprecision(2) << result.dropouts.first_s << " s)\n";
    }
    if (result.error) {
        err << Program << ": " << path << ": " << result.error->reason << '\n';
        return ExitStatus::InputError;
    }
    return logged ? ExitStatus::Ok : ExitStatus::OutputError;
}

/// The log to read: the input file, or standard input for none or "-".
std::unique_ptr<output::TextLogStream> open_input(const Options& options, std::istream& in) {
    if (options.input && *options.input != "-") {
        return std::make_unique<output::TextLogStream>(
            QFile::decodeName(QByteArray::fromStdString(*options.input)));
    }
    // The process's own standard input is read through its descriptor, so that a folder or a
    // closed descriptor gives the system's reason.
    return &in == &std::cin ? std::make_unique<output::TextLogStream>(STDIN_FILENO)
                            : std::make_unique<output::TextLogStream>(in);
}

/// The decoded frames on their way to standard output, gathered in a buffer of bounded size.
class FramePrinter {
public:
    explicit FramePrinter(std::ostream& out) : out_(out), bytes_(Capacity) {}

    /// Adds the text of the frame of a normalised line, LF line ends, an empty line after it;
    /// false when standard output failed.
    bool print(std::string_view line) {
        if (used_ + FrameTextCapacity + 1 > bytes_.size() && !flush()) {
            return false;
        }
        used_ += text_.write(line, bytes_.data() + used_);
        bytes_[used_++] = '\n';
        return true;
    }
    /// The gathered text a JSON line is appended to, followed by `json_added`.
    std::string& json() { return json_; }
    /// Writes the JSON lines once a block of them is gathered; false when standard output failed.
    bool json_added() { return json_.size() < Capacity || flush(); }
    /// Writes what is gathered; false when standard output failed.
    bool flush() {
        errno = 0;
        const bool ok =
            (used_ == 0 || out_.write(bytes_.data(), static_cast<std::streamsize>(used_))) &&
            (json_.empty() || out_.write(json_.data(), static_cast<std::streamsize>(json_.size())));
        used_ = 0;
        json_.clear();
        return ok;
    }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    std::ostream& out_;
    const FrameTextWriter text_{"\n"};
    std::vector<char> bytes_;
    std::size_t used_ = 0;
    std::string json_;
};

/// What becomes of each line of the log: printed as text or JSON, logged, its numbers written to
/// the CSV file.
class LogLines {
public:
    LogLines(const Options& options, std::ostream& out, ReceptionOutput& receptions, CsvFile* csv)
        : print_(!options.json), log_(options.logbook.has_value()), csv_(csv), printer_(out),
          receptions_(receptions) {
        if (log_ || options.json) {
            source_ = !options.input || *options.input == "-"
                          ? QStringLiteral("standard input")
                          : QFileInfo(QString::fromStdString(*options.input)).absoluteFilePath();
        }
        if (options.json) {
            json_.emplace(source_);
        }
    }

    /// Takes the next piece of the log; false when standard output failed.
    bool take(std::string_view text) {
        std::size_t start = 0;
        for (;;) {
            const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
            if (found == nullptr) {
                break;
            }
            const auto end =
                static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
            const std::string_view piece = text.substr(start, end - start);
            start = end + 1;
            if (!partial_.empty()) {
                partial_ += piece;
                const std::string line = std::move(partial_);
                partial_.clear();
                if (!line_read(line)) {
                    return false;
                }
            } else if (!line_read(piece)) {
                return false;
            }
        }
        partial_.append(text.substr(start));
        return true;
    }

    /// The last line, when the log does not end in a line break; false when output failed.
    bool finish() {
        if (!partial_.empty()) {
            const std::string line = std::move(partial_);
            partial_.clear();
            if (!line_read(line)) {
                return false;
            }
        }
        return printer_.flush();
    }

private:
    /// One line, its LF taken off; a CR before it also ends it, and any other stays.
    bool line_read(std::string_view line) {
        ++line_number_;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (log_) {
            log_text_line(line, line_number_, source_, receptions_);
        }
        if (json_ && json_->append(line, line_number_, printer_.json()) && !printer_.json_added()) {
            return false;
        }
        if ((!print_ && csv_ == nullptr) || !read_beacon_line(line, beacon_)) {
            return true;
        }
        if (csv_ != nullptr) {
            csv_->add(frame_numbers(beacon_.view()));
        }
        return !print_ || printer_.print(beacon_.view());
    }

    bool print_;
    bool log_;
    CsvFile* csv_;
    FramePrinter printer_;
    ReceptionOutput& receptions_;
    QString source_;
    std::optional<logbook::TextLogJson> json_;
    std::string partial_;
    BeaconLine beacon_;
    int line_number_ = 0;
};

/// The file the input comes from, when it is a plain file a CSV file could replace.
std::optional<output::FileIdentity> input_file(const Options& options, const std::istream& in) {
    std::optional<output::FileIdentity> file;
    if (options.input && *options.input != "-") {
        file = output::identity_of(QFile::decodeName(QByteArray::fromStdString(*options.input)));
    } else if (&in == &std::cin) {
        file = output::identity_of(STDIN_FILENO);
    }
    return file && file->plain_file ? file : std::nullopt;
}

/// Decodes the beacon log as it is read, prints and logs its frames, and writes the CSV file
/// as they come when asked to.
ExitStatus decode_log(const Options& options, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    const std::string input_name =
        options.input && *options.input != "-" ? *options.input : "standard input";
    if (options.csv) {
        const auto input = input_file(options, in);
        if (input && input == output::identity_of(
                                  QFile::decodeName(QByteArray::fromStdString(*options.csv)))) {
            err << Program << ": " << *options.csv << ": is the input file " << input_name
                << "; the CSV file would replace it\n";
            return ExitStatus::UsageError;
        }
    }

    const std::unique_ptr<output::TextLogStream> log = open_input(options, in);
    std::string_view piece = log->next();
    // A log that cannot be read at all opens no logbook.
    if (!log->error().isEmpty()) {
        err << Program << ": " << input_name << ": " << log->error().toStdString() << '\n';
        return ExitStatus::InputError;
    }
    // The frames' JSON is printed with the lines, not by the logbook's output.
    ReceptionOutput receptions(false, options.logbook, out, err);
    // Written as the frames come; one given up on the way is not written at all.
    std::optional<CsvFile> csv;
    if (options.csv) {
        csv.emplace(*options.csv, out);
    }
    LogLines lines(options, out, receptions, csv ? &*csv : nullptr);
    for (; !piece.empty(); piece = log->next()) {
        if (!lines.take(piece)) {
            return output_failed(err);
        }
    }
    if (!log->error().isEmpty()) {
        // What was read before stays printed; the frames go on to no CSV file.
        if (!lines.finish()) {
            return output_failed(err);
        }
        err << Program << ": " << input_name << ": " << log->error().toStdString() << '\n';
        return ExitStatus::InputError;
    }
    if (!lines.finish()) {
        return output_failed(err);
    }
    // Flushed here, before the logbook's summary, so that a failed write keeps its reason.
    if (!output_written(out, err)) {
        return ExitStatus::OutputError;
    }
    const bool logged = receptions.finish("frame", "frames");

    if (csv) {
        const output::WriteResult written = csv->finish();
        if (!written.ok) {
            err << Program << ": " << *options.csv << ": " << written.reason.toStdString() << '\n';
            return ExitStatus::OutputError;
        }
    }
    return logged ? ExitStatus::Ok : ExitStatus::OutputError;
}

} // namespace

ExitStatus run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err) {
    const auto parsed = parse(args);
    if (const auto* problem = std::get_if<UsageProblem>(&parsed)) {
        err << Program << ": " << problem->message << '\n' << Usage << '\n';
        return ExitStatus::UsageError;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        out << Usage << "\n\n" << Help;
        return output_written(out, err) ? ExitStatus::Ok : ExitStatus::OutputError;
    }
    if (options.version) {
        out << Program << ' ' << ORVANE_VERSION_TEXT << '\n';
        return output_written(out, err) ? ExitStatus::Ok : ExitStatus::OutputError;
    }
    try {
        ExitStatus status = options.share   ? share_command(options.dry_run, out, err)
                            : options.audio ? listen(options, out, err)
                                            : decode_log(options, in, out, err);
        if (status == ExitStatus::Ok && !output_written(out, err)) {
            status = ExitStatus::OutputError;
        }
        return status;
    } catch (const std::bad_alloc&) {
        err << Program << ": " << options.input.value_or(options.audio.value_or("standard input"))
            << ": not enough memory\n";
        return ExitStatus::InputError;
    }
}

} // namespace orvane::cli
