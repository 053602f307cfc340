#include "ui/incremental_decode.hpp"

#include "ui/beacon_text.hpp"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <utility>

namespace orvane::ui {

namespace {

/// Lines an edit may span and still be decoded line by line; a larger paste is decoded whole,
/// which is faster than reading that many blocks one at a time.
constexpr int MaxEditedLines = 4096;

/// Splices kept until they are taken; past that the frames count as changed throughout, which
/// redraws the chart whole, as quick as following that many.
constexpr std::size_t MaxSplices = 64;

/// True when `text` (one block) holds a break the decoder also starts a line at.
bool holds_line_break(QStringView text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator ||
            unit == 0xFDD0 || unit == 0xFDD1) {
            return true;
        }
    }
    return false;
}

/// `text` cut where the document starts a new block as it is inserted: at a CR LF, a lone CR,
/// an LF and a paragraph separator.
std::vector<QStringView> inserted_blocks(QStringView text) {
    std::vector<QStringView> blocks;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'\r' || unit == u'\n' || unit == QChar::ParagraphSeparator) {
            blocks.push_back(text.mid(start, i - start));
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    blocks.push_back(text.mid(start));
    return blocks;
}

/// The characters `blocks` take in the document: one between two of them.
qsizetype document_length(const std::vector<QStringView>& blocks) {
    qsizetype length = static_cast<qsizetype>(blocks.size()) - 1;
    for (const QStringView block : blocks) {
        length += block.size();
    }
    return length;
}

} // namespace

void IncrementalDecode::decode_all(const QTextDocument& document) {
    if (decoder_.decode_all(beacon_text_utf8(document.toRawText()), table_).frames_changed) {
        changes_.whole = true;
        changes_.splices.clear();
    }
    block_count_ = document.blockCount();
}

void IncrementalDecode::changed(const QTextDocument& document, int position, int /*removed*/,
                                int added, QStringView inserted) {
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
    // Reading the document looks each block's place up anew, most of the work when a large
    // text goes in a piece at a time: the lines the edit inserted whole are taken from its text,
    // when it is the edit told of, and the others are read in one go.
    std::vector<QStringView> texts = inserted_blocks(inserted);
    const bool whole_lines_known = !inserted.isEmpty() && document_length(texts) == added &&
                                   std::cmp_equal(texts.size(), new_lines) && new_lines >= 2;
    QString first_text;
    QString last_text;
    QString span_text;
    if (whole_lines_known) {
        first_text = first.text();
        last_text = last.text();
        texts.front() = first_text;
        texts.back() = last_text;
    } else {
        QTextCursor span(first);
        span.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        span_text = span.selectedText();
        texts.clear();
        for (const QStringView text :
             QStringView(span_text).tokenize(QChar(QChar::ParagraphSeparator))) {
            texts.push_back(text);
        }
    }
    // The blocks were cut at paragraph separators only; a count that differs is a break of
    // some other kind, which the whole decode reads as the decoder does.
    if (!std::cmp_equal(texts.size(), new_lines)) {
        decode_all(document);
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(texts.size());
    for (const QStringView text : texts) {
        if (holds_line_break(text)) {
            decode_all(document);
            return;
        }
        lines.push_back(beacon_text_utf8(text));
    }
    if (const auto splice = decoder_.replace_lines(first.blockNumber(), old_lines, lines, table_);
        splice && !changes_.whole) {
        changes_.splices.push_back(*splice);
        if (changes_.splices.size() > MaxSplices) {
            changes_.whole = true;
            changes_.splices.clear();
        }
    }
    block_count_ = blocks;
}

FrameChanges IncrementalDecode::take_frame_changes() {
    return std::exchange(changes_, FrameChanges{});
}

} // namespace orvane::ui
