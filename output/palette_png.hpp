#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace orvane::output {

/// The main window's background colour, written as the one transparent colour of a capture.
inline constexpr QRgb BackgroundColour = qRgb(240, 240, 240);

/// Largest number of colours a palette image holds, the background included.
inline constexpr int PaletteSize = 256;

/// `image` as an 8-bit palette image: `background` exactly as entry 0, fully transparent; the
/// most frequent other colours as opaque entries; every other colour as its nearest opaque
/// entry. So exactly the background pixels are transparent, however many colours there are.
QImage to_palette_image(const QImage& image, QRgb background = BackgroundColour);

/// PNG bytes (8-bit palette with transparency) of `to_palette_image(image)`; empty when
/// `image` is empty or cannot be encoded.
QByteArray palette_png(const QImage& image, QRgb background = BackgroundColour);

} // namespace orvane::output
