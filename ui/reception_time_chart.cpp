/*
 * Charts the chosen quantities of the receptions over time, each with its own value axis, and lets
 * the user zoom, pan, hover and click. rebuild turns rows_ and quantities_ into the entries of
 * charted_, which the drawing item, the hit test and the lookups share. An invisible anchor series
 * in each entry ties its axes to the chart, while lines_ draws the data. The time axis counts in
 * the values axis_position gives, so times go through it to reach the screen and through utc_at to
 * come back.
 */
#include "ui/reception_time_chart.hpp"

#include "output/number_text.hpp"
#include "ui/qt_text.hpp"
#include "ui/segment_lines_item.hpp"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::ui {

namespace {

// colour_of wraps round this list, so a fifth quantity would share the first one's colour.
const std::array<QColor, 4> Colours = {QColor(0, 90, 181), QColor(220, 50, 32), QColor(0, 140, 70),
                                       QColor(150, 60, 170)};
/// How near the pointer must come to a point, in pixels, to hover or click it.
constexpr double PointReach = 8;

// The colour follows the place in ChartQuantities, not the current choice, so a quantity keeps its
// colour when others are added or removed.
QColor colour_of(Quantity quantity) {
    const auto at = std::find(ChartQuantities.begin(), ChartQuantities.end(), quantity);
    return Colours[static_cast<std::size_t>(at - ChartQuantities.begin()) % Colours.size()];
}

QString axis_title(Quantity quantity) {
    return QStringLiteral("%1 (%2)").arg(short_caption(quantity), to_qstring(unit_of(quantity)));
}

} // namespace

// The order matters: update_time_format repaints lines_, so the time axis must not change its
// range before lines_ exists, and rebuild needs the axis, lines_ and hover_ and so comes last.
ReceptionTimeChart::ReceptionTimeChart(QWidget* parent) : QChartView(parent) {
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing, false);
    setRubberBand(QChartView::RectangleRubberBand);
    // Without tracking, moves would arrive only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    time_axis_ = new QDateTimeAxis(chart_);
    time_axis_->setTitleText(QStringLiteral("Time (UTC)"));
    time_axis_->setTickCount(6);
    chart_->addAxis(time_axis_, Qt::AlignBottom);
    connect(time_axis_, &QDateTimeAxis::rangeChanged, this,
            &ReceptionTimeChart::update_time_format);

    lines_ = new SegmentLinesItem(*this);
    lines_->setZValue(10);
    connect(chart_, &QChart::plotAreaChanged, this, [this] { lines_->plot_area_changed(); });

    // A child of the viewport, so that show_hover can place it in the coordinates mouse events
    // use.
    hover_ = new QLabel(viewport());
    hover_->setObjectName(QStringLiteral("ChartHover"));
    hover_->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; "
                                         "border: 1px solid #767676; padding: 2px; }"));
    hover_->hide();
    quantities_ = {Quantity::BatteryVoltage};
    rebuild();
}

ReceptionTimeChart::~ReceptionTimeChart() = default;

// The rows must run from oldest to newest: rebuild takes the first and the last as the ends of the
// time axis.
void ReceptionTimeChart::set_rows(std::vector<logbook::ChartRow> rows) {
    rows_ = std::move(rows);
    rebuild();
}

void ReceptionTimeChart::set_quantities(const std::vector<Quantity>& quantities) {
    quantities_ = quantities;
    rebuild();
}

// Needs only a repaint, not a rebuild. The ids stay in force when new rows are set.
void ReceptionTimeChart::highlight(const std::set<qint64>& ids) {
    highlighted_ = ids;
    lines_->update();
}

// A quantity that is not charted gets a shared empty list, so that a reference can be returned
// either way. A reference to charted segments lasts only until the next rebuild, which clears
// charted_.
const std::vector<TimeSegment>& ReceptionTimeChart::segments(Quantity quantity) const {
    static const std::vector<TimeSegment> none;
    const auto found = charted_.find(quantity);
    return found == charted_.end() ? none : found->second.segments;
}

// Null for a quantity not charted; rebuild deletes the axes, so the pointer must not be kept
// across one.
QValueAxis* ReceptionTimeChart::value_axis(Quantity quantity) const {
    const auto found = charted_.find(quantity);
    return found == charted_.end() ? nullptr : found->second.axis;
}

// Throws away all axes and series and makes them anew, so each call also ends any zoom and hides
// the hover label.
void ReceptionTimeChart::rebuild() {
    hover_->hide();
    chart_->zoomReset();
    for (auto& [quantity, c] : charted_) {
        // Removing a series or an axis hands its ownership back from the chart, hence the deletes.
        // The series goes before the axis it is attached to.
        chart_->removeSeries(c.anchor);
        delete c.anchor;
        chart_->removeAxis(c.axis);
        delete c.axis;
    }
    charted_.clear();

    // Without rows the axis is centred on the present. The margin is a fiftieth of the span but at
    // least a minute: ten hours get 12 minutes either side, while a single reception gets an axis
    // two minutes wide.
    qint64 first = rows_.empty() ? QDateTime::currentMSecsSinceEpoch() : rows_.front().heard_utc_ms;
    qint64 last = rows_.empty() ? first : rows_.back().heard_utc_ms;
    // A little room either side, and some width for a single reception.
    const qint64 margin = std::max<qint64>((last - first) / 50, 60 * 1000);
    first = axis_position(first - margin);
    last = axis_position(last + margin);
    time_axis_->setRange(QDateTime::fromMSecsSinceEpoch(first),
                         QDateTime::fromMSecsSinceEpoch(last));

    int side = 0;
    AxisPlacer place;
    for (const Quantity quantity : quantities_) {
        Charted c;
        c.segments = time_segments(rows_, quantity);
        for (const TimeSegment& segment : c.segments) {
            // The points are kept twice: flat in `points` for searching, and split as the segments
            // are in `placed`, with the time already turned into an axis value.
            c.points.insert(c.points.end(), segment.begin(), segment.end());
            std::vector<QPointF>& placed = c.placed.emplace_back();
            placed.reserve(segment.size());
            for (const TimePoint& p : segment) {
                placed.emplace_back(static_cast<double>(place(p.utc_ms)), p.value);
            }
        }
        // point_near searches this list by halving, which needs it sorted by time.
        std::sort(c.points.begin(), c.points.end(),
                  [](const TimePoint& a, const TimePoint& b) { return a.utc_ms < b.utc_ms; });
        double low = 0;
        double high = 1;
        if (!c.points.empty()) {
            const auto [min, max] = std::minmax_element(
                c.points.begin(), c.points.end(),
                [](const TimePoint& a, const TimePoint& b) { return a.value < b.value; });
            low = min->value;
            high = max->value;
        }
        // Values from 3 to 4 get 0.05 either side. Equal values would leave the axis no height, so
        // they get 5 % of their size but at least 1: a steady 200 spans 190 to 210, a steady 7.4
        // spans 6.4 to 8.4.
        const double pad = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 1.0);
        c.colour = colour_of(quantity);
        c.axis = new QValueAxis;
        c.axis->setTitleText(axis_title(quantity));
        c.axis->setTitleBrush(c.colour);
        c.axis->setLabelsColor(c.colour);
        c.axis->setRange(low - pad, high + pad);
        c.axis->applyNiceNumbers();
        // Axes alternate between the sides: first left, second right, third left.
        chart_->addAxis(c.axis, side++ % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        c.anchor = new QLineSeries;
        c.anchor->setPen(Qt::NoPen);
        // The two points mark opposite corners of the full view. They are read after
        // applyNiceNumbers, which may have widened the axis. The series and both axes must be in
        // the chart before attachAxis can join them.
        c.anchor->append(static_cast<double>(first), c.axis->min());
        c.anchor->append(static_cast<double>(last), c.axis->max());
        chart_->addSeries(c.anchor);
        c.anchor->attachAxis(time_axis_);
        c.anchor->attachAxis(c.axis);
        // Zooming and panning change the axis range, and the separately drawn lines must follow.
        // The connection ends when the axis is deleted.
        connect(c.axis, &QValueAxis::rangeChanged, this, [this] { lines_->update(); });
        charted_.emplace(quantity, std::move(c));
    }
    update_time_format();
    lines_->plot_area_changed();
    lines_->update();
}

// Labels get finer as the view narrows: five days show dates, six hours show day and minute, and
// exactly two hours or less show seconds.
void ReceptionTimeChart::update_time_format() {
    const qint64 span = time_axis_->min().msecsTo(time_axis_->max());
    constexpr qint64 Hour = 3600 * 1000;
    time_axis_->setFormat(span > 3 * 24 * Hour ? QStringLiteral("yyyy-MM-dd")
                          : span > 2 * Hour    ? QStringLiteral("MM-dd HH:mm")
                                               : QStringLiteral("HH:mm:ss"));
    lines_->update();
}

// A factor above 1 zooms in, one below 1 zooms out by asking for a rectangle larger than the plot.
// With the plot from 100 to 600, the pointer at 200 and a factor of 1.25, the new view runs from
// 120 to 520: the pointer is a fifth of the way along in both.
void ReceptionTimeChart::zoom_around(double factor, QPointF centre) {
    const QRectF area = chart_->plotArea();
    const QPointF c = mapToScene(centre.toPoint());
    const double w = area.width() / factor;
    const double h = area.height() / factor;
    // The point under the pointer stays where it is.
    const double left = c.x() - (c.x() - area.left()) / factor;
    const double top = c.y() - (c.y() - area.top()) / factor;
    chart_->zoomIn(QRectF(left, top, w, h));
}

void ReceptionTimeChart::reset_zoom() {
    chart_->zoomReset();
}

// Scans the whole list, as it is sorted by time and not by id. Gives nothing when the quantity is
// not charted or has no point for this reception, and does not check whether the point lies in the
// visible part.
std::optional<QPointF> ReceptionTimeChart::position_of(qint64 id, Quantity quantity) const {
    const auto found = charted_.find(quantity);
    if (found == charted_.end()) {
        return std::nullopt;
    }
    for (const TimePoint& p : found->second.points) {
        if (p.id == id) {
            const Mapping m = lines_->mapping(found->second);
            return QPointF(mapFromScene(m(static_cast<double>(axis_position(p.utc_ms)), p.value)));
        }
    }
    return std::nullopt;
}

// Finds the nearest point of any charted quantity, measured in pixels because each quantity has
// its own value scale. A point exactly PointReach away still counts, and of equally near points
// the last one looked at wins.
std::optional<ReceptionTimeChart::Hit> ReceptionTimeChart::point_near(QPointF position) const {
    const QPointF at = mapToScene(position.toPoint());
    if (!chart_->plotArea()
             .adjusted(-PointReach, -PointReach, PointReach, PointReach)
             .contains(at)) {
        return std::nullopt;
    }
    std::optional<Hit> best;
    double best_distance = PointReach;
    for (const auto& [quantity, c] : charted_) {
        const Mapping m = lines_->mapping(c);
        // Only the points within reach along the time axis.
        const double from_ms = (at.x() - PointReach - m.x0) / m.sx;
        // Undoes the mapping x = x0 + sx * t for both edges of the reach: with x0 50, sx 0.001 and
        // the pointer at 150, the times run from 92000 to 108000. Rounding outwards keeps points
        // at the edges, and the true distance is checked below.
        const double to_ms = (at.x() + PointReach - m.x0) / m.sx;
        const qint64 from = utc_at(static_cast<qint64>(std::floor(std::min(from_ms, to_ms))));
        const qint64 to = utc_at(static_cast<qint64>(std::ceil(std::max(from_ms, to_ms))));
        auto p = std::lower_bound(c.points.begin(), c.points.end(), from,
                                  [](const TimePoint& a, qint64 t) { return a.utc_ms < t; });
        for (; p != c.points.end() && p->utc_ms <= to; ++p) {
            const QPointF shown = m(static_cast<double>(axis_position(p->utc_ms)), p->value);
            const double distance = std::hypot(shown.x() - at.x(), shown.y() - at.y());
            if (distance <= best_distance) {
                best_distance = distance;
                best = Hit{quantity, *p};
            }
        }
    }
    return best;
}

QString ReceptionTimeChart::hover_text() const {
    return hover_->isVisible() ? hover_->text() : QString();
}

void ReceptionTimeChart::show_hover(QPointF position) {
    const std::optional<Hit> hit = point_near(position);
    if (!hit) {
        hover_->hide();
        return;
    }
    const QString time = QDateTime::fromMSecsSinceEpoch(hit->point.utc_ms, Qt::UTC)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    hover_->setText(QStringLiteral("%1\n%2: %3\u00a0%4")
                        .arg(time, to_qstring(caption_of(hit->quantity)),
                             output::number_text(hit->point.value, locale()),
                             to_qstring(unit_of(hit->quantity))));
    // The label must take its new size before its width and height are used to place it.
    hover_->adjustSize();
    // Beside the pointer, inside the chart.
    QPoint place = position.toPoint() + QPoint(12, 12);
    // In a viewport 400 wide, a 150 wide label for a pointer at 300 moves from 312 back to 250.
    // The limit at 0 comes last, so a label larger than the viewport still shows its beginning.
    place.setX(std::min(place.x(), viewport()->width() - hover_->width()));
    place.setY(std::min(place.y(), viewport()->height() - hover_->height()));
    hover_->move(std::max(place.x(), 0), std::max(place.y(), 0));
    hover_->show();
    hover_->raise();
}

void ReceptionTimeChart::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel: two notches up zoom by 1.5625, one down by
    // 0.8, and finer wheels give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        zoom_around(std::pow(1.25, steps), event->position());
    }
    event->accept();
}

void ReceptionTimeChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        pan_from_ = event->position().toPoint();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A click on a point ends here; passed on, it would also start the zoom rectangle of the
        // base class.
        if (const std::optional<Hit> hit = point_near(event->position())) {
            emit reception_clicked(hit->point.id);
            event->accept();
            return;
        }
    }
    QChartView::mousePressEvent(event);
}

void ReceptionTimeChart::mouseMoveEvent(QMouseEvent* event) {
    if (pan_from_) {
        const QPoint now = event->position().toPoint();
        // The content follows the pointer: 10 pixels to the right scroll by -10. The vertical sign
        // is turned because screen y grows downwards while the chart scrolls up for positive
        // values. pan_from_ then moves along, so each event scrolls only by the new distance.
        chart_->scroll(pan_from_->x() - now.x(), now.y() - pan_from_->y());
        pan_from_ = now;
        event->accept();
        return;
    }
    show_hover(event->position());
    QChartView::mouseMoveEvent(event);
}

void ReceptionTimeChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        pan_from_.reset();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

// The first press of the double click has already gone through mousePressEvent, so on a point
// reception_clicked comes before the reset.
void ReceptionTimeChart::mouseDoubleClickEvent(QMouseEvent* event) {
    reset_zoom();
    event->accept();
}

void ReceptionTimeChart::keyPressEvent(QKeyEvent* event) {
    const QRectF area = chart_->plotArea();
    switch (event->key()) {
    case Qt::Key_Left:
        chart_->scroll(-area.width() / 10, 0);
        break;
    case Qt::Key_Right:
        chart_->scroll(area.width() / 10, 0);
        break;
    case Qt::Key_Up:
        chart_->scroll(0, area.height() / 10);
        break;
    case Qt::Key_Down:
        chart_->scroll(0, -area.height() / 10);
        break;
    case Qt::Key_Plus:
        // zoom_around expects view coordinates, hence the mapping. The factors 1.25 and 0.8 are
        // inverses, so plus and minus undo each other.
        zoom_around(1.25, mapFromScene(area.center()));
        break;
    case Qt::Key_Minus:
        zoom_around(0.8, mapFromScene(area.center()));
        break;
    case Qt::Key_Home:
        reset_zoom();
        break;
    default:
        // Keys not used here go to the base class, which decides whether to accept them.
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ReceptionTimeChart::leaveEvent(QEvent* event) {
    // No more moves arrive once the pointer is outside, so the label would otherwise stay.
    hover_->hide();
    QChartView::leaveEvent(event);
}

} // namespace orvane::ui
