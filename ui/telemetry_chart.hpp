#pragma once

#include "ui/chart_model.hpp"

#include <QChartView>
#include <QLocale>
#include <span>

class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace orvane::ui {

/// The bar chart of one quantity over all frames; it redraws only what changed.
class TelemetryChart : public QChartView {
    Q_OBJECT

public:
    explicit TelemetryChart(QWidget* parent = nullptr);

    /// Shows `data`; false, and nothing redrawn, when it already shows exactly that.
    bool show_data(const ChartData& data);

    /// Shows the frames of `table`, which the chart showed before `splices` (`splice_chart_data`).
    void show_splices(const TLM_Table& table, std::span<const FrameSplice> splices);

    /// What the chart shows now.
    const ChartData& data() const { return data_; }

    /// How the frames are spread over the bars now.
    const BarLayout& layout() const { return layout_; }

    /// The series' bars, for the tests and the benchmark to read back; null without frames.
    QBarSet* bars() const { return bars_; }

    /// The line through each group's value nearest the base, shown when frames are grouped.
    QLineSeries* lows() const { return lows_; }

    /// Highlights the bar of `frame` (1-based), the frame the window shows; 0 for none.
    void mark_frame(int frame);

    /// The frame whose bar is highlighted, 0 for none.
    int marked_frame() const { return marked_frame_; }

    /// The bar under the pointer, -1 for none.
    int hovered_bar() const { return hovered_bar_; }

signals:
    /// The user asked for `frame` (1-based): a click on its bar, or a key with the chart focused.
    void frame_chosen(int frame);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void data_changed(const ValueScale& scale, Quantity quantity);
    void update_bars();
    void rebuild_bars(const std::vector<double>& heights);
    void update_frame_axis();
    void update_marked_bar();
    double plot_width() const;
    void show_bar_tooltip(bool hovering, int bar);
    void bar_clicked(int bar);
    int place_without_number_at(const QPoint& at) const;

    QLocale locale_;
    ChartData data_;
    BarLayout layout_;
    std::vector<double> heights_;
    std::vector<int> labelled_;
    int marked_frame_ = 0;
    int hovered_bar_ = -1;
    QChart* chart_ = nullptr;
    QBarSeries* series_ = nullptr;
    QBarSet* bars_ = nullptr;
    QLineSeries* lows_ = nullptr;
    QCategoryAxis* frame_axis_ = nullptr;
    QValueAxis* value_axis_ = nullptr;
};

} // namespace orvane::ui
