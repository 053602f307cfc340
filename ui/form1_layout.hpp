#pragma once

#include "ui/twips.hpp"

#include <QRect>
#include <QSize>

namespace orvane::ui::form1_layout {

// Places of the main window's controls, as designed in twips.
inline constexpr QSize ClientArea{twips(9825), twips(8595)};
inline constexpr QRect Text2 = twips_rect(120, 0, 5655, 1455);
inline constexpr QRect OptionBatteryVoltage = twips_rect(6000, 0, 1575, 195);
inline constexpr QRect OptionSystemCurrent = twips_rect(6000, 240, 1575, 195);
inline constexpr QRect OptionBatteryTemperature = twips_rect(6000, 480, 1935, 195);
inline constexpr QRect OptionUptime = twips_rect(6000, 720, 1935, 195);
inline constexpr QRect Text3 = twips_rect(120, 1560, 9615, 2175);
inline constexpr QRect Frame8 = twips_rect(120, 3840, 9615, 4335);
inline constexpr QRect MSChart1 = twips_rect(120, 240, 9375, 3975); ///< inside Frame8
inline constexpr QRect Command1 = twips_rect(120, 8280, 495, 255);
inline constexpr QRect Label3 = twips_rect(720, 8280, 7095, 255);
inline constexpr QRect Label2 = twips_rect(7920, 8280, 615, 255);
inline constexpr QRect HScroll1 = twips_rect(8640, 8280, 1095, 255);

/// Gap kept between the status line and the position label when the latter grows.
inline constexpr int StatusGap = Label2.left() - Label3.right() - 1;

/// The position label, right-aligned, grown to the left when its text is wider than designed.
constexpr QRect position_label_rect(int text_width) {
    const int width = text_width > Label2.width() ? text_width : Label2.width();
    return {Label2.right() + 1 - width, Label2.top(), width, Label2.height()};
}

/// The status line, giving way to a grown position label.
constexpr QRect status_label_rect(const QRect& position_label) {
    const int right = position_label.left() - StatusGap;
    return {Label3.left(), Label3.top(), right - Label3.left(), Label3.height()};
}

/// Width of the Cancel button shown while a recording is read.
inline constexpr int CancelButtonWidth = twips(855);

/// The status line, progress bar and Cancel button sharing the status line's place while a
/// recording is read.
struct ProgressPlaces {
    QRect status;
    QRect bar;
    QRect cancel;
};

constexpr ProgressPlaces progress_rects(const QRect& status_line) {
    const QRect cancel{status_line.right() + 1 - CancelButtonWidth, status_line.top(),
                       CancelButtonWidth, status_line.height()};
    const int bar_width = status_line.width() * 2 / 5;
    const QRect bar{cancel.left() - StatusGap - bar_width, status_line.top(), bar_width,
                    status_line.height()};
    const QRect status{status_line.left(), status_line.top(),
                       bar.left() - StatusGap - status_line.left(), status_line.height()};
    return {status, bar, cancel};
}

static_assert(ClientArea == QSize(655, 573));
static_assert(status_label_rect(position_label_rect(0)) == Label3);

} // namespace orvane::ui::form1_layout
