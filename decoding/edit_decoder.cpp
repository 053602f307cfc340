/*
 * Follows text edits by mapping the edited lines to a run of frames and splicing that run in the
 * table. `decode_all` comes first, since it fills `frame_lines_`, the ascending line numbers that
 * `replace_lines` searches and then keeps in step with the table.
 */
#include "decoding/edit_decoder.hpp"

#include "decoding/beacon_line.hpp"

#include <algorithm>

namespace orvane {

DecodeOutcome EditDecoder::decode_all(std::string_view text, TLM_Table& table) {
    DecodeOutcome outcome = Decode_Beacon(text, table);
    frame_lines_ = outcome.frame_lines;
    return outcome;
}

std::optional<FrameSplice> EditDecoder::replace_lines(int first, int removed,
                                                      std::span<const std::string> added,
                                                      TLM_Table& table) {
    const auto frames_from = std::lower_bound(frame_lines_.begin(), frame_lines_.end(), first);
    const auto frames_to = std::lower_bound(frames_from, frame_lines_.end(), first + removed);
    const auto first_frame = static_cast<int>(frames_from - frame_lines_.begin());
    const auto removed_frames = static_cast<int>(frames_to - frames_from);

    std::vector<std::string> frames;
    std::vector<int> lines;
    BeaconLine beacon;
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (read_beacon_line(added[i], beacon)) {
            // `view` points into `beacon`, which the next line overwrites, so the frame is copied.
            frames.emplace_back(beacon.view());
            lines.push_back(first + static_cast<int>(i));
        }
    }
    const int shift = static_cast<int>(added.size()) - removed;
    if (shift != 0) {
        // Done before the erase and insert, which invalidate `frames_to`.
        std::for_each(frames_to, frame_lines_.end(), [shift](int& line) { line += shift; });
    }
    const auto at = frame_lines_.erase(frames_from, frames_to);
    frame_lines_.insert(at, lines.begin(), lines.end());
    // Line numbers are updated by now even if this reports no change: two blank lines replacing
    // one still move later frames.
    if (!table.replace_frames(first_frame, removed_frames, frames)) {
        return std::nullopt;
    }
    return FrameSplice{first_frame, removed_frames, static_cast<int>(frames.size())};
}

} // namespace orvane
