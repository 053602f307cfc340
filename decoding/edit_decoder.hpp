#pragma once

#include "decoding/beacon_decoder.hpp"
#include "decoding/frame_table.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// Frames `first` + 1 to `first` + `removed` (`first` is 0-based) replaced by `added` frames,
/// the frames after them moving up or down.
struct FrameSplice {
    int first = 0;
    int removed = 0;
    int added = 0;
    friend bool operator==(const FrameSplice&, const FrameSplice&) = default;
};

/// Keeps a frame table the decode of a text that changes a few lines at a time: only the lines
/// an edit touched are decoded again, and the frames after them move up or down in the table.
/// After every call the frames are those `Decode_Beacon` finds in the whole text.
class EditDecoder {
public:
    /// Decodes the whole `text` (lines split at CR LF) into `table`, as `Decode_Beacon` does.
    DecodeOutcome decode_all(std::string_view text, TLM_Table& table);

    /// Lines `first` to `first` + `removed` - 1 (0-based) of the text were replaced by `added`
    /// (UTF-8, without line ends); `table` follows. The frames that changed, nothing when none.
    std::optional<FrameSplice> replace_lines(int first, int removed,
                                             std::span<const std::string> added, TLM_Table& table);

    /// The line (0-based) of each frame, in frame order.
    const std::vector<int>& frame_lines() const { return frame_lines_; }

private:
    std::vector<int> frame_lines_;
};

} // namespace orvane
