/*
 * Draws a tone history as a falling picture and turns clicks and arrow keys into signals, changing
 * neither the history nor the decoder itself. Each paint builds one scale from the widget's size
 * and font and hands it to the painters, which run from back to front: spectra, followed tone,
 * labels, axes. A click builds the scale the same way, so a pixel is read back as the frequency
 * and time painted there. The history belongs to the caller, who calls update() after changing it.
 */
#include "ui/waterfall_view.hpp"

#include "morse/band_spectrum.hpp"
#include "morse/working_rate.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvane::ui {

namespace {

/// Frequency ticks every so many hertz, time ticks every so many seconds.
constexpr double HzTick = 500.0;
constexpr double SecondsTick = 10.0;
/// The followed tone's lines: a colour none of the waterfall's levels has.
const QColor ToneColour(255, 40, 200);
const QColor LabelBackground(0, 0, 0, 170);
/// A followed tone moving this much from one spectrum to the next is another signal.
constexpr double JumpHz = 20.0;
/// How far Left and Right move the chosen tone: about a bin, with Shift ten times as far.
constexpr double KeyStepHz = 15.0;

} // namespace

// Only a reference to the history is kept, so rows added later show at the next paint, and the
// history must be alive whenever the view paints or handles a click.
WaterfallView::WaterfallView(const WaterfallHistory& history, QWidget* parent)
    : QWidget(parent), history_(history) {
    setObjectName(QStringLiteral("WaterfallView"));
    setAccessibleName(QStringLiteral("Waterfall"));
    setAccessibleDescription(
        QStringLiteral("Tones from 200 to 2700 Hz over the last seconds; click a trace to decode "
                       "that tone, or move the tone decoded with Left and Right"));
    setCursor(Qt::CrossCursor);
    // Without a focus policy the widget would get no key presses; this one takes focus by Tab and
    // by click.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Click a trace to decode it; Left and Right move the tone decoded"));
    // Qt then skips clearing the background, so paintEvent() has to fill the whole widget itself,
    // margins included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize WaterfallView::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 90, fontMetrics().height() * 28};
}

QSize WaterfallView::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40, fontMetrics().height() * 10};
}

// Counts the ring's full capacity, not the rows filled so far, so the time axis stays put while
// the history fills: 1500 rows at 31.25 a second give 48 s.
double WaterfallView::seconds_shown() const {
    return history_.rows() / history_.rows_per_second();
}

// The margins come from the font: the left one holds the time texts, the bottom one the frequency
// texts. The plot stays at least one pixel wide and high however small the widget gets, so the
// scale never spans an empty or negative rectangle.
WaterfallScale WaterfallView::scale() const {
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("-60 s")) + 8;
    const int bottom = metrics.height() + 8;
    const QRectF plot(left, 4, std::max(1, width() - left - 8), std::max(1, height() - bottom - 4));
    return {plot, morse::LowestToneHz, morse::HighestToneHz, seconds_shown()};
}

void WaterfallView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const WaterfallScale plot_scale = scale();
    paint_spectra(painter, plot_scale);
    paint_tone(painter, plot_scale);
    paint_labels(painter, plot_scale);
    paint_axes(painter, plot_scale);
}

void WaterfallView::paint_spectra(QPainter& painter, const WaterfallScale& plot_scale) const {
    const QImage& image = history_.image();
    // Bin frequencies are centres, so the image reaches half a bin beyond the first and last. With
    // a first bin at 187.5 Hz and bins of 15.625 Hz the left edge lies at about 179.7 Hz, left of
    // a plot that starts at 200 Hz; the clip below cuts off the excess.
    const QRectF& plot = plot_scale.plot();
    // The history's band, as wide as its bins reach.
    const double left = plot_scale.x_of(history_.first_bin_hz() - 0.5 * history_.bin_hz());
    const double right =
        plot_scale.x_of(history_.first_bin_hz() + (history_.bins() - 0.5) * history_.bin_hz());
    const double row_height = plot.height() / history_.rows();
    const int newest = history_.newest_row();
    painter.save();
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The ring in two parts: from the newest row to the end, then from the start.
    const int upper_rows = history_.rows() - newest;
    // Image rows grow older downwards from the newest and wrap at the end. With 1500 rows and the
    // newest at 1200, rows 1200 to 1499 fill the top 300 row heights and rows 0 to 1199 follow
    // below.
    painter.drawImage(QRectF(left, plot.top(), right - left, upper_rows * row_height), image,
                      QRectF(0, newest, image.width(), upper_rows));
    // With the newest row at 0 the first part already covers the whole ring.
    if (newest > 0) {
        painter.drawImage(
            QRectF(left, plot.top() + upper_rows * row_height, right - left, newest * row_height),
            image, QRectF(0, 0, image.width(), newest));
    }
    painter.restore();
}

void WaterfallView::paint_tone(QPainter& painter, const WaterfallScale& plot_scale) const {
    const double row_seconds = 1.0 / history_.rows_per_second();
    // A line `offset_hz` beside the followed tone, broken where no tone stood out and where
    // the decoder turned to another tone.
    const auto beside = [&](double offset_hz) {
        QPainterPath path;
        bool drawing = false;
        double last_hz = 0.0;
        // Stops at the rows filled so far; the rest of the ring holds no spectra yet.
        for (int age = 0; age < history_.filled(); ++age) {
            const std::optional<double> tone = history_.tone_at(age);
            if (!tone) {
                drawing = false;
                continue;
            }
            // Compared with the previous row, not with the start of the line, so a slow drift of
            // any length stays one line. From 700 to 712 Hz the line goes on; from 712 to 735 Hz,
            // a step of 23, a new one starts.
            if (std::abs(*tone - last_hz) > JumpHz) {
                drawing = false;
            }
            last_hz = *tone;
            const QPointF point(plot_scale.x_of(*tone + offset_hz),
                                plot_scale.y_of(age * row_seconds));
            if (drawing) {
                path.lineTo(point);
            } else {
                // A tone with a gap or jump on both sides leaves only this move, which draws
                // nothing.
                path.moveTo(point);
            }
            drawing = true;
        }
        return path;
    };
    painter.save();
    painter.setClipRect(plot_scale.plot());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ToneColour, 1.5));
    // Both edges come from the same walk over the history, so they break at the same rows.
    painter.drawPath(beside(-morse::ToneLockToleranceHz));
    painter.drawPath(beside(morse::ToneLockToleranceHz));
    painter.restore();
}

void WaterfallView::paint_labels(QPainter& painter, const WaterfallScale& plot_scale) const {
    const QFontMetrics metrics = fontMetrics();
    painter.save();
    painter.setClipRect(plot_scale.plot());
    for (const WaterfallLabel& label : history_.labels()) {
        // Measured from the newest spectrum, so a label moves down together with the rows it
        // belongs to. Once older than the plot's span it falls below the plot and is clipped.
        const double y = plot_scale.y_of(history_.newest_time_s() - label.time_s);
        const int width = metrics.horizontalAdvance(label.line) + 8;
        double x = plot_scale.x_of(label.tone_hz + morse::ToneLockToleranceHz) + 6;
        // Beside the trace, on the left where the right has no room.
        if (x + width > plot_scale.plot().right()) {
            x = plot_scale.x_of(label.tone_hz - morse::ToneLockToleranceHz) - 6 - width;
        }
        // The box ends 2 pixels below y, so the line drawn at y, which marks the beacon's time,
        // runs just inside its lower edge.
        const QRectF box(x, y - metrics.height() - 2, width, metrics.height() + 4);
        painter.fillRect(box, LabelBackground);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, label.line);
        painter.setPen(QPen(ToneColour, 1.0));
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    painter.restore();
}

// Runs unclipped, since the ticks and texts lie outside the plot, and last, so that the frame is
// drawn over the edges of the picture.
void WaterfallView::paint_axes(QPainter& painter, const WaterfallScale& plot_scale) const {
    const QRectF& plot = plot_scale.plot();
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    for (double hz = HzTick; hz <= morse::HighestToneHz; hz += HzTick) {
        const double x = plot_scale.x_of(hz);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        const QString text = QStringLiteral("%1 Hz").arg(hz, 0, 'f', 0);
        const int width = metrics.horizontalAdvance(text);
        painter.drawText(QPointF(x - width / 2.0, plot.bottom() + 4 + metrics.ascent()), text);
    }
    // The scale gives the span back as the age at the bottom edge. For 48 s the ticks are now,
    // -10, -20, -30 and -40 s; one falling exactly on the bottom edge is left out.
    for (double s = 0.0; s < plot_scale.age_of(plot.bottom()); s += SecondsTick) {
        const double y = plot_scale.y_of(s);
        painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        const QString text = s == 0.0 ? QStringLiteral("now") : QStringLiteral("-%1 s").arg(s);
        const int width = metrics.horizontalAdvance(text);
        // Text is centred on its tick, except that "now" is pushed down so it does not rise above
        // the plot.
        painter.drawText(QPointF(plot.left() - 6 - width, std::max(y + metrics.ascent() / 2.0,
                                                                   plot.top() + metrics.ascent())),
                         text);
    }
    painter.drawRect(plot);
}

void WaterfallView::mousePressEvent(QMouseEvent* event) {
    const WaterfallScale plot_scale = scale();
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton || !plot_scale.plot().contains(at)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Truncating picks the row whose band was clicked: at 31.25 rows a second an age of 1.0 s
    // gives 31.25, so row 31.
    const int age = static_cast<int>(plot_scale.age_of(at.y()) * history_.rows_per_second());
    emit tone_clicked(tone_for_click(history_, plot_scale.hz_of(at.x()), age));
}

// Sends only a signed distance, because the view does not know which tone is locked; the receiver
// adds it to a tone and keeps the result in the band. Other keys go on to QWidget.
void WaterfallView::keyPressEvent(QKeyEvent* event) {
    const double step = event->modifiers() & Qt::ShiftModifier ? 10.0 * KeyStepHz : KeyStepHz;
    switch (event->key()) {
    case Qt::Key_Left:
        emit tone_stepped(-step);
        break;
    case Qt::Key_Right:
        emit tone_stepped(step);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace orvane::ui
