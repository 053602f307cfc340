#include "chart_model.hpp"

#include "number_text.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::ui {

namespace {

constexpr int TargetIntervals = 5;
// Values that differ by less than this share of their size get a scale without 0.
constexpr double ZeroShare = 1.0 / 6.0;

/// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least `raw`.
double round_step(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= raw * (1.0 - 1e-12)) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

QString with_unit(double value, Quantity quantity, const QLocale& locale) {
    QString text = output::Number_Text(value, locale);
    const QString unit = unit_text(quantity);
    if (!unit.isEmpty()) {
        text += QLatin1Char(' ') + unit;
    }
    return text;
}

} // namespace

int ValueScale::tick_count() const {
    return static_cast<int>(std::lround((maximum - minimum) / step)) + 1;
}

ValueScale value_scale(double low, double high) {
    // As spreadsheets do: the bars' base 0 is on the scale unless all values lie close
    // together far from it, where a scale from 0 would flatten every change.
    const double span = high - low;
    const bool close_positive = low > 0.0 && span > 0.0 && span < high * ZeroShare;
    const bool close_negative = high < 0.0 && span > 0.0 && span < -low * ZeroShare;
    if (!close_positive && !close_negative) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    if (!(high > low)) {
        return {};
    }
    const double step = round_step((high - low) / TargetIntervals);
    // Steps are counted from zero so that values sit on round numbers.
    double minimum = std::floor(low / step + 1e-9) * step;
    double maximum = std::ceil(high / step - 1e-9) * step;
    // Bars grow from the scale's end nearer to 0; one there would have no height at all.
    if (close_positive && minimum >= low - step * 1e-9) {
        minimum -= step;
    }
    if (close_negative && maximum <= high + step * 1e-9) {
        maximum += step;
    }
    return {minimum, maximum, step};
}

ChartData chart_data(const TLM_Table& table, Quantity quantity) {
    ChartData data;
    data.quantity = quantity;
    const int frames = table.FrameCount();
    data.values.reserve(static_cast<std::size_t>(frames));
    for (int k = 1; k <= frames; ++k) {
        data.values.push_back(table.slot(k).value(quantity));
    }
    if (!data.values.empty()) {
        const auto [low, high] = std::minmax_element(data.values.begin(), data.values.end());
        data.scale = value_scale(*low, *high);
    }
    return data;
}

std::vector<int> labelled_frames(int frame_count, int max_labels) {
    std::vector<int> frames;
    if (frame_count < 1) {
        return frames;
    }
    max_labels = std::max(max_labels, 2);
    if (frame_count <= max_labels) {
        for (int k = 1; k <= frame_count; ++k) {
            frames.push_back(k);
        }
        return frames;
    }
    long long step = 1;
    for (long long magnitude = 1;; magnitude *= 10) {
        const auto fits = [&](long long s) { return frame_count / s + 1 <= max_labels; };
        if (fits(magnitude)) {
            step = magnitude;
            break;
        }
        if (fits(2 * magnitude)) {
            step = 2 * magnitude;
            break;
        }
        if (fits(5 * magnitude)) {
            step = 5 * magnitude;
            break;
        }
    }
    if (step >= 5) {
        frames.push_back(1);
    }
    for (long long k = step; k <= frame_count; k += step) {
        frames.push_back(static_cast<int>(k));
    }
    return frames;
}

std::vector<QPointF> column_lows(const std::vector<double>& values, int columns) {
    std::vector<QPointF> lows;
    const auto frames = static_cast<long long>(values.size());
    if (columns < 1 || frames <= columns) {
        return lows;
    }
    lows.reserve(static_cast<std::size_t>(columns));
    for (long long column = 0; column < columns; ++column) {
        const long long first = column * frames / columns;
        const long long end = (column + 1) * frames / columns;
        double low = values[static_cast<std::size_t>(first)];
        for (long long k = first + 1; k < end; ++k) {
            const double v = values[static_cast<std::size_t>(k)];
            if (std::abs(v) < std::abs(low)) {
                low = v;
            }
        }
        lows.emplace_back(static_cast<double>(first + end - 1) / 2.0, low);
    }
    return lows;
}

QString unit_text(Quantity quantity) {
    const std::string_view unit = unit_of(quantity);
    return QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
}

QString bar_tooltip(int frame, double value, Quantity quantity, const QLocale& locale) {
    return QStringLiteral("Frame %1: %2").arg(frame).arg(with_unit(value, quantity, locale));
}

QString chart_summary(const ChartData& data, const QLocale& locale) {
    const std::string_view caption = caption_of(data.quantity);
    const QString name = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    if (data.values.empty()) {
        return QStringLiteral("No frames");
    }
    const auto [low, high] = std::minmax_element(data.values.begin(), data.values.end());
    const int frames = static_cast<int>(data.values.size());
    return QStringLiteral("%1 of %2 %3, %4 to %5")
        .arg(name)
        .arg(frames)
        .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"))
        .arg(with_unit(*low, data.quantity, locale), with_unit(*high, data.quantity, locale));
}

} // namespace orvane::ui
