/*
 * Turns a file path into text or an error, and a drag-and-drop payload into a file path.
 */
#include "ui/text_file.hpp"

#include "output/text_log_reader.hpp"

#include <QMimeData>
#include <QUrl>

namespace orvane::ui {

TextFile read_text_file(const QString& path) {
    const output::TextLog log =
        output::read_text_log(path, {.max_bytes = MaxTextFileBytes, .regular_files_only = true});
    TextFile result;
    result.ok = log.ok;
    result.error = log.error;
    result.text = QString::fromUtf8(log.text);
    return result;
}

QString dropped_file(const QMimeData& mime) {
    if (!mime.hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = mime.urls();
    // Several files count as none, and so does a single web address, as neither gives one path to
    // open.
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

} // namespace orvane::ui
