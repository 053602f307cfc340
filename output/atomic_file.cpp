#include "output/atomic_file.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orvane::output {

WriteResult write_file_atomically(const QString& path, const QByteArray& bytes) {
    WriteResult result;
    result.path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.reason = file.errorString();
        return result;
    }
    // Unbuffered, with the rest written again after a short write, so that a full disk shows
    // as the system's own error here: through a write buffer, QSaveFile::commit() would not
    // notice the failed last write and would put a truncated file in place.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            result.reason = file.errorString();
            return result;
        }
        written += count;
    }
    if (!file.commit()) {
        result.reason = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace orvane::output
