/*
 * Keeps the latest spectra of a stream in three rings that share one row index: pixels, levels in
 * dB and followed tones. `add` steps `newest_` back one row, overwrites that row in all three, and
 * lets the noise floor follow before it paints. `level_db` and `tone_at` count rows back from the
 * newest through `ring_index`. Labels are kept apart, sorted by time, and `add` drops those older
 * than the oldest row.
 */
#include "ui/waterfall_history.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvane::ui {

namespace {

/// How fast the colours' floor follows the noise: about two seconds of rows.
constexpr double FloorFollow = 0.015;
/// The noise floor of a row: this share of its bins is weaker.
constexpr double FloorShare = 0.3;
/// The floor sits this far below the row's typical noise, so noise shows as dark blue.
constexpr double FloorBelowNoiseDb = 6.0;

struct ColourStop {
    double at;
    int r, g, b;
};

// Must rise strictly from 0 to 1, as `waterfall_colour` divides by the distance between
// neighbours.
constexpr std::array<ColourStop, 5> Stops{{
    {0.0, 0, 0, 0},
    {0.25, 0, 0, 160},
    {0.5, 0, 190, 220},
    {0.75, 250, 220, 0},
    {1.0, 255, 255, 255},
}};

// No power at all gives -140 dB, not minus infinity, which stands for a bin without data.
double to_db(float power) {
    return 10.0 * std::log10(std::max(static_cast<double>(power), 1e-14));
}

} // namespace

// At 15 dB the share is 15 / 40 = 0.375, halfway between the stops at 0.25 and 0.5, which gives
// (0, 95, 190).
QRgb waterfall_colour(double above_floor_db) {
    const double share = std::clamp(above_floor_db / WaterfallRangeDb, 0.0, 1.0);
    std::size_t upper = 1;
    while (upper + 1 < Stops.size() && Stops[upper].at < share) {
        ++upper;
    }
    const ColourStop& a = Stops[upper - 1];
    const ColourStop& b = Stops[upper];
    const double t = (share - a.at) / (b.at - a.at);
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(from + t * (to - from)));
    };
    return qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

WaterfallHistory::WaterfallHistory(int rows, int bins, double first_bin_hz, double bin_hz)
    : image_(bins, rows, QImage::Format_RGB32),
      levels_db_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(bins),
                 -std::numeric_limits<float>::infinity()),
      tones_(static_cast<std::size_t>(rows), std::numeric_limits<double>::quiet_NaN()),
      first_bin_hz_(first_bin_hz), bin_hz_(bin_hz) {
    image_.fill(Qt::black);
}

// The floor and the row rate stay as they were until new rows replace them.
void WaterfallHistory::clear() {
    image_.fill(Qt::black);
    std::fill(levels_db_.begin(), levels_db_.end(), -std::numeric_limits<float>::infinity());
    std::fill(tones_.begin(), tones_.end(), std::numeric_limits<double>::quiet_NaN());
    newest_ = 0;
    filled_ = 0;
    newest_time_s_ = 0.0;
    labels_.clear();
}

// With 100 rows and the newest in row 98, age 3 is in row 1.
int WaterfallHistory::ring_index(int age) const {
    return (newest_ + age) % rows();
}

void WaterfallHistory::add(const morse::BandSpectrum& spectrum) {
    if (spectrum.power.empty() || spectrum.bin_hz <= 0.0) {
        return;
    }
    // A time that repeats or runs back leaves the rate alone, which also avoids a division by
    // zero.
    if (filled_ > 0 && spectrum.time_s > newest_time_s_) {
        rows_per_second_ = 1.0 / (spectrum.time_s - newest_time_s_);
    }
    // Rows go up the ring, so that from the newest down the picture runs back in time.
    newest_ = (newest_ + rows() - 1) % rows();
    filled_ = std::min(filled_ + 1, rows());
    newest_time_s_ = spectrum.time_s;
    const auto row = static_cast<std::size_t>(newest_);
    float* levels = levels_db_.data() + row * static_cast<std::size_t>(bins());
    for (int b = 0; b < bins(); ++b) {
        // The nearest bin of the spectrum's own band.
        const double hz = first_bin_hz_ + b * bin_hz_;
        // For 524 Hz in a band from 300 Hz in steps of 10 Hz this is 22.4, so bin 22; below the
        // band it goes negative, hence the signed type.
        const long source = std::lround((hz - spectrum.first_bin_hz) / spectrum.bin_hz);
        levels[b] =
            source >= 0 && source < static_cast<long>(spectrum.power.size())
                ? static_cast<float>(to_db(spectrum.power[static_cast<std::size_t>(source)]))
                : -std::numeric_limits<float>::infinity();
    }
    std::vector<float> sorted(levels, levels + bins());
    const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(FloorShare * (sorted.size() - 1));
    std::nth_element(sorted.begin(), at, sorted.end());
    // Bins outside the spectrum's band sort first; when they reach the chosen place there is no
    // noise level to follow, and the floor stays.
    if (std::isfinite(*at)) {
        const double row_floor = *at - FloorBelowNoiseDb;
        // The first row sets the floor outright; after that, a floor of -100 dB moves to -99.7 for
        // a row at -80.
        floor_db_ = filled_ == 1 ? row_floor : floor_db_ + FloorFollow * (row_floor - floor_db_);
    }
    tones_[row] =
        spectrum.tone_present ? spectrum.tone_hz : std::numeric_limits<double>::quiet_NaN();
    // Earlier rows are not painted again, so they keep the colours of the floor they had.
    paint_row(newest_);
    const double oldest_s = newest_time_s_ - filled_ / rows_per_second_;
    while (!labels_.empty() && labels_.front().time_s < oldest_s) {
        labels_.pop_front();
    }
}

void WaterfallHistory::paint_row(int row) {
    auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(row));
    const float* levels = levels_db_.data() + static_cast<std::size_t>(row) * bins();
    for (int b = 0; b < bins(); ++b) {
        pixels[b] = waterfall_colour(levels[b] - floor_db_);
    }
}

void WaterfallHistory::add_label(WaterfallLabel label) {
    // A label goes in before the first later one, as `add` drops from the front and needs them
    // sorted; equal times keep their order of arrival.
    const auto later = std::find_if(labels_.begin(), labels_.end(),
                                    [&label](const auto& l) { return l.time_s > label.time_s; });
    labels_.insert(later, std::move(label));
}

float WaterfallHistory::level_db(int age, int bin) const {
    // Rows not yet filled count as outside the history.
    if (age < 0 || age >= filled_ || bin < 0 || bin >= bins()) {
        return -std::numeric_limits<float>::infinity();
    }
    return levels_db_[static_cast<std::size_t>(ring_index(age)) * bins() +
                      static_cast<std::size_t>(bin)];
}

std::optional<double> WaterfallHistory::tone_at(int age) const {
    if (age < 0 || age >= filled_) {
        return std::nullopt;
    }
    const double tone = tones_[static_cast<std::size_t>(ring_index(age))];
    return std::isnan(tone) ? std::nullopt : std::optional<double>(tone);
}

} // namespace orvane::ui
