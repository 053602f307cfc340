#include "ui/beacon_text_layout.hpp"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace orvane::ui {

BeaconTextLayout::BeaconTextLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document), block_count_(document->blockCount()) {}

QRectF BeaconTextLayout::blockBoundingRect(const QTextBlock& block) const {
    if (block.isValid() && block.layout()->lineCount() == 0) {
        lay_out(block);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void BeaconTextLayout::documentChanged(int from, int removed, int added) {
    const QTextDocument& document = *this->document();
    const int blocks = document.blockCount();
    const QTextBlock block = document.findBlock(from);
    const bool in_one_block = blocks == block_count_ && block.isValid() &&
                              block == document.findBlock(std::max(0, from + removed + added - 1));
    block_count_ = blocks;
    // The toolkit lays out a change within one line at once; other changes it leaves to the
    // next look at each line, which comes to blockBoundingRect.
    if (in_one_block) {
        const qreal height = blockBoundingRect(block).height();
        if (lay_out(block)) {
            if (blockBoundingRect(block).height() == height) {
                emit updateBlock(block);
            } else {
                emit update(QRectF(0.0, -document.documentMargin(), 1e9, 1e9));
            }
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
}

bool BeaconTextLayout::lay_out(const QTextBlock& block) const {
    // As the toolkit lays a line out, without its search for the widest line.
    const QTextDocument& document = *this->document();
    const qreal margin = document.documentMargin();
    const QTextOption option = document.defaultTextOption();
    qreal extra_margin = 0.0;
    if (option.flags().testFlag(QTextOption::AddSpaceForLineAndParagraphSeparators)) {
        extra_margin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    }
    // The toolkit's text width is the width of the box's viewport, the layout's paint device.
    const QPaintDevice* view = paintDevice();
    const qreal text_width = view != nullptr && view->width() > 0 ? view->width() : qreal(INT_MAX);
    const qreal available = text_width - 2 * margin - extra_margin;
    QTextLayout& layout = *block.layout();
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0.0;
    qreal width = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0) {
            height += std::ceil(line.leading());
        }
        width = std::max(width, line.naturalTextWidth() + 2 * margin);
    }
    layout.endLayout();
    const int lines = block.isVisible() ? layout.lineCount() : 0;
    // A new widest line, or one whose line count changes the document's size, is the
    // toolkit's to lay out: it tells the views.
    if (width > documentSize().width() || lines != block.lineCount()) {
        layout.clearLayout();
        return false;
    }
    return true;
}

} // namespace orvane::ui
