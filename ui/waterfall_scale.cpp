#include "ui/waterfall_scale.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::ui {

namespace {

/// Rows averaged when a trace is looked for: half a second, so the key-up gaps of the keying
/// do not break it.
constexpr int TraceRows = 16;
/// A trace stands this far above the noise of its row.
constexpr double TraceAboveNoiseDb = 6.0;

/// Mean power (as dB) of `bin` over the `TraceRows` spectra from `age` back.
double mean_level_db(const WaterfallHistory& history, int age, int bin) {
    double sum = 0.0;
    int count = 0;
    for (int a = age; a < age + TraceRows && a < history.filled(); ++a) {
        const float db = history.level_db(a, bin);
        if (std::isfinite(db)) {
            sum += std::pow(10.0, db / 10.0);
            ++count;
        }
    }
    return count > 0 ? 10.0 * std::log10(std::max(sum / count, 1e-30)) : -300.0;
}

/// The strongest bin within `reach` of `centre` at `age`.
int strongest_near(const WaterfallHistory& history, int age, int centre, int reach) {
    int best = std::clamp(centre, 0, history.bins() - 1);
    double best_db = mean_level_db(history, age, best);
    for (int b = std::max(0, centre - reach); b <= std::min(history.bins() - 1, centre + reach);
         ++b) {
        const double db = mean_level_db(history, age, b);
        if (db > best_db) {
            best_db = db;
            best = b;
        }
    }
    return best;
}

/// Whether `bin` at `age` stands out of the bins a little way either side: a trace, not noise.
bool stands_out(const WaterfallHistory& history, int age, int bin) {
    constexpr int Beside = 4;
    const double here = mean_level_db(history, age, bin);
    const double left = bin >= Beside ? mean_level_db(history, age, bin - Beside) : -300.0;
    const double right =
        bin + Beside < history.bins() ? mean_level_db(history, age, bin + Beside) : -300.0;
    return here > std::max(left, right) + TraceAboveNoiseDb;
}

} // namespace

WaterfallScale::WaterfallScale(const QRectF& plot, double low_hz, double high_hz, double seconds)
    : plot_(plot), low_hz_(low_hz), high_hz_(high_hz), seconds_(seconds) {}

double WaterfallScale::x_of(double hz) const {
    return plot_.left() + (hz - low_hz_) / (high_hz_ - low_hz_) * plot_.width();
}

double WaterfallScale::hz_of(double x) const {
    return low_hz_ + (x - plot_.left()) / plot_.width() * (high_hz_ - low_hz_);
}

double WaterfallScale::y_of(double age_s) const {
    return plot_.top() + age_s / seconds_ * plot_.height();
}

double WaterfallScale::age_of(double y) const {
    return (y - plot_.top()) / plot_.height() * seconds_;
}

double tone_for_click(const WaterfallHistory& history, double hz, int age) {
    if (history.filled() == 0) {
        return hz;
    }
    age = std::clamp(age, 0, history.filled() - 1);
    const int clicked =
        static_cast<int>(std::lround((hz - history.first_bin_hz()) / history.bin_hz()));
    const int reach = static_cast<int>(std::ceil(ClickReachHz / history.bin_hz()));
    // Start from the middle of the averaged rows, so a click on the newest row sees a trace too.
    const int from = std::max(0, age - TraceRows / 2);
    int bin = strongest_near(history, from, clicked, reach);
    std::vector<double> row(static_cast<std::size_t>(history.bins()));
    for (int b = 0; b < history.bins(); ++b) {
        row[static_cast<std::size_t>(b)] = mean_level_db(history, from, b);
    }
    const auto middle = row.begin() + static_cast<std::ptrdiff_t>(row.size() / 2);
    std::nth_element(row.begin(), middle, row.end());
    if (mean_level_db(history, from, bin) < *middle + TraceAboveNoiseDb) {
        return hz;
    }
    // Followed a bin at a time towards the newest (Doppler moves a trace by far less per row),
    // and held where the trace fades, so that noise cannot lead it away.
    for (int a = from - 1; a >= 0; --a) {
        const int next = strongest_near(history, a, bin, 1);
        if (stands_out(history, a, next)) {
            bin = next;
        }
    }
    return history.first_bin_hz() + bin * history.bin_hz();
}

} // namespace orvane::ui
