/*
 * Works out which frame to show, as plain arithmetic without a widget: the selector's state after
 * a decode, the frame a key leads to and the frame on a text line. Frame numbers start at 1, and
 * the view and the page keys share one page step.
 */
#include "ui/frame_browser.hpp"

#include <Qt>
#include <algorithm>

namespace orvane::ui {

namespace {

int page_step(int frame_count) {
    // Integer division: 57 frames give a step of 5, while 7 give 0, which is raised to 1.
    return std::max(1, frame_count / 10);
}

} // namespace

BrowserView browse(int frame_count, int selected) {
    BrowserView view;
    if (frame_count < 1) {
        view.position = QStringLiteral("0/0");
        return view;
    }
    view.enabled = true;
    view.maximum = frame_count;
    view.value = std::clamp(selected, 1, frame_count);
    view.page_step = page_step(frame_count);
    view.position = QString::number(view.value) + QLatin1Char('/') + QString::number(frame_count);
    view.has_frame = true;
    return view;
}

std::optional<int> frame_after_key(int key, int current, int frame_count) {
    if (frame_count < 1) {
        return std::nullopt;
    }
    int target = current;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = current - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - page_step(frame_count);
        break;
    case Qt::Key_PageDown:
        target = current + page_step(frame_count);
        break;
    case Qt::Key_Home:
        target = 1;
        break;
    case Qt::Key_End:
        target = frame_count;
        break;
    default:
        return std::nullopt;
    }
    // Steps past an end stop there: Page Down from 11 of 12 stays at 12.
    return std::clamp(target, 1, frame_count);
}

std::optional<int> frame_on_line(const std::vector<int>& frame_lines, int line) {
    const auto found = std::lower_bound(frame_lines.begin(), frame_lines.end(), line);
    if (found == frame_lines.end() || *found != line) {
        return std::nullopt;
    }
    return static_cast<int>(found - frame_lines.begin()) + 1;
}

} // namespace orvane::ui
