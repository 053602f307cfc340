#include "app/decode_cli.hpp"

#include "app/cli_options.hpp"
#include "app/cli_receptions.hpp"
#include "app/share_command.hpp"
#include "decoding/beacon_decoder.hpp"
#include "decoding/frame_table.hpp"
#include "logbook/recording_file_start.hpp"
#include "morse/audio_file.hpp"
#include "output/csv_writer.hpp"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <optional>
#include <variant>
#include <vector>

namespace orvane::cli {

namespace {

constexpr std::string_view Program = "orvane-decode";
/// The logbook's record of a beacon heard `beacon.time_offset_s` into a recording.
logbook::Reception heard_reception(const morse::HeardBeacon& beacon, const QString& source,
                                   const logbook::RecordingStart& start) {
    logbook::Reception r;
    r.line = QString::fromStdString(beacon.line);
    r.source_kind = logbook::SourceKind::Recording;
    r.source_name = source;
    r.offset_s = beacon.time_offset_s;
    if (start.utc_ms) {
        r.heard_utc_ms = logbook::time_in_recording(*start.utc_ms, beacon.time_offset_s);
    }
    for (const morse::CharGuess& guess : beacon.chars) {
        r.confidences.push_back(guess.confidence);
    }
    return r;
}

/// Writes a heard beacon's details for --verbose.
void describe(const morse::HeardBeacon& beacon, std::ostream& err) {
    err << beacon.line << " at " << std::fixed << std::setprecision(2) << beacon.time_offset_s
        << " s, " << std::setprecision(1) << beacon.wpm << " WPM, " << std::setprecision(0)
        << beacon.tone_hz << " Hz:";
    for (const morse::CharGuess& guess : beacon.chars) {
        err << ' ' << guess.best << '=' << std::setprecision(2) << guess.confidence;
        if (guess.uncertain) {
            err << "?(" << guess.next_best << ')';
        }
    }
    err << '\n';
}

/// Prints the lines heard in a recording as they are heard, and logs them; the details go to
/// `err` when `verbose`.
ExitStatus listen(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& path = *options.audio;
    const logbook::RecordingStart start = logbook::start_of_recording_file(
        QString::fromStdString(path),
        options.start ? logbook::parse_utc_time(QString::fromStdString(*options.start))
                      : std::nullopt);
    const QString source = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    ReceptionOutput receptions(options.json, options.logbook, out, err);
    const morse::AudioFileResult result =
        morse::decode_audio_file(path, {}, nullptr, [&](const morse::HeardBeacon& beacon) {
            if (!options.json) {
                out << beacon.line << '\n';
            }
            if (options.verbose) {
                describe(beacon, err);
            }
            receptions.take(heard_reception(beacon, source, start));
        });
    const bool logged = receptions.finish("beacon lines heard");
    if (result.error) {
        err << Program << ": " << path << ": " << result.error->reason << '\n';
        return ExitStatus::InputError;
    }
    return logged ? ExitStatus::Ok : ExitStatus::OutputError;
}

/// Prints and logs the frames of a text log, each with its line number.
void log_text_frames(std::string_view text, const QString& source, ReceptionOutput& receptions) {
    int number = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(begin, end - begin);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        logbook::Reception r;
        r.line = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        r.source_kind = logbook::SourceKind::TextLog;
        r.source_name = source;
        r.log_line = ++number;
        receptions.take(r);
        begin = end + 1;
    }
}

/// Reads the whole stream; false when reading failed.
bool read_all(std::istream& stream, std::string& text) {
    text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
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
        return ExitStatus::Ok;
    }
    if (options.version) {
        out << Program << ' ' << ORVANE_VERSION_TEXT << '\n';
        return ExitStatus::Ok;
    }
    if (options.share) {
        return share_command(options.dry_run, out, err);
    }
    if (options.audio) {
        return listen(options, out, err);
    }

    std::string text;
    if (!options.input || *options.input == "-") {
        if (!read_all(in, text)) {
            err << Program << ": standard input: " << std::strerror(errno) << '\n';
            return ExitStatus::InputError;
        }
    } else {
        std::ifstream file(*options.input, std::ios::binary);
        if (!file || !read_all(file, text)) {
            err << Program << ": " << *options.input << ": " << std::strerror(errno) << '\n';
            return ExitStatus::InputError;
        }
    }

    TLM_Table table;
    Decode_Beacon(to_crlf_lines(text), table);
    ReceptionOutput receptions(options.json, options.logbook, out, err);
    if (options.json || options.logbook) {
        const QString source =
            !options.input || *options.input == "-"
                ? QStringLiteral("standard input")
                : QFileInfo(QString::fromStdString(*options.input)).absoluteFilePath();
        log_text_frames(text, source, receptions);
    }
    if (!options.json) {
        for (int k = 1; k <= table.FrameCount(); ++k) {
            out << to_lf_lines(table.slot(k).Text) << '\n';
        }
    }
    const bool logged = receptions.finish("frames");

    if (options.csv) {
        const output::WriteResult written = output::Write_CSV(
            table, QFile::decodeName(QByteArray::fromStdString(*options.csv)), QLocale::system());
        if (!written.ok) {
            err << Program << ": " << *options.csv << ": " << written.reason.toStdString() << '\n';
            return ExitStatus::OutputError;
        }
    }
    return logged ? ExitStatus::Ok : ExitStatus::OutputError;
}

} // namespace orvane::cli
