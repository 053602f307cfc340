#pragma once

#include "decoding/edit_decoder.hpp"
#include "decoding/frame_table.hpp"

#include <QStringView>
#include <vector>

class QTextDocument;

namespace orvane::ui {

/// How the frames changed: the splices in the order they were made, or `whole` when the frames
/// were decoded anew (or changed too often to tell).
struct FrameChanges {
    bool whole = false;
    std::vector<FrameSplice> splices;
    bool any() const { return whole || !splices.empty(); }
};

/// Keeps a frame table the decode of a text document as it is edited: each change decodes only
/// the lines it touched (a large paste, or a change it cannot place, the whole text).
class IncrementalDecode {
public:
    /// Follows an empty document into `table`.
    explicit IncrementalDecode(TLM_Table& table) : table_(table) {}

    /// `document` changed at `position`: `removed` characters went and `added` came, as
    /// `QTextDocument::contentsChange` tells; `inserted` is the text the edit put in, when the
    /// caller knows it, so that its whole lines need not be read back.
    void changed(const QTextDocument& document, int position, int removed, int added,
                 QStringView inserted = {});

    /// Decodes the whole of `document` again.
    void decode_all(const QTextDocument& document);

    /// How the frames changed since the last call.
    FrameChanges take_frame_changes();

    /// The line (block number) of each frame, in frame order.
    const std::vector<int>& frame_lines() const { return decoder_.frame_lines(); }

private:
    TLM_Table& table_;
    EditDecoder decoder_;
    int block_count_ = 1;
    FrameChanges changes_;
};

} // namespace orvane::ui
