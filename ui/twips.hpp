#pragma once

#include <QRect>

namespace orvane::ui {

/// Twips per logical pixel: 1440 twips make an inch, 96 logical pixels make an inch.
inline constexpr int TwipsPerPixel = 15;

/// A length given in twips, in logical pixels.
constexpr int twips(int length) {
    return length / TwipsPerPixel;
}

/// A control's place (left, top, width, height in twips) in logical pixels.
constexpr QRect twips_rect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

static_assert(twips(9825) == 655 && twips(8595) == 573);

} // namespace orvane::ui
