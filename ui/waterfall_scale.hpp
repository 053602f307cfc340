#pragma once

#include "ui/waterfall_history.hpp"

#include <QRectF>

namespace orvane::ui {

/// Where the waterfall's plot puts things: frequency across, time down with the newest
/// spectrum at the top.
class WaterfallScale {
public:
    /// `plot` shows `low_hz` to `high_hz` across and `seconds` of history down.
    WaterfallScale(const QRectF& plot, double low_hz, double high_hz, double seconds);

    double x_of(double hz) const;
    double hz_of(double x) const;
    /// y of what is `age_s` seconds older than the newest spectrum.
    double y_of(double age_s) const;
    double age_of(double y) const;

    const QRectF& plot() const { return plot_; }

private:
    QRectF plot_;
    double low_hz_;
    double high_hz_;
    double seconds_;
};

/// How far from a click a trace is looked for.
inline constexpr double ClickReachHz = 45.0;

/// The tone to lock to after a click at `hz` on the spectrum `age` rows before the newest: the
/// strongest trace within ClickReachHz there, followed to the newest spectrum so that a
/// drifting beacon is locked where it is now; `hz` itself where no trace stands out.
double tone_for_click(const WaterfallHistory& history, double hz, int age);

} // namespace orvane::ui
