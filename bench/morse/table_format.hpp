#pragma once

#include "bench/morse/field_cell.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace orvane::morsebench {

/// One variant at one speed over the SNR grid.
struct Row {
    const FieldVariant* variant = nullptr;
    double wpm = 20.0;
    std::vector<double> snrs;
    std::vector<CellResult> cells; ///< one per SNR
};

/// Audio with no beacon: every line heard in it is false.
struct TrafficRow {
    std::string name;
    double snr_db = 0.0;
    CellResult result;
};

/// Prints the Markdown tables of every measure.
void print_tables(std::ostream& out, const std::vector<Row>& rows,
                  const std::vector<TrafficRow>& traffic, int beacons, double min_confidence,
                  double readable_db);

/// Writes one CSV line per cell with every count.
void write_csv(std::ostream& out, const std::vector<Row>& rows);

} // namespace orvane::morsebench
