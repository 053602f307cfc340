/*
 * Caps each side separately: 2000 by 500 wanted on 1000 by 1000 gives 900 by 500.
 */
#include "ui/window_fit.hpp"

namespace orvane::ui {

QSize first_window_size(QSize wanted, QSize available) {
    return wanted.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
}

} // namespace orvane::ui
