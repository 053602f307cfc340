#pragma once

#include "ui/time_series.hpp"

#include <QChartView>
#include <QPointF>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace orvane::ui {

class SegmentLinesItem;

/// Chosen quantities of logbook receptions against UTC time: points joined within a pass,
/// gaps between passes and at unknown codes. Drag a rectangle or turn the wheel to zoom,
/// drag with the middle button or use the arrow keys to pan, Home or double-click to reset;
/// resting the pointer on a point tells its time and value, clicking it chooses its reception.
class ReceptionTimeChart : public QChartView {
    Q_OBJECT

public:
    explicit ReceptionTimeChart(QWidget* parent = nullptr);
    ~ReceptionTimeChart() override;

    /// Shows these receptions (oldest first) and resets the zoom.
    void set_rows(std::vector<logbook::ChartRow> rows);

    /// Charts these quantities, each on a value axis of its own.
    void set_quantities(const std::vector<Quantity>& quantities);
    const std::vector<Quantity>& quantities() const { return quantities_; }

    /// Highlights the points of these receptions.
    void highlight(const std::set<qint64>& ids);
    const std::set<qint64>& highlighted() const { return highlighted_; }

    /// The segments drawn for `quantity`; empty when it is not charted.
    const std::vector<TimeSegment>& segments(Quantity quantity) const;

    /// Zooms by `factor` (above 1 in, below 1 out) around `centre`, a point of the viewport.
    void zoom_around(double factor, QPointF centre);
    void reset_zoom();

    /// Where the reception's point of `quantity` is in the viewport; nothing if not charted.
    std::optional<QPointF> position_of(qint64 id, Quantity quantity) const;

    /// The text the pointer's point shows, empty when it rests on none.
    QString hover_text() const;

    QDateTimeAxis* time_axis() const { return time_axis_; }
    QValueAxis* value_axis(Quantity quantity) const;

signals:
    /// The user clicked the point of reception `id`.
    void reception_clicked(qint64 id);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Charted {
        std::vector<TimeSegment> segments;
        /// Each segment's points as the axes place them (time moved for the axis labels).
        std::vector<std::vector<QPointF>> placed;
        std::vector<TimePoint> points; ///< every point, oldest first
        QValueAxis* axis = nullptr;
        QLineSeries* anchor = nullptr; ///< invisible, spans the data so that zooming works
        QColor colour;
    };
    struct Hit {
        Quantity quantity;
        TimePoint point;
    };

    void rebuild();
    void update_time_format();
    std::optional<Hit> point_near(QPointF position) const;
    void show_hover(QPointF position);

    std::vector<logbook::ChartRow> rows_;
    std::vector<Quantity> quantities_;
    std::map<Quantity, Charted> charted_;
    std::set<qint64> highlighted_;
    QChart* chart_ = nullptr;
    QDateTimeAxis* time_axis_ = nullptr;
    SegmentLinesItem* lines_ = nullptr;
    QLabel* hover_ = nullptr;
    std::optional<QPoint> pan_from_;

    friend class SegmentLinesItem;
};

} // namespace orvane::ui
