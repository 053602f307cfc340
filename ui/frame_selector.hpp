#pragma once

#include <QScrollBar>

namespace orvane::ui {

/// The frame selector: a horizontal scroll bar whose keys step through the frames as
/// `frame_after_key` says (a plain scroll bar reverses the arrow keys).
class FrameSelector : public QScrollBar {
    Q_OBJECT

public:
    explicit FrameSelector(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orvane::ui
