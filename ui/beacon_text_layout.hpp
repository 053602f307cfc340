#pragma once

#include <QPlainTextDocumentLayout>

class QTextBlock;
class QTextDocument;

namespace orvane::ui {

/// The beacon box's layout: the toolkit's plain text layout, except that a line which gets no
/// wider than the widest is laid out here. The toolkit's would, when that line was the widest,
/// look through every line of the document for the new widest, 27 ms at a million lines for
/// each keystroke that shortens it. The widest width so is never lowered: the box may scroll
/// sideways a little further than its text.
class BeaconTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit BeaconTextLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int removed, int added) override;

private:
    bool lay_out(const QTextBlock& block) const;

    int block_count_;
};

} // namespace orvane::ui
