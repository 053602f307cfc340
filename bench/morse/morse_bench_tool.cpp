// Helper of bench/morse/morse_compare.sh, and a way to listen to any variant: writes beacon
// recordings with their sent lines, unrelated CW traffic, adds noise to recordings from other
// generators, scores any decoder's output against the sent lines, and lists every character
// the listener hears in a recording with the terms of its confidence.

#include "bench/morse/character_rows.hpp"
#include "bench/morse/field_variants.hpp"
#include "bench/morse/line_score.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"
#include "tests/morse/support/sound_file_reader.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Nothing ties this text to the options the commands look up, so it has to be changed by hand
// together with them.
constexpr std::string_view Usage =
    "usage: morse_bench_tool render [--snr DB] [--wpm W] [--variant NAME] [--beacons N]\n"
    "                               [--seed S] [--rate HZ] [--jitter PCT] [--dah UNITS]\n"
    "                               [--weighting PCT] [--word-gap UNITS]\n"
    "                               [--fading spin|tworay --nulls-hz HZ --null-db DB]\n"
    "                               [--qrm-offset HZ --qrm-db DB] OUT.wav SENT.txt\n"
    "       morse_bench_tool variants\n"
    "       morse_bench_tool noise --seconds T [--seed S] OUT.wav\n"
    "       morse_bench_tool traffic --seconds T [--snr DB] [--seed S] [--rate HZ] OUT.wav\n"
    "       morse_bench_tool lines N SEED\n"
    "       morse_bench_tool addnoise --snr DB [--seed S] [--fading spin|tworay --nulls-hz HZ\n"
    "                               --null-db DB] [--qrm-offset HZ --qrm-db DB --tone HZ]\n"
    "                               IN OUT.wav\n"
    "       morse_bench_tool score SENT.txt HEARD.txt\n"
    "       morse_bench_tool characters [--header yes] [--source NAME] [--label TEXT]\n"
    "                               AUDIO SENT.txt\n";
/// Largest sample of written files, so that 16-bit files do not clip at low SNR.
constexpr double WrittenPeak = 0.9;

// The command line after the command name. Options are stored by name without the leading dashes,
// the remaining words in their order.
struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;

    // An absent option gives nothing, which lets a command tell it from one that was given with a
    // default value.
    std::optional<std::string> get(const std::string& name) const {
        const auto found = options.find(name);
        return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // Text that does not start with a number makes std::stod throw, and main() turns that into an
    // error message and exit code 1.
    double number(const std::string& name, double fallback) const {
        const auto value = get(name);
        return value ? std::stod(*value) : fallback;
    }
};

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    // Starts after the program name and the command.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--")) {
            if (i + 1 == argc) {
                throw std::invalid_argument("option " + arg + " needs a value");
            }
            // Each option takes the next word whatever it looks like, so "--snr -6" works and a
            // plain switch still needs a value, as in "--header yes". A repeated option keeps its
            // last value. Names are not checked here: a new option needs only a lookup in its
            // command.
            arguments.options[arg.substr(2)] = argv[++i];
        } else {
            arguments.positional.push_back(arg);
        }
    }
    return arguments;
}

// Sent files and decoder output both pass through beacon_words(), so free text around the lines
// does no harm, and a sent line must itself start with "T1" and have ten characters to be counted.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error(path + ": cannot be read");
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return orvane::morsebench::beacon_words(text);
}

void write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream file(path);
    for (const std::string& line : lines) {
        file << line << '\n';
    }
    // One check after the loop is enough to notice a failed opening as well: the stream then stays
    // in its failed state and ignores the writes.
    if (!file) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

// Takes the recording by value because scaling changes it. One factor for signal and noise
// together leaves the SNR as it was.
void write_scaled(const std::string& path, orvane::cwgen::Recording recording) {
    orvane::cwgen::scale_to_peak(recording, WrittenPeak);
    orvane::cwgen::write_sound_file(path, recording, orvane::cwgen::FileKind::Wav16);
}

/// Single settings given on the command line, on top of the named variant.
void apply_knobs(const Arguments& arguments, orvane::cwgen::Recipe& recipe) {
    // Jitter is a percentage on the command line and a fraction in the recipe: 15 becomes 0.15.
    // The recipe's own value is turned into percent first, so that it survives the division when
    // the option is absent. The other settings are passed on in the units given.
    recipe.keying.jitter = arguments.number("jitter", 100.0 * recipe.keying.jitter) / 100.0;
    recipe.keying.dah_units = arguments.number("dah", recipe.keying.dah_units);
    recipe.keying.weighting = arguments.number("weighting", recipe.keying.weighting);
    recipe.keying.word_gap_units = arguments.number("word-gap", recipe.keying.word_gap_units);
    if (const auto shape = arguments.get("fading")) {
        if (*shape != "spin" && *shape != "tworay") {
            throw std::invalid_argument("unknown fading " + *shape);
        }
        recipe.fading.shape = *shape == "spin" ? orvane::cwgen::FadingShape::Spin
                                               : orvane::cwgen::FadingShape::TwoRay;
        // The phase comes from the seed, so callers must set recipe.seed before they call this.
        recipe.fading.phase = orvane::morsebench::fading_phase(recipe.seed);
    }
    // Rate and depth are read even without a fading shape, so they can also adjust the fading a
    // variant brings along.
    recipe.fading.nulls_per_s = arguments.number("nulls-hz", recipe.fading.nulls_per_s);
    recipe.fading.depth_db = arguments.number("null-db", recipe.fading.depth_db);
    // Either option switches the second signal on and replaces the one of the variant; the other
    // then falls back to 220 Hz or 0 dB.
    if (arguments.get("qrm-offset") || arguments.get("qrm-db")) {
        recipe.qrm = orvane::cwgen::Qrm{arguments.number("qrm-offset", 220.0),
                                        arguments.number("qrm-db", 0.0)};
    }
}

int render(const Arguments& arguments) {
    if (arguments.positional.size() != 2) {
        throw std::invalid_argument("render needs OUT.wav and SENT.txt");
    }
    orvane::cwgen::Recipe recipe;
    if (const auto snr = arguments.get("snr")) {
        recipe.snr_db = std::stod(*snr);
    }
    recipe.wpm = arguments.number("wpm", recipe.wpm);
    recipe.sample_rate_hz = arguments.number("rate", recipe.sample_rate_hz);
    recipe.seed = static_cast<std::uint32_t>(arguments.number("seed", 1));
    // The order matters: the variant is applied over the general settings, and the single settings
    // go on last so that they win over the variant.
    orvane::morsebench::field_variant(arguments.get("variant").value_or("base")).apply(recipe);
    apply_knobs(arguments, recipe);
    const int beacons = static_cast<int>(arguments.number("beacons", 50));
    // The same list is keyed into the audio and written to the text file, so the two agree line by
    // line.
    const std::vector<std::string> sent = orvane::cwgen::random_lines(beacons, recipe.seed);
    write_scaled(arguments.positional[0], orvane::cwgen::render(sent, recipe));
    write_lines(arguments.positional[1], sent);
    return 0;
}

int list_variants() {
    for (const orvane::morsebench::FieldVariant& variant : orvane::morsebench::field_variants()) {
        // The format needs null-terminated text, so each name is copied into a temporary string,
        // which lives until the call has returned.
        std::printf("%-12s %-8s %s\n", std::string(variant.name).c_str(),
                    std::string(orvane::morsebench::kind_name(variant.kind)).c_str(),
                    std::string(variant.description).c_str());
    }
    return 0;
}

// Writes no text file: no beacon is sent here, so any line a decoder hears in the result is a
// false one.
int traffic(const Arguments& arguments) {
    if (arguments.positional.size() != 1) {
        throw std::invalid_argument("traffic needs OUT.wav");
    }
    orvane::cwgen::Recipe recipe;
    if (const auto snr = arguments.get("snr")) {
        recipe.snr_db = std::stod(*snr);
    }
    recipe.sample_rate_hz = arguments.number("rate", recipe.sample_rate_hz);
    recipe.seed = static_cast<std::uint32_t>(arguments.number("seed", 1));
    write_scaled(arguments.positional[0],
                 orvane::cwgen::render_traffic(arguments.number("seconds", 600.0), recipe));
    return 0;
}

int noise(const Arguments& arguments) {
    if (arguments.positional.size() != 1) {
        throw std::invalid_argument("noise needs OUT.wav");
    }
    orvane::cwgen::Recipe recipe;
    // The level this gives does not reach the file, because write_scaled() brings the largest
    // sample to WrittenPeak. That is why the command takes no SNR.
    recipe.snr_db = 0.0;
    recipe.seed = static_cast<std::uint32_t>(arguments.number("seed", 1));
    write_scaled(arguments.positional[0],
                 orvane::cwgen::render_noise(arguments.number("seconds", 600.0), recipe));
    return 0;
}

/// Mean power of the samples where the key is down: where a 5 ms RMS is above half its peak.
double key_down_power(const std::vector<float>& samples, double rate) {
    // The number of samples in 5 ms, 40 at 8000 Hz.
    const auto window = static_cast<std::size_t>(0.005 * rate);
    std::vector<double> rms(samples.size(), 0.0);
    double sum = 0.0;
    double peak = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        // The sum slides along with the samples: each new square is added and the one that leaves
        // the window is taken off, so the cost does not grow with the window's length.
        if (i >= window) {
            sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        }
        // Rounding in the running sum can leave it slightly below zero in silence, where the
        // square root would give NaN and spoil the comparisons that follow.
        rms[i] = std::sqrt(std::max(0.0, sum) / static_cast<double>(window));
        peak = std::max(peak, rms[i]);
    }
    double power = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Half the peak RMS is a quarter of its power, about 6 dB down. In an all-silent recording
        // the peak is zero, no sample exceeds it, and the result is 0.
        if (rms[i] > 0.5 * peak) {
            power += static_cast<double>(samples[i]) * samples[i];
            ++count;
        }
    }
    return count > 0 ? power / static_cast<double>(count) : 0.0;
}

int add_noise(const Arguments& arguments) {
    // The SNR is required here, unlike in the other commands, and its value is read below without
    // another check.
    if (arguments.positional.size() != 2 || !arguments.get("snr")) {
        throw std::invalid_argument("addnoise needs --snr, IN and OUT.wav");
    }
    // One channel, the mean of all, as the listener hears them.
    const orvane::cwgen::Recording input = orvane::cwgen::read_sound_file(arguments.positional[0]);
    std::vector<float> mono = input.samples;
    const double rate = input.sample_rate_hz;
    orvane::cwgen::Recipe recipe;
    recipe.sample_rate_hz = rate;
    recipe.snr_db = std::stod(*arguments.get("snr"));
    recipe.seed = static_cast<std::uint32_t>(arguments.number("seed", 1));
    // A sine of amplitude A has the mean power A * A / 2, so a power of 0.125 gives 0.5. It is
    // measured before the fading is applied, so the SNR refers to the unfaded signal.
    recipe.amplitude = std::sqrt(2.0 * key_down_power(mono, rate));
    recipe.tone_hz = arguments.number("tone", recipe.tone_hz);
    apply_knobs(arguments, recipe);
    const double seconds = static_cast<double>(mono.size()) / rate;
    // Only the input fades. The second signal and the noise are added afterwards and keep their
    // level.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] *= static_cast<float>(
            orvane::cwgen::fading_gain(recipe.fading, static_cast<double>(i) / rate));
    }
    if (recipe.qrm) {
        // The QSO alone: no beacon lines, as long as the file.
        orvane::cwgen::Recipe qso = recipe;
        // The noise is added once for the whole mix further down; leaving the SNR set would bring
        // in a second share of it with this signal.
        qso.snr_db.reset();
        qso.fading = {};
        // With no lines to key, the lead alone gives the recording its length.
        qso.lead_s = seconds;
        qso.tail_s = 0.0;
        const orvane::cwgen::Recording other = orvane::cwgen::render({}, qso);
        // Stops at the shorter of the two, since a length that went through seconds can differ by
        // a sample.
        for (std::size_t i = 0; i < mono.size() && i < other.samples.size(); ++i) {
            mono[i] += other.samples[i];
        }
    }
    // The noise is the recording that gets written, and the mix is added into it, so the output
    // takes its length and rate from here.
    orvane::cwgen::Recording noisy = orvane::cwgen::render_noise(seconds, recipe);
    for (std::size_t i = 0; i < mono.size() && i < noisy.samples.size(); ++i) {
        noisy.samples[i] += mono[i];
    }
    write_scaled(arguments.positional[1], noisy);
    return 0;
}

// Prints exact lines and character errors in percent, then false lines and lines sent. With 45 of
// 50 lines exact and 5 missed that is "90.0 10.0 0 50". Text files carry no start times, so
// misread lines are not separated and stay among the false ones.
int score(const Arguments& arguments) {
    if (arguments.positional.size() != 2) {
        throw std::invalid_argument("score needs SENT.txt and HEARD.txt");
    }
    const orvane::morsebench::LineScore result = orvane::morsebench::score_lines(
        read_lines(arguments.positional[0]), read_lines(arguments.positional[1]));
    std::printf("%.1f %.1f %d %d\n", 100.0 * result.exact_share(), 100.0 * result.char_error_rate(),
                result.false_lines, result.sent);
    return 0;
}

/// CSV rows of every character heard in a recording (see append_character_rows), labelled
/// with the generator and what was done to its audio.
int characters(const Arguments& arguments) {
    if (arguments.positional.size() != 2) {
        throw std::invalid_argument("characters needs AUDIO and SENT.txt");
    }
    const std::vector<std::string> sent = read_lines(arguments.positional[1]);
    const std::vector<orvane::morse::HeardBeacon> heard =
        orvane::cwgen::listen(orvane::cwgen::read_sound_file(arguments.positional[0]));
    // The pairing refers to positions in these two lists, so the same ones must be handed to
    // append_character_rows() below.
    const orvane::morsebench::LineScore result =
        orvane::morsebench::score_lines(sent, orvane::cwgen::lines_of(heard));
    std::string rows;
    // Only the presence of the option counts, not its value. Without it the rows of several
    // recordings can be joined under one header.
    if (arguments.get("header")) {
        rows = orvane::morsebench::character_header() + "\n";
    }
    const std::string cell = orvane::morsebench::cell_label(
        arguments.get("source").value_or("file"), arguments.get("label").value_or("-"),
        "independent", 0.0, 0.0, 0);
    orvane::morsebench::append_character_rows(rows, cell, heard, sent, result);
    std::cout << rows;
    return 0;
}

} // namespace

// Returns 0 on success, 1 when a command throws and 2 when the command is missing or unknown.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << Usage;
        return 2;
    }
    const std::string command = argv[1];
    try {
        // Handled before parse() because it takes two bare numbers. With another number of
        // arguments it matches nothing below and ends at the usage text.
        if (command == "lines" && argc == 4) {
            for (const std::string& line : orvane::cwgen::random_lines(
                     std::stoi(argv[2]), static_cast<std::uint32_t>(std::stoul(argv[3])))) {
                std::cout << line << '\n';
            }
            return 0;
        }
        // Stands inside the try block so that an option without its value is reported like any
        // other error.
        const Arguments arguments = parse(argc, argv);
        if (command == "render") {
            return render(arguments);
        }
        if (command == "variants") {
            return list_variants();
        }
        if (command == "traffic") {
            return traffic(arguments);
        }
        if (command == "noise") {
            return noise(arguments);
        }
        if (command == "addnoise") {
            return add_noise(arguments);
        }
        if (command == "score") {
            return score(arguments);
        }
        if (command == "characters") {
            return characters(arguments);
        }
    } catch (const std::exception& error) {
        std::cerr << "morse_bench_tool: " << error.what() << '\n';
        return 1;
    }
    std::cerr << Usage;
    return 2;
}
