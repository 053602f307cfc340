#include "app/decode_cli.hpp"

#include "app/share_command.hpp"
#include "decoding/beacon_decoder.hpp"
#include "decoding/frame_table.hpp"
#include "morse/audio_file.hpp"
#include "output/csv_writer.hpp"

#include <QFile>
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
constexpr std::string_view Usage =
    "usage: orvane-decode [--help] [--version] [--csv CSVFILE] [FILE]\n"
    "       orvane-decode --audio AUDIOFILE [--verbose]\n"
    "       orvane-decode --share [--dry-run]";
constexpr std::string_view Help =
    "Decodes ORVANE-1 CW beacon lines (\"T1\" and eight characters) from FILE, or from\n"
    "standard input when FILE is absent or \"-\", and prints the decoded text of every\n"
    "frame, followed by an empty line.\n"
    "\n"
    "  --csv CSVFILE  also write the numbers of all frames to CSVFILE: a header\n"
    "                 line, then one line per frame, every field ended by \";\",\n"
    "                 numbers with the decimal separator of the system's locale\n"
    "                 (LC_ALL, LC_NUMERIC, LANG); an earlier CSVFILE is replaced\n"
    "                 only once the new one is complete\n"
    "  --audio AUDIOFILE\n"
    "                 instead, listen to the recording AUDIOFILE (WAV, FLAC, OGG,\n"
    "                 ...) and print every beacon line heard in it, one per line,\n"
    "                 ready to be decoded: orvane-decode --audio pass.ogg |\n"
    "                 orvane-decode; a character the decoder is unsure of is\n"
    "                 printed as its best guess\n"
    "  --verbose      with --audio, also write for each line its time in the\n"
    "                 recording and each character's confidence to standard error\n"
    "  --share        instead, share the logbook's receptions with the telemetry\n"
    "                 database named in conf.ini (NORAD_ID, CALLSIGN, LOCATOR):\n"
    "                 send every queued reception now and say what became of it\n"
    "  --dry-run      with --share, print the requests and send nothing\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the input was read (and CSVFILE written), 1 when the input\n"
    "could not be read or CSVFILE not written, 2 on a usage error. With --share, 1\n"
    "when the settings or the logbook are not usable or some receptions stay queued.\n";

struct Options {
    std::optional<std::string> input; ///< absent or "-" for standard input
    std::optional<std::string> csv;   ///< where to write the CSV file, if anywhere
    std::optional<std::string> audio; ///< recording to listen to instead of reading lines
    bool verbose = false;
    bool share = false;
    bool dry_run = false;
    bool help = false;
    bool version = false;
};

struct UsageProblem {
    std::string message;
};

std::variant<Options, UsageProblem> parse(std::span<const std::string_view> args) {
    Options options;
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!only_files && arg == "--") {
            only_files = true;
        } else if (!only_files && arg == "--help") {
            options.help = true;
        } else if (!only_files && arg == "--version") {
            options.version = true;
        } else if (!only_files && arg == "--csv") {
            if (i + 1 == args.size()) {
                return UsageProblem{"option --csv needs a file name"};
            }
            if (options.csv) {
                return UsageProblem{"more than one --csv file"};
            }
            options.csv = std::string(args[++i]);
        } else if (!only_files && arg == "--audio") {
            if (i + 1 == args.size()) {
                return UsageProblem{"option --audio needs a file name"};
            }
            if (options.audio) {
                return UsageProblem{"more than one --audio file"};
            }
            options.audio = std::string(args[++i]);
        } else if (!only_files && arg == "--verbose") {
            options.verbose = true;
        } else if (!only_files && (arg == "--share" || arg == "--dry-run")) {
            (arg == "--share" ? options.share : options.dry_run) = true;
        } else if (!only_files && arg.size() > 1 && arg.front() == '-') {
            return UsageProblem{"unknown option " + std::string(arg)};
        } else if (options.input) {
            return UsageProblem{"more than one input file"};
        } else {
            options.input = std::string(arg);
        }
    }
    if (options.audio && (options.input || options.csv)) {
        return UsageProblem{"--audio takes no FILE and no --csv"};
    }
    if (options.share && (options.input || options.csv || options.audio || options.verbose)) {
        return UsageProblem{"--share takes no FILE, --csv, --audio or --verbose"};
    }
    if (options.dry_run && !options.share) {
        return UsageProblem{"--dry-run needs --share"};
    }
    if (options.verbose && !options.audio) {
        return UsageProblem{"--verbose needs --audio"};
    }
    return options;
}

/// Prints the lines heard in a recording; the details go to `err` when `verbose`.
ExitStatus listen(const std::string& path, bool verbose, std::ostream& out, std::ostream& err) {
    const morse::AudioFileResult result = morse::decode_audio_file(path);
    for (const morse::HeardBeacon& beacon : result.beacons) {
        out << beacon.line << '\n';
        if (verbose) {
            err << beacon.line << " at " << std::fixed << std::setprecision(2)
                << beacon.time_offset_s << " s, " << std::setprecision(1) << beacon.wpm << " WPM, "
                << std::setprecision(0) << beacon.tone_hz << " Hz:";
            for (const morse::CharGuess& guess : beacon.chars) {
                err << ' ' << guess.best << '=' << std::setprecision(2) << guess.confidence;
                if (guess.uncertain) {
                    err << "?(" << guess.next_best << ')';
                }
            }
            err << '\n';
        }
    }
    out.flush();
    if (result.error) {
        err << Program << ": " << path << ": " << result.error->reason << '\n';
        return ExitStatus::InputError;
    }
    return ExitStatus::Ok;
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
        return listen(*options.audio, options.verbose, out, err);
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
    for (int k = 1; k <= table.FrameCount(); ++k) {
        out << to_lf_lines(table.slot(k).Text) << '\n';
    }
    out.flush();

    if (options.csv) {
        const output::WriteResult written = output::Write_CSV(
            table, QFile::decodeName(QByteArray::fromStdString(*options.csv)), QLocale::system());
        if (!written.ok) {
            err << Program << ": " << *options.csv << ": " << written.reason.toStdString() << '\n';
            return ExitStatus::OutputError;
        }
    }
    return ExitStatus::Ok;
}

} // namespace orvane::cli
