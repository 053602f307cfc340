/*
 * Names a picture of the window, turns it into PNG bytes and writes them under the first free path
 * of its day. The date part of the name is held by the caller: `save_capture` fills it only while
 * it is empty, so a run that passes midnight keeps its first day. The result then feeds the two
 * text functions, which both begin with its path.
 */
#include "output/window_capture.hpp"

#include "output/atomic_file.hpp"
#include "output/palette_png.hpp"

namespace orvane::output {

namespace {

const QString PngSuffix = QStringLiteral(".png");

/// More captures of one day than anybody makes; a bound so that the search always ends.
constexpr int MaxCapturesPerName = 100000;

} // namespace

QString screenshot_name(const QDate& day) {
    return day.toString(u"ddMMyyyy");
}

QString capture_path(const QString& ImagePath, const QString& ScreenshotName, int n) {
    const QString base = ImagePath + CaptureNamePrefix + ScreenshotName;
    return n <= 1 ? base + PngSuffix : base + QLatin1Char('_') + QString::number(n) + PngSuffix;
}

CaptureResult save_capture(const QImage& client_area, const QString& ImagePath,
                           QString& ScreenshotName, const QDate& today) {
    if (ScreenshotName.isEmpty()) {
        ScreenshotName = screenshot_name(today);
    }
    // Encoded before a path is claimed, so an empty picture ends here without touching the disk.
    const QByteArray png = palette_png(client_area);
    if (png.isEmpty()) {
        return write_failure(capture_path(ImagePath, ScreenshotName, 1),
                             QStringLiteral("The window gave no picture to save"));
    }
    return write_new_file_atomically(
        [&](int n) { return capture_path(ImagePath, ScreenshotName, n); }, MaxCapturesPerName, png);
}

QString capture_status_text(const CaptureResult& result) {
    return result.path + (result.ok ? QStringLiteral(" saved") : QStringLiteral(" not saved"));
}

QString capture_error_text(const CaptureResult& result) {
    return result.path + QStringLiteral(" could not be saved:\n") + result.reason;
}

} // namespace orvane::output
