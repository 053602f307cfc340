/*
 * Turns the counts of a benchmark run into Markdown tables and CSV lines. print_tables sends each
 * measure through print_matrix with a small function that formats one cell, then adds the cells
 * together for the summary and calibration tables, and ends with the fading, beaconless audio and
 * speed sections. The CSV keeps the counts of each cell unpooled. Nothing is stored between calls,
 * but the rows must share one SNR grid, hold one result per SNR, and keep the rows of a variant
 * next to each other.
 */
#include "bench/morse/table_format.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

namespace orvane::morsebench {

namespace {

// Formats one double, so the pattern must take exactly one and write a literal percent sign as %%.
// Text beyond 63 characters is cut off; the longer of the two titles built this way comes to 61
// with a value such as 0.90.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// 9 gives "+9 dB" and 0 gives "+0 dB"; fractions are rounded away.
std::string snr_label(double snr) {
    return format("%+.0f dB", snr);
}

// 3 of 48 gives 6.25. No beacons give 0 rather than a division by zero.
double per_100(int count, int beacons) {
    return beacons > 0 ? 100.0 * count / beacons : 0.0;
}

// Prints a line per row and a column per SNR, with `cell` turning a result into its text. The
// column headings come from the first row, so a row with other SNRs would stand under wrong
// headings. With no rows, as when the filters match nothing, the title is left out too.
void print_matrix(std::ostream& out, const std::string& title, const std::vector<Row>& rows,
                  const std::function<std::string(const CellResult&)>& cell) {
    if (rows.empty()) {
        return;
    }
    out << "\n### " << title << "\n\n| variant | WPM |";
    for (const double snr : rows.front().snrs) {
        out << ' ' << snr_label(snr) << " |";
    }
    out << "\n|---|---|";
    for (std::size_t s = 0; s < rows.front().snrs.size(); ++s) {
        out << "---|";
    }
    out << '\n';
    for (const Row& row : rows) {
        out << "| " << row.variant->name << " | " << row.wpm << " |";
        for (const CellResult& result : row.cells) {
            out << ' ' << cell(result) << " |";
        }
        out << '\n';
    }
}

void print_calibration(std::ostream& out, const std::string& title, const CellResult& all) {
    out << "\n### " << title << "\n\n| confidence | characters | mean confidence | share right |\n"
        << "|---|---|---|---|\n";
    // Each bin runs from the previous edge to its own, so low follows the loop. The last one is
    // printed as closed at 1.00, whatever its edge holds, to give a confidence of exactly 1 a
    // place.
    double low = 0.0;
    for (std::size_t bin = 0; bin < CalibrationEdges.size(); ++bin) {
        const CalibrationBin& b = all.calibration[bin];
        const bool last = bin + 1 == CalibrationEdges.size();
        out << format("| [%.2f, ", low)
            << format(last ? "%.2f] | " : "%.2f) | ", last ? 1.0 : CalibrationEdges[bin]) << b.chars
            << " | "
            << (b.chars > 0 ? format("%.3f", b.confidence_sum / static_cast<double>(b.chars))
                            : std::string("-"))
            << " | "
            << (b.chars > 0
                    ? format("%.3f", static_cast<double>(b.right) / static_cast<double>(b.chars))
                    : std::string("-"))
            << " |\n";
        low = CalibrationEdges[bin];
    }
}

// 3 of 12 gives "25% (3/12)", where the counts show how much the share rests on. A whole of zero
// gives "-", which keeps it apart from a true 0%.
std::string ratio(long part, long whole) {
    return whole > 0
               ? format("%.0f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole)) +
                     " (" + std::to_string(part) + "/" + std::to_string(whole) + ")"
               : std::string("-");
}

/// Mean gap between reported confidence and share right, weighted by the characters of each bin.
double calibration_error(const CellResult& r) {
    double gap = 0.0;
    long chars = 0;
    for (const CalibrationBin& bin : r.calibration) {
        if (bin.chars > 0) {
            // A bin's gap times its characters is |confidence_sum - right|, so no division per bin
            // is needed. Two bins of 10 characters with sums 9.5 and 5.0 and 8 and 6 right give
            // (1.5 + 1.0) / 20 = 0.125. Taking the absolute value per bin stops overconfidence in
            // one from cancelling underconfidence in another.
            gap += std::abs(bin.confidence_sum - static_cast<double>(bin.right));
            chars += bin.chars;
        }
    }
    return chars > 0 ? gap / static_cast<double>(chars) : 0.0;
}

void print_summary(std::ostream& out, const std::vector<Row>& rows) {
    out << "\n### Each variant over its speeds and SNRs\n\n| variant | beacons | exact % | CER % | "
           "false / 100 | misread / 100 | wrong chars >= 0.99 | wrong lines printed / 100 | "
           "calibration error |\n"
           "|---|---|---|---|---|---|---|---|---|\n";
    // The inner loop moves r past the neighbouring rows of the same variant, so this loop has no
    // step of its own. Counts are added before shares are formed, which weights cells by their
    // beacons instead of averaging percentages.
    for (std::size_t r = 0; r < rows.size();) {
        CellResult pooled;
        const FieldVariant* variant = rows[r].variant;
        for (; r < rows.size() && rows[r].variant == variant; ++r) {
            for (const CellResult& cell : rows[r].cells) {
                pooled.add(cell);
            }
        }
        out << "| " << variant->name << " | " << pooled.score.sent << " | "
            << format("%.1f", 100.0 * pooled.score.exact_share()) << " | "
            << format("%.1f", 100.0 * pooled.score.char_error_rate()) << " | "
            << format("%.2f", per_100(pooled.score.false_lines, pooled.score.sent)) << " | "
            << format("%.2f", per_100(pooled.score.misread_lines, pooled.score.sent)) << " | "
            << ratio(pooled.sure_wrong_chars, pooled.wrong_chars) << " | "
            << format("%.2f", per_100(pooled.printed_wrong_lines, pooled.score.sent)) << " | "
            << format("%.3f", calibration_error(pooled)) << " |\n";
    }
}

} // namespace

void print_tables(std::ostream& out, const std::vector<Row>& rows,
                  const std::vector<TrafficRow>& traffic, int beacons, double min_confidence,
                  double readable_db) {
    out << "## Morse listener, " << beacons << " beacons a cell, SNR in 2500 Hz\n";
    print_matrix(out, "Lines exact %", rows,
                 [](const CellResult& r) { return format("%.0f", 100.0 * r.score.exact_share()); });
    print_matrix(
        out, format("Lines exact and printed %% (every character >= %.2f)", min_confidence), rows,
        [](const CellResult& r) {
            // With 48 beacons sent, 40 lines printed and 4 of those wrong, the cell shows 75.
            return format("%.0f", per_100(r.printed_lines - r.printed_wrong_lines, r.score.sent));
        });
    print_matrix(
        out, "Character error rate % (a missed line is ten errors)", rows,
        [](const CellResult& r) { return format("%.1f", 100.0 * r.score.char_error_rate()); });
    print_matrix(out, "False lines per 100 beacons (where no beacon was, or a second reading)",
                 rows, [](const CellResult& r) {
                     return format("%.1f", per_100(r.score.false_lines, r.score.sent));
                 });
    print_matrix(out,
                 "Beacons misread per 100 (a line in a missed beacon's place, over half wrong)",
                 rows, [](const CellResult& r) {
                     return format("%.1f", per_100(r.score.misread_lines, r.score.sent));
                 });
    print_matrix(out, "Wrong payload characters at confidence >= 0.99 (of all wrong)", rows,
                 [](const CellResult& r) { return ratio(r.sure_wrong_chars, r.wrong_chars); });
    print_matrix(
        out, "Wrong lines heard per 100 beacons (all lines)", rows,
        [](const CellResult& r) { return format("%.1f", per_100(r.wrong_lines, r.score.sent)); });
    print_matrix(out, "Speed read, mean WPM of the heard lines", rows, [](const CellResult& r) {
        // A misread beacon counts as missed too, so its line has to be added back: 48 sent, 10
        // missed, 2 false and 3 misread make 43 heard lines.
        const int heard =
            r.score.sent - r.score.missed + r.score.false_lines + r.score.misread_lines;
        return heard > 0 ? format("%.1f", r.wpm_sum / heard) : std::string("-");
    });
    print_matrix(
        out,
        format("Wrong lines printed per 100 beacons (every character >= %.2f)", min_confidence),
        rows, [](const CellResult& r) {
            return format("%.1f", per_100(r.printed_wrong_lines, r.score.sent));
        });

    CellResult all;
    std::array<CellResult, 4> by_kind{};
    for (const Row& row : rows) {
        for (const CellResult& cell : row.cells) {
            all.add(cell);
            // The enum value picks the slot, so the four slots and the texts in kinds must follow
            // the order of VariantKind. A further kind would need both to grow.
            by_kind[static_cast<std::size_t>(row.variant->kind)].add(cell);
        }
    }
    print_summary(out, rows);
    print_calibration(out, "Calibration over every cell (payload characters of heard lines)", all);
    const char* kinds[] = {"tone variants (base, drift, fade)", "keying variants",
                           "fading variants", "second-signal variants"};
    for (std::size_t k = 0; k < by_kind.size(); ++k) {
        if (by_kind[k].score.sent > 0) {
            print_calibration(out, std::string("Calibration, ") + kinds[k], by_kind[k]);
        }
    }

    out << "\n### Fading against an ideal receiver (it reads a line when every mark keeps "
        << format("E/N0 >= %.0f dB", readable_db)
        << ")\n\n| variant | SNR | ideal reads % | ours exact % | of the ideal's lines, ours "
           "exact | lost characters in heard lines | of them wrong | wrong and sure |\n"
           "|---|---|---|---|---|---|---|---|\n";
    for (const Row& row : rows) {
        if (row.variant->kind != VariantKind::Fading) {
            continue;
        }
        for (std::size_t s = 0; s < row.snrs.size(); ++s) {
            const CellResult& r = row.cells[s];
            // The two shares have different bases: with 48 sent, 24 lines the ideal reads and 18
            // of those exact here, the row shows 50 and "75% (18/24)".
            const double ideal = per_100(r.ideal_lines, r.score.sent);
            out << "| " << row.variant->name << " | " << snr_label(row.snrs[s]) << " | "
                << format("%.0f", ideal) << " | " << format("%.0f", 100.0 * r.score.exact_share())
                << " | " << ratio(r.ideal_exact, r.ideal_lines) << " | " << r.lost_chars << " | "
                << r.lost_wrong_chars << " | " << r.lost_wrong_sure_chars << " |\n";
        }
    }

    out << "\n### Audio without beacons\n\n| audio | SNR | hours | lines heard | per hour | "
           "printed per hour | x real time |\n|---|---|---|---|---|---|---|\n";
    for (const TrafficRow& row : traffic) {
        // 6 lines in 1200 s of audio are 18 per hour. With no audio the rates print as 0.
        const double hours = row.result.audio_s / 3600.0;
        const int heard = row.result.score.false_lines;
        out << "| " << row.name << " | " << snr_label(row.snr_db) << " | " << format("%.2f", hours)
            << " | " << heard << " | " << format("%.2f", hours > 0 ? heard / hours : 0.0) << " | "
            << format("%.2f", hours > 0 ? row.result.printed_lines / hours : 0.0) << " | "
            << format("%.0f", row.result.cpu_s > 0 ? row.result.audio_s / row.result.cpu_s : 0.0)
            << " |\n";
    }
    CellResult without_beacons;
    for (const TrafficRow& row : traffic) {
        without_beacons.add(row.result);
    }
    // CPU seconds add up over cells that ran side by side, so the figure describes one thread, not
    // the whole run: 3600 s of audio in 12 s of CPU gives 300x.
    const auto speed = [&](const char* what, const CellResult& r) {
        out << "- " << what << ": " << format("%.0f", r.cpu_s > 0 ? r.audio_s / r.cpu_s : 0.0)
            << "x (" << format("%.0f", r.audio_s) << " s of audio in " << format("%.1f", r.cpu_s)
            << " s of CPU)\n";
    };
    out << "\n### Speed, real time over the CPU time of the listener's thread\n\n";
    speed("beacon recordings", all);
    speed("audio without beacons", without_beacons);
    // Merged only now, because the calibration tables and the beacon speed above must cover beacon
    // cells alone.
    all.add(without_beacons);
    speed("everything", all);
}

// Writes counts and sums instead of shares, so cells can be pooled later by adding. Each line has
// 21 columns and then three per calibration bin; a new field must go in the same place in the
// header and in the values.
void write_csv(std::ostream& out, const std::vector<Row>& rows) {
    out << "variant,wpm,snr,sent,exact,missed,false,char_errors,wrong_chars,sure_wrong_chars,"
           "wrong_lines,printed_lines,printed_wrong_lines,ideal_lines,ideal_exact,lost_chars,"
           "lost_wrong_chars,lost_wrong_sure_chars,audio_s,cpu_s,misread";
    // The bin headings are counted from CalibrationEdges and the values from r.calibration, so the
    // two must have the same length.
    for (std::size_t bin = 0; bin < CalibrationEdges.size(); ++bin) {
        out << ",bin" << bin << "_chars,bin" << bin << "_right,bin" << bin << "_confidence_sum";
    }
    out << '\n';
    for (const Row& row : rows) {
        for (std::size_t s = 0; s < row.snrs.size(); ++s) {
            const CellResult& r = row.cells[s];
            out << row.variant->name << ',' << row.wpm << ',' << row.snrs[s] << ',' << r.score.sent
                << ',' << r.score.exact << ',' << r.score.missed << ',' << r.score.false_lines
                << ',' << r.score.char_errors << ',' << r.wrong_chars << ',' << r.sure_wrong_chars
                << ',' << r.wrong_lines << ',' << r.printed_lines << ',' << r.printed_wrong_lines
                << ',' << r.ideal_lines << ',' << r.ideal_exact << ',' << r.lost_chars << ','
                << r.lost_wrong_chars << ',' << r.lost_wrong_sure_chars << ',' << r.audio_s << ','
                << r.cpu_s << ',' << r.score.misread_lines;
            for (const CalibrationBin& bin : r.calibration) {
                out << ',' << bin.chars << ',' << bin.right << ',' << bin.confidence_sum;
            }
            out << '\n';
        }
    }
}

} // namespace orvane::morsebench
