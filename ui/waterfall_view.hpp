#pragma once

#include "ui/waterfall_history.hpp"
#include "ui/waterfall_scale.hpp"

#include <QWidget>
#include <optional>

namespace orvane::ui {

/// Paints a waterfall history: the spectra, the tone the decoder follows between two thin
/// lines as wide as its lock, the beacons heard labelled at their time, and the axes. A click
/// on a trace asks for that tone.
class WaterfallView : public QWidget {
    Q_OBJECT

public:
    WaterfallView(const WaterfallHistory& history, QWidget* parent = nullptr);

    /// The plot's scale at the widget's present size.
    WaterfallScale scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The user clicked the trace of this tone (or this frequency, where none stands out).
    void tone_clicked(double hz);
    /// The user moved the chosen tone with the keys by `hz`.
    void tone_stepped(double hz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paint_spectra(QPainter& painter, const WaterfallScale& scale) const;
    void paint_tone(QPainter& painter, const WaterfallScale& scale) const;
    void paint_labels(QPainter& painter, const WaterfallScale& scale) const;
    void paint_axes(QPainter& painter, const WaterfallScale& scale) const;
    double seconds_shown() const;

    const WaterfallHistory& history_;
};

} // namespace orvane::ui
