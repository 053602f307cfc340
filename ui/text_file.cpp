#include "ui/text_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace orvane::ui {

TextFile read_text_file(const QString& path) {
    TextFile result;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = QStringLiteral("It is a folder, not a file.");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > MaxTextFileBytes) {
        result.error = QStringLiteral("The file is larger than %1 MB; a beacon log is far smaller.")
                           .arg(MaxTextFileBytes / (1024 * 1024));
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding);
    result.text = decode(bytes);
    result.ok = true;
    return result;
}

QString dropped_file(const QMimeData& mime) {
    if (!mime.hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = mime.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

} // namespace orvane::ui
