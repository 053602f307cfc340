#include "app/decode_cli.hpp"

#include "app/cli_options.hpp"
#include "app/cli_receptions.hpp"
#include "app/share_command.hpp"
#include "decoding/beacon_decoder.hpp"
#include "decoding/frame_table.hpp"
#include "logbook/recording_file_start.hpp"
#include "morse/audio_file.hpp"
#include "morse/char_confidence.hpp"
#include "output/csv_writer.hpp"
#include "output/named_file.hpp"
#include "output/text_log_reader.hpp"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <array>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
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
    const std::string& path = *options.audio;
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

/// Reads a stream other than the process's own standard input (a test's text) to its end.
output::TextLog read_stream(std::istream& stream) {
    std::string bytes;
    std::array<char, 65536> block{};
    // istream::read turns a failing read into badbit instead of letting it escape.
    while (stream.read(block.data(), block.size()) || stream.gcount() > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad()) {
        output::TextLog log;
        log.error = QStringLiteral("read error");
        return log;
    }
    return output::text_log_from_bytes(std::move(bytes));
}

/// Reads the input file, or standard input for none or "-", with the log reader's rules.
output::TextLog read_input(const Options& options, std::istream& in) {
    if (options.input && *options.input != "-") {
        return output::read_text_log(QFile::decodeName(QByteArray::fromStdString(*options.input)));
    }
    // The process's own standard input is read through its descriptor, so that a folder or a
    // closed descriptor gives the system's reason.
    return &in == &std::cin ? output::read_text_log(STDIN_FILENO) : read_stream(in);
}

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

/// Writes the CSV file the user named; one that is standard output itself follows the frames.
output::WriteResult write_csv(const std::string& name, const TLM_Table& table, std::ostream& out) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(name));
    const QByteArray bytes = output::csv_bytes(table, QLocale::system());
    const auto target = output::identity_of(path);
    if (&out == &std::cout && target && target == output::identity_of(STDOUT_FILENO)) {
        out.write(bytes.constData(), bytes.size());
        output::WriteResult written;
        written.ok = true;
        return written;
    }
    return output::write_named_file(path, bytes);
}

/// Decodes the beacon log, prints and logs its frames, and writes the CSV file when asked to.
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

    const output::TextLog log = read_input(options, in);
    if (!log.ok) {
        err << Program << ": " << input_name << ": " << log.error.toStdString() << '\n';
        return ExitStatus::InputError;
    }
    TLM_Table table;
    Decode_Beacon(to_crlf_lines(log.text), table);
    ReceptionOutput receptions(options.json, options.logbook, out, err);
    if (options.json || options.logbook) {
        const QString source =
            !options.input || *options.input == "-"
                ? QStringLiteral("standard input")
                : QFileInfo(QString::fromStdString(*options.input)).absoluteFilePath();
        log_text_frames(log.text, source, receptions);
    }
    if (!options.json) {
        for (int k = 1; k <= table.FrameCount(); ++k) {
            if (!(out << to_lf_lines(table.slot(k).Text) << '\n')) {
                return output_failed(err);
            }
        }
    }
    // Flushed here, before the logbook's summary, so that a failed write keeps its reason.
    if (!output_written(out, err)) {
        return ExitStatus::OutputError;
    }
    const bool logged = receptions.finish("frame", "frames");

    if (options.csv) {
        const output::WriteResult written = write_csv(*options.csv, table, out);
        if (!written.ok) {
            err << Program << ": " << *options.csv << ": " << written.reason.toStdString() << '\n';
            return ExitStatus::OutputError;
        }
    }
    return logged ? ExitStatus::Ok : ExitStatus::OutputError;
}

} // namespace

std::string to_crlf_lines(std::string_view file_text) {
    std::string result;
    result.reserve(file_text.size() + file_text.size() / 8);
    for (std::size_t i = 0; i < file_text.size(); ++i) {
        const char c = file_text[i];
        if (c == '\n' && (i == 0 || file_text[i - 1] != '\r')) {
            result.push_back('\r');
        }
        result.push_back(c);
    }
    return result;
}

std::string to_lf_lines(std::string_view crlf_text) {
    std::string result;
    result.reserve(crlf_text.size());
    for (std::size_t i = 0; i < crlf_text.size(); ++i) {
        if (crlf_text[i] == '\r' && i + 1 < crlf_text.size() && crlf_text[i + 1] == '\n') {
            continue;
        }
        result.push_back(crlf_text[i]);
    }
    return result;
}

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
