/*
 * Turns the frames of a telemetry table into what a bar chart of one quantity needs: values, a
 * vertical scale, bars, labels and texts. `chart_data` reads the whole table, while
 * `splice_chart_data` exchanges only the replaced frames; both then work the scale out again from
 * all values. Values are indexed from 0, but unknown codes carry frame numbers from 1 and stay
 * sorted by them. A `BarLayout` maps bars to ranges of frames, so heights, lows and tooltips must
 * use a layout made for the same number of values. `plan_bar_edit` then compares old and new
 * heights to choose how much of the drawn bars to change.
 */
#include "ui/chart_model.hpp"

#include "decoding/beacon_decoder.hpp"
#include "decoding/frame_text.hpp"
#include "output/number_text.hpp"
#include "ui/qt_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace orvane::ui {

namespace {

// The span is divided by this and the step then rounded up, so a scale often has fewer intervals:
// 0 to 30 asks for steps of 6, gets 10, and ends up with three.
constexpr int TargetIntervals = 5;
// Values that differ by less than this share of their size get a scale without 0.
constexpr double ZeroShare = 1.0 / 6.0;

/// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least `raw`.
double round_step(double raw) {
    // `raw` must be above zero, or the logarithm gives no usable magnitude. For 17.4 the magnitude
    // is 10, and the first factor that reaches it is 2, so the step is 20.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // The tiny tolerance lets a `raw` that rounding pushed just above a round step still take
        // that step instead of the next one.
        if (factor * magnitude >= raw * (1.0 - 1e-12)) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

QString with_unit(double value, Quantity quantity, const QLocale& locale) {
    QString text = output::number_text(value, locale);
    const QString unit = unit_text(quantity);
    if (!unit.isEmpty()) {
        text += QLatin1Char(' ') + unit;
    }
    return text;
}

/// The lowest and highest number among `values[first, end)`; nothing when none is a number.
std::optional<std::pair<double, double>> known_range(const std::vector<double>& values,
                                                     std::size_t first, std::size_t end) {
    // A comparison with an unknown value is false: it never becomes the lowest or highest, and
    // without a number the lowest stays above the highest.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t i = first; i < end; ++i) {
        const double v = values[i];
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    if (low <= high) {
        return std::pair(low, high);
    }
    return std::nullopt;
}

/// The text of a frame's letter; an ASCII letter's text is made once and shared, for a log may
/// hold hundreds of thousands of them.
QString code_text(std::string_view code) {
    // A `QString` copy shares its characters, so returning an entry of this table allocates
    // nothing.
    static const std::array<QString, 128> ascii = [] {
        std::array<QString, 128> texts;
        for (std::size_t c = 0; c < texts.size(); ++c) {
            texts[c] = QString(QChar(static_cast<char16_t>(c)));
        }
        return texts;
    }();
    // The cast comes first because `char` may be signed: a byte from 0x80 up would otherwise be
    // negative, pass the comparison or index outside the table.
    if (code.size() == 1 && static_cast<unsigned char>(code[0]) < ascii.size()) {
        return ascii[static_cast<unsigned char>(code[0])];
    }
    return QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
}

QString unknown_count_text(int unknown) {
    return QStringLiteral("%1 unknown").arg(unknown);
}

} // namespace

// Two unknown values at the same place count as equal. The vectors' own `==` would call them
// different, since an unknown value compares false even with itself.
bool operator==(const ChartData& a, const ChartData& b) {
    return a.quantity == b.quantity && a.scale == b.scale && a.unknown == b.unknown &&
           std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(),
                      [](double x, double y) { return x == y || (!is_known(x) && !is_known(y)); });
}

// The binary search relies on `unknown` being in ascending frame order. `frame` counts from 1, and
// a frame whose value is known gives an empty string.
QString ChartData::unknown_code(int frame) const {
    const auto found = std::lower_bound(unknown.begin(), unknown.end(), frame,
                                        [](const UnknownCode& u, int f) { return u.frame < f; });
    return found != unknown.end() && found->frame == frame ? found->code : QString();
}

// Rounds because the division may land just below a whole number, where truncation would lose the
// last tick. A scale from 0 to 100 in steps of 20 has 6 ticks, one more than its intervals.
int ValueScale::tick_count() const {
    return static_cast<int>(std::lround((maximum - minimum) / step)) + 1;
}

ValueScale value_scale(double low, double high) {
    // As spreadsheets do: the bars' base 0 is on the scale unless all values lie close
    // together far from it, where a scale from 0 would flatten every change.
    const double span = high - low;
    // Values from 100 to 110 are close: their span of 10 is below a sixth of 110, about 18.3.
    // Equal values have no span and so count as not close, which brings 0 in and gives their bars
    // a height.
    const bool close_positive = low > 0.0 && span > 0.0 && span < high * ZeroShare;
    const bool close_negative = high < 0.0 && span > 0.0 && span < -low * ZeroShare;
    if (!close_positive && !close_negative) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    // After 0 has been brought in, this is the case of all values being 0; there is no span to
    // divide into steps.
    if (!(high > low)) {
        return {};
    }
    const double step = round_step((high - low) / TargetIntervals);
    // Steps are counted from zero so that values sit on round numbers.
    double minimum = std::floor(low / step + 1e-9) * step;
    // The 1e-9 keeps a value that rounding put a hair past a tick from adding a whole empty step.
    double maximum = std::ceil(high / step - 1e-9) * step;
    // Bars grow from the scale's end nearer to 0; one there would have no height at all.
    if (close_positive && minimum >= low - step * 1e-9) {
        // For 100 to 110 the step is 2 and the minimum would be 100, leaving the lowest bar flat;
        // it becomes 98.
        minimum -= step;
    }
    if (close_negative && maximum <= high + step * 1e-9) {
        maximum += step;
    }
    return {minimum, maximum, step};
}

namespace {

/// The values of frames `first` + 1 to `end` of `table` put in at `values_at` and their unknown
/// codes at `unknown_at`.
void insert_frames(ChartData& data, const TLM_Table& table, int first, int end,
                   std::size_t values_at, std::size_t unknown_at) {
    // Collected apart and inserted as one block, so that the elements behind the gap move once
    // rather than once for each frame.
    std::vector<double> values;
    std::vector<UnknownCode> unknown;
    values.reserve(static_cast<std::size_t>(end - first));
    // The table counts frames from 1. Going upwards keeps the new codes sorted, so the whole list
    // stays sorted if `unknown_at` is the right place.
    for (int k = first + 1; k <= end; ++k) {
        const double value = table.value(k, data.quantity);
        values.push_back(value);
        if (!is_known(value)) {
            unknown.push_back(
                {k, code_text(line_character(table.line(k), beacon_position(data.quantity)))});
        }
    }
    const auto values_from = data.values.begin() + static_cast<std::ptrdiff_t>(values_at);
    data.values.insert(values_from, values.begin(), values.end());
    const auto unknown_from = data.unknown.begin() + static_cast<std::ptrdiff_t>(unknown_at);
    data.unknown.insert(unknown_from, std::make_move_iterator(unknown.begin()),
                        std::make_move_iterator(unknown.end()));
}

void update_scale(ChartData& data) {
    // All values are scanned again even after a small splice, because a replaced frame may have
    // held the lowest or highest one.
    const auto range = known_range(data.values, 0, data.values.size());
    data.scale = range ? value_scale(range->first, range->second) : ValueScale{};
}

} // namespace

ChartData chart_data(const TLM_Table& table, Quantity quantity) {
    ChartData data;
    // Must be set before `insert_frames`, which reads from `data` which quantity to fetch.
    data.quantity = quantity;
    insert_frames(data, table, 0, table.FrameCount(), 0, 0);
    update_scale(data);
    return data;
}

// `table` must already hold the new frames while `data` still describes the old ones. With first
// 2, removed 3 and added 1, the values at 2 to 4 and the codes of frames 3 to 5 go, the code of
// frame 6 moves to frame 4, and the new frame 3 is read from the table.
void splice_chart_data(ChartData& data, const TLM_Table& table, const FrameSplice& splice) {
    const auto first = static_cast<std::size_t>(splice.first);
    data.values.erase(data.values.begin() + splice.first,
                      data.values.begin() + splice.first + splice.removed);
    // The unknown codes of the frames replaced go; those of the frames after them move.
    const auto by_frame = [](const UnknownCode& u, int frame) { return u.frame < frame; };
    const auto from =
        std::lower_bound(data.unknown.begin(), data.unknown.end(), splice.first + 1, by_frame);
    const auto to =
        std::lower_bound(from, data.unknown.end(), splice.first + splice.removed + 1, by_frame);
    const int shift = splice.added - splice.removed;
    // Done before the erase below, which invalidates `to`.
    std::for_each(to, data.unknown.end(), [shift](UnknownCode& u) { u.frame += shift; });
    // Kept as an index, since `from` does not survive the erase either.
    const auto unknown_at = static_cast<std::size_t>(from - data.unknown.begin());
    data.unknown.erase(from, to);
    insert_frames(data, table, splice.first, splice.first + splice.added, first, unknown_at);
    update_scale(data);
}

std::vector<int> labelled_frames(int frame_count, int max_labels) {
    std::vector<int> frames;
    if (frame_count < 1) {
        return frames;
    }
    // With 0 labels no step would ever fit and the search below would not end; with 1 the step
    // would pass the last frame.
    max_labels = std::max(max_labels, 2);
    if (frame_count <= max_labels) {
        for (int k = 1; k <= frame_count; ++k) {
            frames.push_back(k);
        }
        return frames;
    }
    long long step = 1;
    for (long long magnitude = 1;; magnitude *= 10) {
        // The extra 1 leaves room for the label of frame 1. For 100 frames and 8 labels, steps up
        // to 10 give too many (11), and 20 gives 6: frames 1, 20, 40, 60, 80 and 100.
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
    // With a step of 2, a label at frame 1 would stand right beside the one at frame 2.
    if (step >= 5) {
        frames.push_back(1);
    }
    // Counts in `long long` so that the last addition cannot overflow when the frame count is near
    // the limit of `int`.
    for (long long k = step; k <= frame_count; k += step) {
        frames.push_back(static_cast<int>(k));
    }
    return frames;
}

BarLayout bar_layout(int frames, int columns) {
    frames = std::max(frames, 0);
    columns = std::max(columns, 1);
    // Both divisions round up: 10 frames in 4 columns make groups of 3 and so 4 bars, the last
    // left with a single frame. No frames give a group of 1 and no bars.
    const int group = std::max(1, (frames + columns - 1) / columns);
    return {frames, (frames + group - 1) / group, group};
}

int label_right_margin(double label_width, int bar, const BarLayout& layout, double plot_width,
                       int minimum) {
    if (layout.bars < 1) {
        return minimum;
    }
    // The bars share the plot evenly, each centred in its share.
    const double to_right_end = (layout.bars - 0.5 - bar) / layout.bars * plot_width;
    // How far half the label reaches past the plot. With 10 bars on a width of 200, the centre of
    // bar 9 is 10 from the right end, so a label 50 wide sticks out by 15 and the margin becomes
    // 16. A label that fits gives a negative number, and `minimum` wins.
    const double beyond = label_width / 2 - to_right_end;
    return std::max(minimum, static_cast<int>(std::ceil(beyond)) + 1);
}

// Unknown values become 0 here, so the result can be compared with `==` in `plan_bar_edit`. A
// height of 0 may thus be a real 0 or no number at all; `bar_has_no_number` tells them apart.
std::vector<double> bar_heights(const std::vector<double>& values, const BarLayout& layout) {
    if (!layout.grouped()) {
        std::vector<double> heights = values;
        std::replace_if(
            heights.begin(), heights.end(), [](double v) { return !is_known(v); }, 0.0);
        return heights;
    }
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(layout.bars));
    for (int bar = 0; bar < layout.bars; ++bar) {
        // The value farthest from 0 keeps its sign: a group of 3 and -7 gives -7.
        double farthest = 0.0;
        for (int k = layout.first_frame(bar); k < layout.end_frame(bar); ++k) {
            const double v = values[static_cast<std::size_t>(k)];
            if (is_known(v) && std::abs(v) > std::abs(farthest)) {
                farthest = v;
            }
        }
        heights.push_back(farthest);
    }
    return heights;
}

std::vector<QPointF> group_lows(const std::vector<double>& values, const BarLayout& layout) {
    std::vector<QPointF> lows;
    if (!layout.grouped()) {
        return lows;
    }
    lows.reserve(static_cast<std::size_t>(layout.bars));
    for (int bar = 0; bar < layout.bars; ++bar) {
        // Empty rather than 0 at the start, because a 0 would count as nearest in every group. A
        // group without a number gets no point, so points can be fewer than bars, and each carries
        // its bar's index as x.
        std::optional<double> nearest;
        for (int k = layout.first_frame(bar); k < layout.end_frame(bar); ++k) {
            const double v = values[static_cast<std::size_t>(k)];
            if (is_known(v) && (!nearest || std::abs(v) < std::abs(*nearest))) {
                nearest = v;
            }
        }
        if (nearest) {
            lows.emplace_back(bar, *nearest);
        }
    }
    return lows;
}

bool bar_has_no_number(const ChartData& data, const BarLayout& layout, int bar) {
    if (bar < 0 || bar >= layout.bars) {
        return false;
    }
    return !known_range(data.values, static_cast<std::size_t>(layout.first_frame(bar)),
                        static_cast<std::size_t>(layout.end_frame(bar)));
}

// Equal lists return the default edit. Lists of equal length are compared place by place;
// otherwise only the common beginning is kept. One bar appended to 100 leaves a tail of 1, but one
// inserted after the first 10 usually shifts everything behind it, about 181 bars on both sides
// together, and means a rebuild.
BarEdit plan_bar_edit(const std::vector<double>& shown, const std::vector<double>& wanted) {
    constexpr std::size_t MaxReplaced = 16;
    constexpr std::size_t MaxTail = 64;
    BarEdit edit;
    if (shown == wanted) {
        return edit;
    }
    if (shown.empty() || wanted.empty()) {
        edit.kind = BarEdit::Kind::Rebuild;
        return edit;
    }
    if (shown.size() == wanted.size()) {
        // Stops at the 17th difference, which is enough to know that there are too many.
        for (std::size_t i = 0; i < shown.size() && edit.changed.size() <= MaxReplaced; ++i) {
            if (shown[i] != wanted[i]) {
                edit.changed.push_back(static_cast<int>(i));
            }
        }
        edit.kind =
            edit.changed.size() <= MaxReplaced ? BarEdit::Kind::Replace : BarEdit::Kind::Rebuild;
        if (edit.kind == BarEdit::Kind::Rebuild) {
            // The list is incomplete at this point, as the loop stopped early.
            edit.changed.clear();
        }
        return edit;
    }
    const auto [in_shown, in_wanted] =
        std::mismatch(shown.begin(), shown.end(), wanted.begin(), wanted.end());
    const auto keep = static_cast<std::size_t>(in_shown - shown.begin());
    if ((shown.size() - keep) + (wanted.size() - keep) <= MaxTail) {
        edit.kind = BarEdit::Kind::Tail;
        edit.keep = static_cast<int>(keep);
    } else {
        edit.kind = BarEdit::Kind::Rebuild;
    }
    return edit;
}

QString unit_text(Quantity quantity) {
    return to_qstring(unit_of(quantity));
}

QString bar_tooltip(const ChartData& data, const BarLayout& layout, int bar,
                    const QLocale& locale) {
    // `bar` is not checked, so it must be one of the layout's bars. The range counts from 0 and
    // excludes `end`, so 8 and 12 read as "Frames 9 to 12".
    const int first = layout.first_frame(bar);
    const int end = layout.end_frame(bar);
    // The last bar of a grouped layout can also hold just one frame and then gets this wording.
    if (end - first <= 1) {
        const double value = data.values[static_cast<std::size_t>(first)];
        return QStringLiteral("Frame %1: %2")
            .arg(first + 1)
            .arg(is_known(value) ? with_unit(value, data.quantity, locale)
                                 : QStringLiteral("unknown code ") + data.unknown_code(first + 1));
    }
    const auto range =
        known_range(data.values, static_cast<std::size_t>(first), static_cast<std::size_t>(end));
    const auto unknown =
        static_cast<int>(std::count_if(data.values.begin() + first, data.values.begin() + end,
                                       [](double v) { return !is_known(v); }));
    QString text = QStringLiteral("Frames %1 to %2: ").arg(first + 1).arg(end);
    if (!range) {
        return text + QStringLiteral("all unknown");
    }
    text += QStringLiteral("%1 to %2")
                .arg(with_unit(range->first, data.quantity, locale),
                     with_unit(range->second, data.quantity, locale));
    return unknown > 0 ? text + QStringLiteral(", ") + unknown_count_text(unknown) : text;
}

QString chart_summary(const ChartData& data, const QLocale& locale) {
    const QString name = to_qstring(caption_of(data.quantity));
    // Tested before the range, which is missing here too and would call an empty table "all
    // unknown".
    if (data.values.empty()) {
        return QStringLiteral("No frames");
    }
    const int frames = static_cast<int>(data.values.size());
    QString text = QStringLiteral("%1 of %2 %3, ")
                       .arg(name)
                       .arg(frames)
                       .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
    const auto range = known_range(data.values, 0, data.values.size());
    if (!range) {
        return text + QStringLiteral("all unknown");
    }
    text += QStringLiteral("%1 to %2")
                .arg(with_unit(range->first, data.quantity, locale),
                     with_unit(range->second, data.quantity, locale));
    // `unknown` has one entry for each unknown value, so its size is the count over all frames;
    // the tooltip has to count within its own range.
    const int unknown = static_cast<int>(data.unknown.size());
    return unknown > 0 ? text + QStringLiteral(", ") + unknown_count_text(unknown) : text;
}

} // namespace orvane::ui
