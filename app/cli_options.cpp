/*
 * Turns the command line into an Options value, or into a UsageProblem that names the first thing
 * wrong with it. One pass from left to right fills in the options, and a bad argument ends it at
 * once. Which options go together is checked only after the pass, so their order does not matter:
 * "--dry-run --share" means the same as "--share --dry-run". No file is opened here. The usage and
 * help texts shown to the user are kept here too, and have to be changed along with the parsing.
 */
#include "app/cli_options.hpp"

#include "logbook/recording_start.hpp"

#include <QString>
#include <stdexcept>
#include <string>

namespace orvane::cli {

// Has no line end of its own: run() adds one after a usage problem, and an empty line between this
// and the help. The header's extern declaration gives both texts external linkage, which a const
// at namespace scope would otherwise lack.
const std::string_view Usage =
    "usage: orvane-decode [--help] [--version] [--csv CSVFILE] [--json] [--logbook[=DB]] [FILE]\n"
    "       orvane-decode --audio AUDIOFILE [--verbose] [--min-confidence P] [--json]\n"
    "                     [--logbook[=DB]] [--start TIME]\n"
    "       orvane-decode --share [--dry-run]";
// Ends with its own line break, unlike the usage lines, because run() prints nothing after it.
const std::string_view Help =
    "Decodes ORVANE-1 CW beacon lines (\"T1\" and eight characters) from FILE, or from\n"
    "standard input when FILE is absent or \"-\", and prints the decoded text of every\n"
    "frame, followed by an empty line.\n"
    "\n"
    "  --csv CSVFILE  also write the numbers of all frames to CSVFILE: a header\n"
    "                 line, then one line per frame, every field ended by \";\",\n"
    "                 numbers with the decimal separator of the system's locale\n"
    "                 (LC_ALL, LC_NUMERIC, LANG); an earlier CSVFILE is replaced\n"
    "                 only once the new one is complete; a device or pipe is\n"
    "                 written in place; the input file is never replaced\n"
    "  --audio AUDIOFILE\n"
    "                 instead, listen to the recording AUDIOFILE (WAV, FLAC, OGG,\n"
    "                 ...) and print every beacon line heard in it, one per line,\n"
    "                 ready to be decoded: orvane-decode --audio pass.ogg |\n"
    "                 orvane-decode; only lines whose every character the decoder\n"
    "                 is sure of are printed (see --min-confidence)\n"
    "  --min-confidence P\n"
    "                 with --audio, print (and log) only lines whose every\n"
    "                 character has a confidence of at least P, 0 to 1; default\n"
    "                 0.95, at which a printed line is wrong less than once in 100\n"
    "  --verbose      with --audio, also write for each line heard, printed or not,\n"
    "                 its time in the recording and each character's confidence to\n"
    "                 standard error; an unsure character is marked with ?\n"
    "  --json         print one JSON object per frame (JSON Lines) instead: the\n"
    "                 line, its UTC time or null, its offset in the recording, the\n"
    "                 source, each quantity's value, unit and text, and for heard\n"
    "                 lines each character's confidence\n"
    "  --logbook[=DB] also add the frames to the logbook DB (by default LOGBOOK in\n"
    "                 conf.ini, else ~/.local/share/orvane-decoder/logbook.sqlite)\n"
    "                 and say on standard error how many were new\n"
    "  --start TIME   with --audio, the recording began at TIME, UTC unless it says\n"
    "                 otherwise: 2026-12-22T08:15:03Z; without it the start comes\n"
    "                 from the file's Broadcast Wave stamp or a SatNOGS, gqrx or\n"
    "                 SDR# file name, else only offsets are known\n"
    "  --share        instead, share the logbook's receptions with the telemetry\n"
    "                 database named in conf.ini (NORAD_ID, CALLSIGN, LOCATOR):\n"
    "                 send every queued reception now and say what became of it\n"
    "  --dry-run      with --share, print the requests and send nothing\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the input was read (and CSVFILE and DB written), 1 when the\n"
    "input could not be read or CSVFILE, DB or the output not written, 2 on a usage\n"
    "error or a CSVFILE that is the input. With --share, 1 when the settings or the\n"
    "logbook are not usable or some receptions stay queued.\n";

namespace {

constexpr std::string_view LogbookOption = "--logbook";

/// Takes the value of an option that needs one; false when it is missing.
bool take_value(std::span<const std::string_view> args, std::size_t& i,
                std::optional<std::string>& into) {
    // With i on the last argument there is nothing left to take. For "--csv" alone, i is 0 and the
    // size 1, so 0 + 1 == 1 gives false.
    if (i + 1 == args.size()) {
        return false;
    }
    // Moves the caller's index onto the value, so that the loop's own ++i then steps past it. The
    // value is taken whatever it looks like: "--csv --json" names a file "--json" and does not
    // turn JSON on.
    into = std::string(args[++i]);
    return true;
}

/// Reads a confidence from 0 to 1; false for anything else.
bool parse_confidence(const std::string& text, std::optional<double>& into) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        // Throws invalid_argument for text that starts with no number and out_of_range for one too
        // large for a double; both are logic_errors, so the one handler below covers them.
        value = std::stod(text, &used);
    } catch (const std::logic_error&) {
        return false;
    }
    // The whole text has to be the number: "0.9x" stops at 3 of 4 characters and is refused. The
    // range is tested as a negated "inside", because a NaN fails every comparison and would slip
    // through "value < 0.0 || value > 1.0".
    if (used != text.size() || !(value >= 0.0 && value <= 1.0)) {
        return false;
    }
    into = value;
    return true;
}

} // namespace

// The branches are tried in order, exact options first, then anything else that starts with "-",
// then the input file. Options owns copies of its strings, so it may outlive the views in args.
std::variant<Options, UsageProblem> parse(std::span<const std::string_view> args) {
    Options options;
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!only_files && arg == "--") {
            // From here on every argument is a file name, even one like "-x.txt" or a second "--",
            // since each option branch tests this flag first.
            only_files = true;
        } else if (!only_files && arg == "--help") {
            // Does not end the pass, so a later mistake still wins: "--help --nonsense" is
            // reported as a usage problem.
            options.help = true;
        } else if (!only_files && arg == "--version") {
            options.version = true;
        } else if (!only_files && arg == "--csv") {
            // Tested before the value is taken, which would overwrite the earlier name.
            if (options.csv) {
                return UsageProblem{"more than one --csv file"};
            }
            if (!take_value(args, i, options.csv)) {
                return UsageProblem{"option --csv needs a file name"};
            }
        } else if (!only_files && arg == "--audio") {
            if (options.audio) {
                return UsageProblem{"more than one --audio file"};
            }
            if (!take_value(args, i, options.audio)) {
                return UsageProblem{"option --audio needs a file name"};
            }
        } else if (!only_files && arg == "--min-confidence") {
            std::optional<std::string> value;
            // The order matters: *value may be read only once take_value has filled it. Given
            // twice, the last confidence counts.
            if (!take_value(args, i, value) || !parse_confidence(*value, options.min_confidence)) {
                return UsageProblem{"option --min-confidence needs a number from 0 to 1"};
            }
        } else if (!only_files && arg == "--verbose") {
            options.verbose = true;
        } else if (!only_files && (arg == "--share" || arg == "--dry-run")) {
            (arg == "--share" ? options.share : options.dry_run) = true;
        } else if (!only_files && arg == "--json") {
            options.json = true;
        } else if (!only_files && arg.starts_with(LogbookOption) &&
                   (arg.size() == LogbookOption.size() || arg[LogbookOption.size()] == '=')) {
            // The file only with "=": "--logbook beacons.txt" reads beacons.txt into the
            // default logbook.
            if (options.logbook) {
                // Also refuses a repeated plain "--logbook", because the optional is set even when
                // the name in it is empty.
                return UsageProblem{"more than one --logbook"};
            }
            // Skips the 9 characters of the option and the "=". Plain "--logbook" has no tenth
            // character, and substr(10) on it would throw, so the start is capped at 9 and gives
            // an empty name, which stands for the default logbook. "--logbook=a.db" gives "a.db".
            options.logbook =
                std::string(arg.substr(std::min(arg.size(), LogbookOption.size() + 1)));
            // An empty name after "=" would otherwise look just like plain "--logbook" and
            // silently choose the default.
            if (arg.size() > LogbookOption.size() && options.logbook->empty()) {
                return UsageProblem{"option --logbook= needs a file name"};
            }
        } else if (!only_files && arg == "--start") {
            if (!take_value(args, i, options.start)) {
                return UsageProblem{"option --start needs a time, like 2026-12-22T08:15:03Z"};
            }
        } else if (!only_files && arg.size() > 1 && arg.front() == '-') {
            // A lone "-" is too short to get here and becomes the input, meaning standard input.
            // Options that take no "=" end up here when given one, such as "--json=1", and so does
            // "--logbooks".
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
    // --min-confidence is missing from this list but is still refused: --audio is ruled out here,
    // so the check for it below fails.
    if (options.share && (options.input || options.csv || options.audio || options.verbose ||
                          options.json || options.logbook || options.start)) {
        return UsageProblem{"--share takes no FILE, --csv, --audio, --verbose, --json, --logbook "
                            "or --start"};
    }
    if (options.dry_run && !options.share) {
        return UsageProblem{"--dry-run needs --share"};
    }
    if (options.min_confidence && !options.audio) {
        return UsageProblem{"--min-confidence needs --audio"};
    }
    if (options.verbose && !options.audio) {
        return UsageProblem{"--verbose needs --audio"};
    }
    if (options.start && !options.audio) {
        return UsageProblem{"--start gives a recording's start; it needs --audio"};
    }
    // Parsed here only to refuse a bad time before any work starts. The text itself is kept, and
    // listen() parses it again.
    if (options.start && !logbook::parse_utc_time(QString::fromStdString(*options.start))) {
        return UsageProblem{"--start " + *options.start + ": not a time like 2026-12-22T08:15:03Z"};
    }
    return options;
}

} // namespace orvane::cli
