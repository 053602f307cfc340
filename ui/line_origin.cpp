/*
 * Hangs an origin on text blocks as their user data and reads it back, to show when a line was
 * heard, to count heard lines and to build receptions for the logbook. Typed marks fill only the
 * gaps, while log marks and direct setting replace what a block had, so a line marked as typed on
 * insertion can still be given its real origin afterwards.
 */
#include "ui/line_origin.hpp"

#include "logbook/frame_reading.hpp"
#include "ui/beacon_text.hpp"
#include "ui/qt_text.hpp"

#include <QDateTime>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace orvane::ui {

namespace {

// A block holds a pointer to the base class alone; the cast in `line_origin` finds this type again
// and gives null for a block with no data.
class OriginData : public QTextBlockUserData {
public:
    explicit OriginData(LineOrigin from) : origin(std::move(from)) {}
    LineOrigin origin;
};

/// The line as the decoder reads it, so that what is logged is what is decoded.
QString decoder_text(const QTextBlock& block) {
    std::string text = beacon_text_utf8(block.text());
    // Cuts whole CR LF pairs from the end and nothing else: "abc\r\n\r\n" becomes "abc", while
    // "abc\n" stays as it is.
    while (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    }
    return to_qstring(text);
}

} // namespace

void set_line_origin(const QTextBlock& block, LineOrigin origin) {
    // A QTextBlock is a handle, so the copy reaches the same block and merely gets round the
    // const. The block takes ownership of the new data and deletes the old, which leaves earlier
    // pointers from `line_origin` dangling.
    QTextBlock writable = block;
    writable.setUserData(new OriginData(std::move(origin)));
}

const LineOrigin* line_origin(const QTextBlock& block) {
    const auto* data = dynamic_cast<const OriginData*>(block.userData());
    return data ? &data->origin : nullptr;
}

void mark_typed_lines(QTextDocument& document, int position, int added, qint64 now_utc_ms) {
    // Past the end of the text this is an invalid block that equals none in the loop; the marking
    // then runs on to the document's last block.
    const QTextBlock last = document.findBlock(position + added);
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.next()) {
        // A line that has an origin keeps it, so editing a heard line does not make it a typed
        // one.
        if (line_origin(block) == nullptr) {
            LineOrigin typed;
            typed.utc_ms = now_utc_ms;
            set_line_origin(block, std::move(typed));
        }
        if (block == last) {
            break;
        }
    }
}

void mark_log_lines(QTextDocument& document, const QString& path) {
    mark_log_lines(document, path, 0, document.blockCount());
}

void mark_log_lines(QTextDocument& document, const QString& path, int first, int end) {
    const QString name = QFileInfo(path).absoluteFilePath();
    int number = first;
    for (QTextBlock block = document.findBlockByNumber(first); block.isValid() && number < end;
         block = block.next()) {
        LineOrigin logged;
        logged.kind = logbook::SourceKind::TextLog;
        logged.source_name = name;
        logged.log_line = ++number;
        set_line_origin(block, std::move(logged));
    }
}

QString heard_time_line(const LineOrigin& origin) {
    const bool heard =
        origin.kind == logbook::SourceKind::Recording || origin.kind == logbook::SourceKind::Live;
    if (!heard || !origin.utc_ms) {
        return {};
    }
    return QStringLiteral("Heard: %1 UTC")
        .arg(QDateTime::fromMSecsSinceEpoch(*origin.utc_ms, Qt::UTC)
                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Goes by origin alone, whether or not a line still reads as a frame, so the count can differ from
// the heard receptions `receptions_in` gives.
int heard_line_count(const QTextDocument& document) {
    int heard = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const LineOrigin* origin = line_origin(block);
        if (origin != nullptr && (origin->kind == logbook::SourceKind::Recording ||
                                  origin->kind == logbook::SourceKind::Live)) {
            ++heard;
        }
    }
    return heard;
}

std::vector<logbook::Reception> receptions_in(const QTextDocument& document) {
    std::vector<logbook::Reception> receptions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString line = decoder_text(block);
        if (!logbook::read_frame(line)) {
            continue;
        }
        logbook::Reception r;
        r.line = line;
        // A block without an origin still gives a reception, with the fields below left at their
        // defaults.
        if (const LineOrigin* origin = line_origin(block)) {
            r.source_kind = origin->kind;
            r.heard_utc_ms = origin->utc_ms;
            r.source_name = origin->source_name;
            r.offset_s = origin->offset_s;
            r.log_line = origin->log_line;
            r.confidences = origin->confidences;
        }
        receptions.push_back(std::move(r));
    }
    return receptions;
}

} // namespace orvane::ui
