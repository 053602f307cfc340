#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvane::ui {

/// What the frame selector and the position label show for a decode.
struct BrowserView {
    bool enabled = false; ///< the selector can be moved
    int minimum = 1;
    int maximum = 1;
    int value = 1;          ///< the selected frame, within minimum and maximum
    int page_step = 1;      ///< a tenth of the frames, at least one
    QString position;       ///< the position label's text, "3/12"
    bool has_frame = false; ///< `value` names a frame of the last decode
};

/// The browser after a decode of `frame_count` frames with the selector at `selected`.
///
/// Without frames the selector is disabled and the label reads "0/0", so no frame that is not
/// in the input is ever shown; otherwise the selection is kept within 1 to `frame_count`.
BrowserView browse(int frame_count, int selected);

/// The frame a key (`Qt::Key`) takes the browser to from frame `current` of `frame_count`:
/// Left and Up one back, Right and Down one on, Page Up and Page Down a tenth of the frames,
/// Home and End the first and the last. Nothing for other keys or without frames.
std::optional<int> frame_after_key(int key, int current, int frame_count);

/// The frame (1-based) on line `line` of the input, from the line of each frame in frame order
/// (`DecodeOutcome::frame_lines`); nothing when that line holds no frame.
std::optional<int> frame_on_line(const std::vector<int>& frame_lines, int line);

/// True when an edit that inserted `added` characters is the user typing or deleting at the
/// text cursor, not a paste or a file: the browser then shows the frame the user works on.
constexpr bool is_typing(int added) {
    return added <= 1;
}

} // namespace orvane::ui
