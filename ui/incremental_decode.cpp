#include "ui/incremental_decode.hpp"

#include "ui/beacon_text.hpp"

#include <QTextBlock>
#include <QTextDocument>
#include <string>

namespace orvane::ui {

namespace {

/// Lines an edit may span and still be decoded line by line; a larger paste is decoded whole,
/// which is faster than reading that many blocks one at a time.
constexpr int MaxEditedLines = 4096;

/// True when `text` (one block) holds a break the decoder also starts a line at.
bool holds_line_break(const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator ||
            unit == 0xFDD0 || unit == 0xFDD1) {
            return true;
        }
    }
    return false;
}

} // namespace

void IncrementalDecode::decode_all(const QTextDocument& document) {
    frames_changed_ =
        decoder_.decode_all(beacon_text_utf8(document.toRawText()), table_).frames_changed ||
        frames_changed_;
    block_count_ = document.blockCount();
}

void IncrementalDecode::changed(const QTextDocument& document, int position, int /*removed*/,
                                int added) {
    const int blocks = document.blockCount();
    QTextBlock first = document.findBlock(position);
    QTextBlock last = document.findBlock(position + added);
    if (!first.isValid()) {
        first = document.lastBlock();
    }
    if (!last.isValid()) {
        last = document.lastBlock();
    }
    // The blocks from the first to the last touched replace as many, less the blocks the edit
    // added; the last may be untouched, which only decodes it again.
    const int new_lines = last.blockNumber() - first.blockNumber() + 1;
    const int old_lines = new_lines - (blocks - block_count_);
    if (old_lines < 1 || first.blockNumber() + old_lines > block_count_ ||
        new_lines > MaxEditedLines || old_lines > MaxEditedLines) {
        decode_all(document);
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(new_lines));
    for (QTextBlock block = first;; block = block.next()) {
        const QString text = block.text();
        if (holds_line_break(text)) {
            decode_all(document);
            return;
        }
        lines.push_back(beacon_text_utf8(text));
        if (block == last) {
            break;
        }
    }
    frames_changed_ =
        decoder_.replace_lines(first.blockNumber(), old_lines, lines, table_) || frames_changed_;
    block_count_ = blocks;
}

bool IncrementalDecode::take_frames_changed() {
    const bool changed = frames_changed_;
    frames_changed_ = false;
    return changed;
}

} // namespace orvane::ui
