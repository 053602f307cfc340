#include "output/window_capture.hpp"

#include "output/atomic_file.hpp"
#include "output/palette_png.hpp"

#include <QDir>
#include <QFileInfo>

namespace orvane::output {

namespace {

const QString PngSuffix = QStringLiteral(".png");

/// More captures of one day than anybody makes; a bound so that the search always ends.
constexpr int MaxCapturesPerName = 100000;

bool is_taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString screenshot_name(const QDate& day) {
    return day.toString(u"ddMMyyyy");
}

QString capture_path(const QString& ImagePath, const QString& ScreenshotName) {
    const QString base = ImagePath + CaptureNamePrefix + ScreenshotName;
    QString path = base + PngSuffix;
    for (int n = 2; is_taken(path) && n <= MaxCapturesPerName; ++n) {
        path = base + QLatin1Char('_') + QString::number(n) + PngSuffix;
    }
    return path;
}

CaptureResult save_capture(const QImage& client_area, const QString& ImagePath,
                           QString& ScreenshotName, const QDate& today) {
    if (ScreenshotName.isEmpty()) {
        ScreenshotName = screenshot_name(today);
    }
    const QString path = capture_path(ImagePath, ScreenshotName);
    CaptureResult result;
    result.path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (is_taken(path)) {
        result.reason = QStringLiteral("Every file name for this day is taken");
        return result;
    }
    const QByteArray png = palette_png(client_area);
    if (png.isEmpty()) {
        result.reason = QStringLiteral("The window gave no picture to save");
        return result;
    }
    return write_file_atomically(path, png);
}

QString capture_status_text(const CaptureResult& result) {
    return result.path + (result.ok ? QStringLiteral(" saved") : QStringLiteral(" not saved"));
}

QString capture_error_text(const CaptureResult& result) {
    return result.path + QStringLiteral(" could not be saved:\n") + result.reason;
}

} // namespace orvane::output
