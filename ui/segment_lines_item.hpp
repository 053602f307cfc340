#pragma once

#include "ui/reception_time_chart.hpp"

#include <QGraphicsItem>

namespace orvane::ui {

/// A linear map from (axis time, value) to chart coordinates.
struct Mapping {
    double x0 = 0, sx = 1, y0 = 0, sy = 1;
    QPointF operator()(double x, double y) const { return {x0 + sx * x, y0 + sy * y}; }
};

/// Draws the segments of every charted quantity as lines with their points, and the
/// highlighted points, inside the plot area: one item for all, so that a hundred thousand
/// points and thousands of passes cost one paint.
class SegmentLinesItem : public QGraphicsItem {
public:
    explicit SegmentLinesItem(ReceptionTimeChart& chart)
        : QGraphicsItem(chart.chart_), chart_(chart) {}

    QRectF boundingRect() const override { return chart_.chart_->plotArea(); }

    void plot_area_changed() { prepareGeometryChange(); }

    /// The map of a quantity's time and value to chart coordinates.
    Mapping mapping(const ReceptionTimeChart::Charted& c) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    ReceptionTimeChart& chart_;
};

} // namespace orvane::ui
