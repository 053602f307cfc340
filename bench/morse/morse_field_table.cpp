// Measures the Morse listener over every variant, speed and SNR and prints the tables of
// lines exact, character errors, false lines, confidence calibration, confidently wrong
// characters and lines, what an ideal receiver could read through deep nulls, false lines per
// hour of unrelated CW traffic, and the goals met. Cells run on up to --jobs threads.

#include "bench/morse/character_rows.hpp"
#include "bench/morse/field_cell.hpp"
#include "bench/morse/field_variants.hpp"
#include "bench/morse/goal_check.hpp"
#include "bench/morse/ideal_receiver.hpp"
#include "bench/morse/table_format.hpp"
#include "morse/char_confidence.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvane::morsebench::CellResult;
using orvane::morsebench::CellSpec;

constexpr std::string_view Usage =
    "usage: morse_field_table [--quick] [--beacons N] [--variants A,B,..] [--kinds K,..]\n"
    "                         [--snr 9,6,..]\n"
    "                         [--wpm 12,20,30] [--traffic-minutes M] [--min-confidence P]\n"
    "                         [--ideal-db E] [--seed S] [--jobs J] [--csv FILE]\n"
    "                         [--characters FILE]\n"
    "  --quick: 8 beacons a cell and 20 minutes of traffic (default: 48 and 120)\n"
    "  --kinds: tone, keying, fading, traffic (default: all)\n"
    "  --ideal-db: mark energy over noise density the ideal receiver needs (default 6)\n"
    "  --characters: every character heard, with its confidence's terms, as CSV rows to fit\n"
    "                the confidence to (bench/morse/fit_confidence.py)\n";

// Settings of one run, at their defaults until parse overrides them. An empty list of variants,
// kinds or speeds means no filter, and an empty file name means that the file is not written.
struct Options {
    int beacons = 48;
    double traffic_minutes = 120.0;
    std::vector<std::string> variants;
    std::vector<std::string> kinds;
    std::vector<double> snrs{9, 6, 3, 0, -3, -6, -9, -12};
    std::vector<double> wpms;
    double min_confidence = orvane::morse::UncertainBelow;
    double readable_db = orvane::morsebench::ReadableMarkDb;
    std::uint32_t seed = 0;
    int jobs = 4;
    std::string csv;
    std::string characters;
};

// Splits at commas without trimming. Empty text gives no parts, "A,,B" gives three with an empty
// one in the middle, and a comma at the end adds nothing.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        parts.push_back(part);
    }
    return parts;
}

// std::stod throws std::invalid_argument on a part that does not start with a number, such as the
// empty one in "9,,6", and main answers that with the usage text.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    for (const std::string& part : split(text)) {
        values.push_back(std::stod(part));
    }
    return values;
}

// Reads the options from left to right, so a later one overrides an earlier one: "--quick
// --beacons 12" measures 12 beacons a cell, while "--beacons 12 --quick" measures 8.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            options.beacons = 8;
            options.traffic_minutes = 20.0;
            continue;
        }
        // Every option but --quick takes a value, so one in last place has none to read. A lone
        // "--help" lands here too and gets the usage text.
        if (i + 1 == argc) {
            throw std::invalid_argument("unknown or incomplete option " + arg);
        }
        const std::string value = argv[++i];
        if (arg == "--beacons") {
            options.beacons = std::stoi(value);
        } else if (arg == "--variants") {
            options.variants = split(value);
        } else if (arg == "--kinds") {
            options.kinds = split(value);
        } else if (arg == "--snr") {
            options.snrs = numbers(value);
        } else if (arg == "--wpm") {
            options.wpms = numbers(value);
        } else if (arg == "--traffic-minutes") {
            options.traffic_minutes = std::stod(value);
        } else if (arg == "--min-confidence") {
            options.min_confidence = std::stod(value);
        } else if (arg == "--ideal-db") {
            options.readable_db = std::stod(value);
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint32_t>(std::stoul(value));
        } else if (arg == "--jobs") {
            options.jobs = std::max(1, std::stoi(value));
        } else if (arg == "--csv") {
            options.csv = value;
        } else if (arg == "--characters") {
            options.characters = value;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return options;
}

/// Speeds a variant is measured at: timing variants and the base at three, the rest at 20.
std::vector<double> speeds_of(const orvane::morsebench::FieldVariant& variant,
                              const Options& options) {
    const bool three =
        variant.kind == orvane::morsebench::VariantKind::Keying || variant.name == "base";
    std::vector<double> speeds = three ? std::vector<double>{12, 20, 30} : std::vector<double>{20};
    // --wpm narrows the variant's own speeds and adds none: with "20,25" a keying variant keeps 20
    // alone, and with "25" it is left with no speed and gets no row.
    if (!options.wpms.empty()) {
        std::erase_if(speeds, [&](double wpm) {
            return std::find(options.wpms.begin(), options.wpms.end(), wpm) == options.wpms.end();
        });
    }
    return speeds;
}

// Derives the seed from the cell's place in the grid, not from the order of running, so --jobs
// does not change it. Variant 2 at 20 WPM and -3 dB with base 0 gets 15838 + 2620 + 47 + 1 =
// 18506. Adding 50 keeps the default SNRs positive before the cast, because converting a negative
// double to an unsigned integer is undefined.
std::uint32_t cell_seed(std::size_t variant, double wpm, double snr, std::uint32_t base) {
    return base + 7919u * static_cast<std::uint32_t>(variant) +
           131u * static_cast<std::uint32_t>(wpm) + static_cast<std::uint32_t>(snr + 50.0) + 1u;
}

/// Runs `work(i)` for every i below `count` on `jobs` threads; the first error is rethrown.
template <typename Work> void run_parallel(std::size_t count, int jobs, Work work) {
    // Deals out the indices: next++ is atomic, so each index goes to one thread, and a thread busy
    // with a slow cell does not hold up the others.
    std::atomic<std::size_t> next{0};
    std::exception_ptr error;
    std::mutex error_mutex;
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                // An exception that left the thread's function would end the program through
                // std::terminate. After a failure the thread goes on with the next index, so the
                // remaining work still runs.
                try {
                    work(i);
                } catch (...) {
                    const std::lock_guard lock(error_mutex);
                    error = error ? error : std::current_exception();
                }
            }
        });
    }
    // The threads hold references to the locals above, so all of them must end before this
    // function returns or rethrows.
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

/// Writes the character rows of every cell and piece of audio without beacons to `path`.
void write_characters(const std::string& path, const std::vector<orvane::morsebench::Row>& rows,
                      const std::vector<CellResult>& traffic,
                      const std::vector<CellResult>& noise) {
    std::ofstream file(path);
    file << orvane::morsebench::character_header() << '\n';
    for (const orvane::morsebench::Row& row : rows) {
        for (const CellResult& cell : row.cells) {
            file << cell.characters;
        }
    }
    for (const std::vector<CellResult>* pieces : {&traffic, &noise}) {
        for (const CellResult& piece : *pieces) {
            file << piece.characters;
        }
    }
    if (!file) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

// Lays out the rows, fills them and the audio without beacons in parallel, pools the pieces,
// prints the tables and then writes the files asked for. The goals are printed but do not affect
// the returned value.
int run(const Options& options) {
    std::vector<orvane::morsebench::Row> rows;
    for (std::size_t v = 0; v < orvane::morsebench::field_variants().size(); ++v) {
        const orvane::morsebench::FieldVariant& variant = orvane::morsebench::field_variants()[v];
        const std::string kind(orvane::morsebench::kind_name(variant.kind));
        if ((!options.variants.empty() &&
             std::find(options.variants.begin(), options.variants.end(), variant.name) ==
                 options.variants.end()) ||
            (!options.kinds.empty() &&
             std::find(options.kinds.begin(), options.kinds.end(), kind) == options.kinds.end())) {
            continue;
        }
        // Rows of one variant are added one after another. print_summary pools neighbouring rows
        // and would list a variant twice if its rows were apart.
        for (const double wpm : speeds_of(variant, options)) {
            orvane::morsebench::Row row{&variant, wpm, options.snrs, {}};
            // The slots exist before the threads start, so each job writes to its own result and
            // no vector grows meanwhile.
            row.cells.resize(options.snrs.size());
            rows.push_back(row);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t s = 0; s < options.snrs.size(); ++s) {
            cells.emplace_back(r, s);
        }
    }
    // Unrelated traffic in ten-minute pieces at two SNRs, and noise alone, beside the cells.
    constexpr double PieceMinutes = 10.0;
    // Whole pieces, and at least one: 25 minutes give 2 pieces and 5 minutes still give 1. The
    // default 120 give 12 for each traffic SNR and 12 of noise.
    const int pieces = std::max(1, static_cast<int>(options.traffic_minutes / PieceMinutes));
    const std::vector<double> traffic_snrs{6.0, 0.0};
    std::vector<CellResult> traffic(traffic_snrs.size() * static_cast<std::size_t>(pieces));
    const int noise_pieces = pieces;
    std::vector<CellResult> noise(static_cast<std::size_t>(noise_pieces));

    const std::size_t total = cells.size() + traffic.size() + noise.size();
    // One index runs through cells, traffic and noise in turn. With 100 cells and 2 pieces, 0 to
    // 99 are cells, 100 to 103 traffic, and 104 and 105 noise.
    run_parallel(total, options.jobs, [&](std::size_t i) {
        if (i < cells.size()) {
            auto& [r, s] = cells[i];
            orvane::morsebench::Row& row = rows[r];
            // The position in the full table, not among the selected variants, keeps a cell's seed
            // the same under --variants. The subtraction needs field_variants() to return the same
            // contiguous storage on each call.
            const std::size_t index =
                static_cast<std::size_t>(row.variant - orvane::morsebench::field_variants().data());
            const CellSpec spec{row.variant,
                                row.wpm,
                                row.snrs[s],
                                options.beacons,
                                cell_seed(index, row.wpm, row.snrs[s], options.seed),
                                !options.characters.empty()};
            row.cells[s] =
                orvane::morsebench::run_cell(spec, options.min_confidence, options.readable_db);
            return;
        }
        i -= cells.size();
        if (i < traffic.size()) {
            // Slots are grouped by SNR: with 2 pieces, 0 and 1 run at 6 dB, 2 and 3 at 0 dB. The
            // pooling loop below relies on this layout.
            traffic[i] = orvane::morsebench::run_traffic(
                60.0 * PieceMinutes, traffic_snrs[i / static_cast<std::size_t>(pieces)],
                options.seed + 50000u + static_cast<std::uint32_t>(i), options.min_confidence,
                !options.characters.empty());
            return;
        }
        i -= traffic.size();
        noise[i] = orvane::morsebench::run_noise(
            60.0 * PieceMinutes, options.seed + 60000u + static_cast<std::uint32_t>(i),
            options.min_confidence, !options.characters.empty());
    });

    std::vector<orvane::morsebench::TrafficRow> traffic_rows;
    for (std::size_t s = 0; s < traffic_snrs.size(); ++s) {
        orvane::morsebench::TrafficRow row{"unrelated CW traffic", traffic_snrs[s], {}};
        for (int p = 0; p < pieces; ++p) {
            row.result.add(
                traffic[s * static_cast<std::size_t>(pieces) + static_cast<std::size_t>(p)]);
        }
        traffic_rows.push_back(row);
    }
    orvane::morsebench::TrafficRow noise_row{"noise alone", 0.0, {}};
    for (const CellResult& piece : noise) {
        noise_row.result.add(piece);
    }
    traffic_rows.push_back(noise_row);

    orvane::morsebench::print_tables(std::cout, rows, traffic_rows, options.beacons,
                                     options.min_confidence, options.readable_db);
    orvane::morsebench::print_goals(std::cout, rows, traffic_rows);
    if (!options.csv.empty()) {
        std::ofstream csv(options.csv);
        orvane::morsebench::write_csv(csv, rows);
        if (!csv) {
            throw std::runtime_error(options.csv + ": cannot be written");
        }
    }
    if (!options.characters.empty()) {
        write_characters(options.characters, rows, traffic, noise);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // std::invalid_argument derives from std::exception, so it has to be caught first. It returns
    // 2 with the usage text; other errors, such as a number out of range or a file that cannot be
    // written, return 1.
    try {
        return run(parse(argc, argv));
    } catch (const std::invalid_argument& error) {
        std::cerr << "morse_field_table: " << error.what() << '\n' << Usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "morse_field_table: " << error.what() << '\n';
        return 1;
    }
}
