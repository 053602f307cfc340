#include "ui/text_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace orvane::ui {

bool looks_like_text(QStringView text) {
    // Control characters other than the line and page breaks and the tab are found in
    // recordings, pictures and other binary files, but not in a log someone wrote.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t unit = c.unicode();
        return unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\v' && unit != u'\f' &&
               unit != u'\r';
    });
}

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
    QString text = decode(bytes);
    if (!looks_like_text(text)) {
        result.error = QStringLiteral("It is not a text file: it holds binary data, as a recording "
                                      "or a picture does. A beacon log is plain text.");
        return result;
    }
    result.text = std::move(text);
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
