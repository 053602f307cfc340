/*
 * Lets frame_after_key decide where a key moves the scroll bar and leaves other keys to
 * QScrollBar.
 */
#include "ui/frame_selector.hpp"

#include "ui/frame_browser.hpp"

#include <QKeyEvent>

namespace orvane::ui {

FrameSelector::FrameSelector(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void FrameSelector::keyPressEvent(QKeyEvent* event) {
    // A disabled selector counts as zero frames, so its keys fall through to the base class.
    const int frames = isEnabled() ? maximum() : 0;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (const auto frame = frame_after_key(event->key(), value(), frames)) {
            setValue(*frame);
            event->accept();
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

} // namespace orvane::ui
