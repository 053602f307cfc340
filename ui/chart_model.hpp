#pragma once

#include "frame_table.hpp"
#include "quantity.hpp"

#include <QLocale>
#include <QPointF>
#include <QString>
#include <vector>

namespace orvane::ui {

/// A value axis scale: from `minimum` to `maximum` in ticks of `step`.
struct ValueScale {
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 0.2;
    int tick_count() const;
    friend bool operator==(const ValueScale&, const ValueScale&) = default;
};

/// What the telemetry chart shows: one bar per frame, in frame order.
struct ChartData {
    Quantity quantity = Quantity::BatteryVoltage;
    std::vector<double> values; ///< `values[i]` is the bar of frame i + 1
    ValueScale scale;
    friend bool operator==(const ChartData&, const ChartData&) = default;
};

/// The bars of `quantity` for frames 1 to `FrameCount` of `table`.
ChartData chart_data(const TLM_Table& table, Quantity quantity);

/// A scale of round steps, about six ticks, that holds `low` and `high` and, unless all values
/// lie close together far from it, the bars' base 0.
ValueScale value_scale(double low, double high);

/// The frame numbers that carry an axis label when at most `max_labels` fit side by side.
///
/// Every frame while they fit; else the multiples of a 1-2-5 step (and frame 1 when the step
/// leaves room), so that labels never overlap however many frames there are.
std::vector<int> labelled_frames(int frame_count, int max_labels);

/// Where the frames outnumber the pixel `columns`, the value nearest the bars' base 0 in each
/// column, as (bar position, value); empty otherwise.
///
/// Bars that share a column show only the one reaching farthest; a line through these points
/// shows the others' extreme, so that a dip in one frame among many stays visible.
std::vector<QPointF> column_lows(const std::vector<double>& values, int columns);

/// The value axis title: the unit of the quantity.
QString unit_text(Quantity quantity);

/// A bar's tooltip, "Frame 3: 6.95 V".
QString bar_tooltip(int frame, double value, Quantity quantity, const QLocale& locale);

/// What a screen reader says about the chart, "Battery Voltage of 3 frames, 5.5 V to 6.95 V".
QString chart_summary(const ChartData& data, const QLocale& locale);

} // namespace orvane::ui
