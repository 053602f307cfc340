#include "ui/frame_browser.hpp"

#include <algorithm>

namespace orvane::ui {

BrowserView browse(int frame_count, int selected) {
    BrowserView view;
    if (frame_count < 1) {
        view.position = QStringLiteral("0/0");
        return view;
    }
    view.enabled = true;
    view.maximum = frame_count;
    view.value = std::clamp(selected, 1, frame_count);
    view.position = QString::number(view.value) + QLatin1Char('/') + QString::number(frame_count);
    view.has_frame = true;
    return view;
}

} // namespace orvane::ui
