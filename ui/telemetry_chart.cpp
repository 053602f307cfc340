#include "ui/telemetry_chart.hpp"

#include "ui/frame_browser.hpp"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

namespace orvane::ui {

namespace {

const QColor BarColour(32, 96, 176);
const QColor LowsColour(255, 159, 28);
const QColor MarkedColour(200, 40, 40);
constexpr double NarrowBars = 0.7;
constexpr double LabelGap = 14.0;
constexpr int RightMargin = 8;

} // namespace

TelemetryChart::TelemetryChart(QWidget* parent)
    : QChartView(parent), locale_(QLocale()), chart_(new QChart) {
    // Axis numbers follow the user's locale without group separators, like every number here.
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing, false);
    setToolTip(QStringLiteral("graphical value"));
    setFocusPolicy(Qt::StrongFocus);

    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setDropShadowEnabled(false);
    // White, not the window's colour: that one is transparent in a capture, and the axis
    // texts would stand on whatever shows through.
    chart_->setBackgroundBrush(Qt::white);
    setBackgroundBrush(Qt::white);
    chart_->setMargins(QMargins(2, 4, RightMargin, 2));
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(locale_);
    chart_->setAnimationOptions(QChart::NoAnimation);

    series_ = new QBarSeries(chart_);
    series_->setBarWidth(NarrowBars);
    chart_->addSeries(series_);

    lows_ = new QLineSeries(chart_);
    lows_->setPen(QPen(LowsColour, 0));
    chart_->addSeries(lows_);

    frame_axis_ = new QCategoryAxis(chart_);
    frame_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    frame_axis_->setGridLineVisible(false);
    value_axis_ = new QValueAxis(chart_);
    value_axis_->setLabelFormat(QStringLiteral("%.15g"));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(frame_axis_), static_cast<QAbstractAxis*>(value_axis_)}) {
        QFont font = axis->labelsFont();
        font.setPointSizeF(8.0);
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    chart_->addAxis(frame_axis_, Qt::AlignBottom);
    chart_->addAxis(value_axis_, Qt::AlignLeft);
    series_->attachAxis(frame_axis_);
    series_->attachAxis(value_axis_);
    lows_->attachAxis(frame_axis_);
    lows_->attachAxis(value_axis_);
    frame_axis_->setRange(-0.5, 0.5);
    value_axis_->setRange(0.0, 1.0);
}

bool TelemetryChart::show_data(const ChartData& data) {
    if (data == data_) {
        return false;
    }
    const ValueScale scale = data_.scale;
    const Quantity quantity = data_.quantity;
    data_ = data;
    data_changed(scale, quantity);
    return true;
}

void TelemetryChart::show_splices(const TLM_Table& table, std::span<const FrameSplice> splices) {
    const ValueScale scale = data_.scale;
    for (const FrameSplice& splice : splices) {
        splice_chart_data(data_, table, splice);
    }
    data_changed(scale, data_.quantity);
}

void TelemetryChart::data_changed(const ValueScale& scale, Quantity quantity) {
    // `layout_` is still that of the data shown before.
    const bool same_layout = layout_ == bar_layout(static_cast<int>(data_.values.size()),
                                                   static_cast<int>(plot_width()));
    const bool same_scale = data_.scale == scale && data_.quantity == quantity;
    update_bars();
    if (!same_scale) {
        value_axis_->setRange(data_.scale.minimum, data_.scale.maximum);
        value_axis_->setTickCount(data_.scale.tick_count());
        value_axis_->setTitleText(unit_text(data_.quantity));
    }
    if (!same_layout || labelled_.empty()) {
        update_frame_axis();
    }
    setAccessibleDescription(chart_summary(data_, locale_));
}

void TelemetryChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    update_bars();
    update_frame_axis();
}

void TelemetryChart::update_bars() {
    layout_ = bar_layout(static_cast<int>(data_.values.size()), static_cast<int>(plot_width()));
    const std::vector<double> heights = bar_heights(data_.values, layout_);
    const BarEdit edit = plan_bar_edit(heights_, heights);
    switch (edit.kind) {
    case BarEdit::Kind::None:
        break;
    case BarEdit::Kind::Replace:
        for (const int bar : edit.changed) {
            bars_->replace(bar, heights[static_cast<std::size_t>(bar)]);
        }
        break;
    case BarEdit::Kind::Tail: {
        // Typing at the end of a log changes only its last frames.
        bars_->remove(edit.keep, static_cast<int>(heights_.size()) - edit.keep);
        const QList<qreal> tail(heights.begin() + edit.keep, heights.end());
        bars_->append(tail);
        break;
    }
    case BarEdit::Kind::Rebuild:
        rebuild_bars(heights);
        break;
    }
    heights_ = heights;
    update_marked_bar();

    const std::vector<QPointF> lows = group_lows(data_.values, layout_);
    if (!lows.empty() || lows_->count() > 0) {
        lows_->replace(QList<QPointF>(lows.begin(), lows.end()));
    }
}

void TelemetryChart::rebuild_bars(const std::vector<double>& heights) {
    // A new set in one go: values added or replaced one by one cost a relayout each.
    series_->clear();
    bars_ = nullptr;
    hovered_bar_ = -1;
    if (heights.empty()) {
        return;
    }
    bars_ = new QBarSet(QString());
    bars_->setColor(BarColour);
    // A hairline of the bar's colour keeps every bar at least a pixel wide.
    bars_->setPen(QPen(BarColour, 0));
    bars_->setSelectedColor(MarkedColour);
    bars_->append(QList<qreal>(heights.begin(), heights.end()));
    connect(bars_, &QBarSet::hovered, this, &TelemetryChart::show_bar_tooltip);
    connect(bars_, &QBarSet::clicked, this, &TelemetryChart::bar_clicked);
    series_->append(bars_);
}

void TelemetryChart::mark_frame(int frame) {
    if (frame != marked_frame_) {
        marked_frame_ = frame;
        update_marked_bar();
    }
}

void TelemetryChart::update_marked_bar() {
    if (bars_ == nullptr) {
        return;
    }
    const int marked = marked_frame_ >= 1 && marked_frame_ <= layout_.frames
                           ? layout_.bar_of(marked_frame_ - 1)
                           : -1;
    const QList<int> selected = bars_->selectedBars();
    if (selected.size() == 1 && selected.front() == marked) {
        return;
    }
    bars_->deselectAllBars();
    if (marked >= 0) {
        bars_->selectBar(marked);
    }
}

void TelemetryChart::bar_clicked(int bar) {
    if (bar >= 0 && bar < layout_.bars) {
        emit frame_chosen(layout_.first_frame(bar) + 1);
    }
}

void TelemetryChart::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (const auto frame = frame_after_key(event->key(), marked_frame_, layout_.frames)) {
            event->accept();
            emit frame_chosen(*frame);
            return;
        }
    }
    QChartView::keyPressEvent(event);
}

bool TelemetryChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The chart's own tooltip would replace the value of the bar the pointer rests on, and
        // a frame without a number has no bar to rest on, only its place.
        const auto* help = static_cast<QHelpEvent*>(event);
        const int bar = hovered_bar_ >= 0 && hovered_bar_ < layout_.bars
                            ? hovered_bar_
                            : place_without_number_at(help->pos());
        if (bar >= 0) {
            QToolTip::showText(help->globalPos(), bar_tooltip(data_, layout_, bar, locale_), this);
            return true;
        }
    }
    return QChartView::viewportEvent(event);
}

int TelemetryChart::place_without_number_at(const QPoint& at) const {
    const QPointF scene = mapToScene(at);
    if (bars_ == nullptr || !chart_->plotArea().contains(scene)) {
        return -1;
    }
    const double x = chart_->mapToValue(scene, series_).x();
    const auto bar = static_cast<int>(std::lround(x));
    const bool within = std::abs(x - bar) <= series_->barWidth() / 2;
    return within && bar_has_no_number(data_, layout_, bar) ? bar : -1;
}

void TelemetryChart::update_frame_axis() {
    const QFontMetricsF metrics(frame_axis_->labelsFont());
    const double label_width =
        metrics.horizontalAdvance(QString::number(layout_.frames)) + LabelGap;
    labelled_ = labelled_frames(layout_.frames, static_cast<int>(plot_width() / label_width));

    for (const QString& label : frame_axis_->categoriesLabels()) {
        frame_axis_->remove(label);
    }
    frame_axis_->setStartValue(-0.5);
    double previous = -0.5;
    for (const int frame : labelled_) {
        // Labels stand under the bar that holds their frame.
        const double at = std::max(layout_.bar_of(frame - 1), 0) + 0.0;
        if (at > previous) {
            frame_axis_->append(QString::number(frame), at);
            previous = at;
        }
    }
    // Room for the widest label under the last bar, whether it is labelled or not: the plot
    // keeps its width while frames are typed and deleted.
    const int right_margin =
        label_right_margin(metrics.horizontalAdvance(QString::number(layout_.frames)),
                           layout_.bars - 1, layout_, plot_width(), RightMargin);
    if (chart_->margins().right() != right_margin) {
        QMargins margins = chart_->margins();
        margins.setRight(right_margin);
        chart_->setMargins(margins);
    }
    frame_axis_->setRange(-0.5, std::max(layout_.bars, 1) - 0.5);
    // Side by side bars once there are more of them than a few pixels each could hold.
    series_->setBarWidth(layout_.bars > plot_width() / 4 ? 1.0 : NarrowBars);
}

double TelemetryChart::plot_width() const {
    // Before the first layout the plot area is unknown; the axes take about a sixth.
    return chart_->plotArea().width() > 0 ? chart_->plotArea().width() : width() * 0.85;
}

void TelemetryChart::show_bar_tooltip(bool hovering, int bar) {
    if (!hovering || bar < 0 || bar >= layout_.bars) {
        hovered_bar_ = -1;
        QToolTip::hideText();
        return;
    }
    hovered_bar_ = bar;
    QToolTip::showText(QCursor::pos(), bar_tooltip(data_, layout_, bar, locale_), this);
}

} // namespace orvane::ui
