/*
 * Paints the chart's curves inside the plot area, using one linear map per charted quantity taken
 * from its anchor series. Segments outside the time axis are skipped, the others become polylines,
 * and highlighted points go on top of their quantity's lines. The chart's state is read afresh at
 * each paint.
 */
#include "ui/segment_lines_item.hpp"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPainter>

namespace orvane::ui {

namespace {

const QColor HighlightColour(255, 170, 0);

} // namespace

Mapping SegmentLinesItem::mapping(const ReceptionTimeChart::Charted& c) const {
    // Two corners of the anchor's domain give the whole linear map.
    const QPointF a = chart_.chart_->mapToPosition(QPointF(0, 0), c.anchor);
    // The wide span is divided out again below: if x moves from 50 to 250050, sx is 2.5e-7 per
    // millisecond.
    const QPointF b = chart_.chart_->mapToPosition(QPointF(1e12, 1000), c.anchor);
    Mapping m;
    m.sx = (b.x() - a.x()) / 1e12;
    m.sy = (b.y() - a.y()) / 1000;
    m.x0 = a.x();
    m.y0 = a.y();
    return m;
}

void SegmentLinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                             QWidget* /*widget*/) {
    const QRectF area = boundingRect();
    painter->setClipRect(area);
    const double left = chart_.time_axis_->min().toMSecsSinceEpoch();
    const double right = chart_.time_axis_->max().toMSecsSinceEpoch();
    for (const auto& [quantity, c] : chart_.charted_) {
        const Mapping m = mapping(c);
        painter->setPen(QPen(c.colour, 1));
        painter->setBrush(c.colour);
        QPolygonF line;
        for (const std::vector<QPointF>& segment : c.placed) {
            // Checking the ends is enough because points run oldest first; back and front need a
            // non-empty segment. One that straddles an edge is drawn whole and clipped.
            if (segment.back().x() < left || segment.front().x() > right) {
                continue;
            }
            line.clear();
            for (const QPointF& p : segment) {
                line << m(p.x(), p.y());
            }
            painter->drawPolyline(line);
            // Points show where a pass is short enough to see them one by one.
            const double spacing =
                (line.back().x() - line.front().x()) / static_cast<double>(segment.size());
            // Ten points across 80 units give 8 and get squares, twenty give 4 and do not. A lone
            // point has no line to show it, so it always gets one.
            if (segment.size() == 1 || spacing > 6) {
                for (const QPointF& p : line) {
                    painter->drawRect(QRectF(p.x() - 2, p.y() - 2, 4, 4));
                }
            }
        }
        if (chart_.highlighted_.empty()) {
            continue;
        }
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(HighlightColour);
        for (const TimePoint& p : c.points) {
            if (chart_.highlighted_.count(p.id) != 0) {
                // These points carry plain UTC, unlike the placed ones, so the time must be moved
                // here for the circle to sit on the line.
                painter->drawEllipse(m(static_cast<double>(axis_position(p.utc_ms)), p.value), 5,
                                     5);
            }
        }
    }
}

} // namespace orvane::ui
