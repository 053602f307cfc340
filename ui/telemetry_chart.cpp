#include "telemetry_chart.hpp"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

namespace orvane::ui {

namespace {

const QColor BarColour(32, 96, 176);
const QColor LowsColour(255, 159, 28);
constexpr double NarrowBars = 0.7;
constexpr double LabelGap = 14.0;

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
    chart_->setBackgroundBrush(palette().window());
    chart_->setMargins(QMargins(2, 4, 8, 2));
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
    const bool same_frames = bars_ != nullptr && data.values.size() == data_.values.size();
    data_ = data;

    // A new set in one go: replacing values one by one costs a relayout per value.
    QList<qreal> values(data_.values.begin(), data_.values.end());
    series_->clear();
    bars_ = nullptr;
    if (!values.isEmpty()) {
        bars_ = new QBarSet(QString());
        bars_->setColor(BarColour);
        // A hairline of the bar's colour keeps every bar visible when bars are thinner than
        // a pixel, so no frame's value disappears among many.
        bars_->setPen(QPen(BarColour, 0));
        bars_->append(values);
        connect(bars_, &QBarSet::hovered, this, &TelemetryChart::show_bar_tooltip);
        series_->append(bars_);
    }

    value_axis_->setRange(data_.scale.minimum, data_.scale.maximum);
    value_axis_->setTickCount(data_.scale.tick_count());
    value_axis_->setTitleText(unit_text(data_.quantity));
    if (!same_frames) {
        update_frame_axis();
    }
    update_lows();
    setAccessibleDescription(chart_summary(data_, locale_));
    return true;
}

void TelemetryChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    update_frame_axis();
    update_lows();
}

void TelemetryChart::update_frame_axis() {
    const int frames = static_cast<int>(data_.values.size());
    const QFontMetricsF metrics(frame_axis_->labelsFont());
    const double label_width = metrics.horizontalAdvance(QString::number(frames)) + LabelGap;
    labelled_ = labelled_frames(frames, static_cast<int>(plot_width() / label_width));

    for (const QString& label : frame_axis_->categoriesLabels()) {
        frame_axis_->remove(label);
    }
    frame_axis_->setStartValue(-0.5);
    for (const int frame : labelled_) {
        frame_axis_->append(QString::number(frame), frame - 1);
    }
    frame_axis_->setRange(-0.5, std::max(frames, 1) - 0.5);
    // Side by side bars once there are more of them than a few pixels each could hold.
    series_->setBarWidth(frames > plot_width() / 4 ? 1.0 : NarrowBars);
}

void TelemetryChart::update_lows() {
    const std::vector<QPointF> lows = column_lows(data_.values, static_cast<int>(plot_width()));
    lows_->replace(QList<QPointF>(lows.begin(), lows.end()));
}

double TelemetryChart::plot_width() const {
    // Before the first layout the plot area is unknown; the axes take about a sixth.
    return chart_->plotArea().width() > 0 ? chart_->plotArea().width() : width() * 0.85;
}

void TelemetryChart::show_bar_tooltip(bool hovering, int index) {
    if (!hovering || index < 0 || index >= static_cast<int>(data_.values.size())) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(),
                       bar_tooltip(index + 1, data_.values[static_cast<std::size_t>(index)],
                                   data_.quantity, locale_),
                       this);
}

} // namespace orvane::ui
