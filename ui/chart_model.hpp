#pragma once

#include "decoding/edit_decoder.hpp"
#include "decoding/frame_table.hpp"
#include "decoding/quantity.hpp"

#include <QLocale>
#include <QPointF>
#include <QString>
#include <algorithm>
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

/// A frame whose letter for the charted quantity has no entry in its code table.
struct UnknownCode {
    int frame = 0; ///< 1-based
    QString code;  ///< the letter, "6"
    friend bool operator==(const UnknownCode&, const UnknownCode&) = default;
};

/// What the telemetry chart shows: one bar per frame, in frame order.
struct ChartData {
    Quantity quantity = Quantity::BatteryVoltage;
    /// `values[i]` is the bar of frame i + 1; `UnknownValue` (no bar) where it has no number.
    std::vector<double> values;
    std::vector<UnknownCode> unknown; ///< the frames without a number, in frame order
    ValueScale scale;                 ///< holds the values that are numbers
    /// The same bars: an unknown value equals an unknown one.
    friend bool operator==(const ChartData& a, const ChartData& b);

    /// The letter of `frame` (1-based) when its value is unknown, else an empty string.
    QString unknown_code(int frame) const;
};

/// The bars of `quantity` for frames 1 to `FrameCount` of `table`.
ChartData chart_data(const TLM_Table& table, Quantity quantity);

/// Makes `data`, the bars of `table` before `splice`, those of `table` after it: only the frames
/// it brought are read, for a keystroke in a log of a million frames.
void splice_chart_data(ChartData& data, const TLM_Table& table, const FrameSplice& splice);

/// A scale of round steps, about six ticks, that holds `low` and `high` and, unless all values
/// lie close together far from it, the bars' base 0.
ValueScale value_scale(double low, double high);

/// The frame numbers that carry an axis label when at most `max_labels` fit side by side.
///
/// Every frame while they fit; else the multiples of a 1-2-5 step (and frame 1 when the step
/// leaves room), so that labels never overlap however many frames there are.
std::vector<int> labelled_frames(int frame_count, int max_labels);

/// How the frames map onto bars: one bar per frame while each frame has a pixel column of its
/// own, else one bar per `group` frames in a row, standing for the frames drawn into one column.
///
/// Groups are counted from the first frame, so a frame typed at the end changes the last bar
/// only (until the group size grows).
struct BarLayout {
    int frames = 0;
    int bars = 0;
    int group = 1; ///< frames per bar

    bool grouped() const { return group > 1; }
    /// The first frame (0-based) of a bar and the one after its last.
    int first_frame(int bar) const { return bar * group; }
    int end_frame(int bar) const { return std::min(frames, (bar + 1) * group); }
    /// The bar a frame (0-based) is drawn in.
    int bar_of(int frame) const { return frame / group; }
    friend bool operator==(const BarLayout&, const BarLayout&) = default;
};

/// The layout of `frames` frames on a plot `columns` pixels wide.
BarLayout bar_layout(int frames, int columns);

/// The right margin, at least `minimum`, that holds the right half of a label `label_width`
/// wide standing centred under `bar` of `layout`, on a plot `plot_width` wide whose last bar
/// ends at its right end: "1000000" under the last of a million frames is cut otherwise.
int label_right_margin(double label_width, int bar, const BarLayout& layout, double plot_width,
                       int minimum);

/// The bars' heights: each frame's value, or for a group of frames the value farthest from the
/// base 0, which is all that bars side by side in one pixel column would show. A frame or group
/// without any number gets height 0: no bar.
std::vector<double> bar_heights(const std::vector<double>& values, const BarLayout& layout);

/// For grouped frames, each group's value nearest the base 0, as (bar, value); empty otherwise.
/// A group without any number has no point.
///
/// A line through these points shows what the tallest bar of a group covers, so that a dip in
/// one frame among many stays visible.
std::vector<QPointF> group_lows(const std::vector<double>& values, const BarLayout& layout);

/// True when no frame of `bar` has a number: there is no bar to point at, only its place.
bool bar_has_no_number(const ChartData& data, const BarLayout& layout, int bar);

/// The least work that turns the bars shown into the bars wanted.
struct BarEdit {
    enum class Kind {
        None,    ///< nothing changed
        Replace, ///< the same number of bars, a few of them changed: `changed`
        Tail,    ///< the first `keep` bars stay, the rest are removed and appended anew
        Rebuild, ///< too much changed: a new set of bars
    };
    Kind kind = Kind::None;
    std::vector<int> changed;
    int keep = 0;
};

/// Plans a `BarEdit`: editing bars one by one costs a relayout each, so only a few are edited.
BarEdit plan_bar_edit(const std::vector<double>& shown, const std::vector<double>& wanted);

/// The value axis title: the unit of the quantity.
QString unit_text(Quantity quantity);

/// A bar's tooltip, "Frame 3: 6.95 V" or "Frame 7: unknown code 6", or for a group
/// "Frames 4001 to 4018: 6.85 V to 7.35 V" (and how many of them are unknown).
QString bar_tooltip(const ChartData& data, const BarLayout& layout, int bar, const QLocale& locale);

/// What a screen reader says about the chart, "Battery Voltage of 3 frames, 5.5 V to 6.95 V".
QString chart_summary(const ChartData& data, const QLocale& locale);

} // namespace orvane::ui
