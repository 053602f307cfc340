#pragma once

#include "output/write_result.hpp"

#include <QDate>
#include <QImage>
#include <QString>

namespace orvane::output {

/// Outcome of one capture: the picture's full path, and the system's reason on failure.
using CaptureResult = WriteResult;

/// Start of every capture file name.
inline const QString CaptureNamePrefix = QStringLiteral("orvane_cw_");

/// `ScreenshotName` for a run whose first capture is made on `day`: DDMMYYYY.
QString screenshot_name(const QDate& day);

/// The `n`th capture path of a day: `ImagePath` + "orvane_cw_" + `ScreenshotName` + ".png"
/// for n = 1, with "_2", "_3" … before ".png" after it.
QString capture_path(const QString& ImagePath, const QString& ScreenshotName, int n);

/// Saves the grabbed client area (device pixels) as an 8-bit palette PNG in `ImagePath`, with
/// the background transparent, under the first capture path nothing holds, claimed atomically
/// so that two captures at the same moment never share a name. Sets `ScreenshotName` from `today`
/// on the run's first capture. On failure no file is left behind.
CaptureResult save_capture(const QImage& client_area, const QString& ImagePath,
                           QString& ScreenshotName, const QDate& today);

/// Status line text after a capture: "<path> saved", or that it was not saved.
QString capture_status_text(const CaptureResult& result);

/// Message box text (title `ErrorTitle`) for a failed capture, naming the path and the reason.
QString capture_error_text(const CaptureResult& result);

} // namespace orvane::output
