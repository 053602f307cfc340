/*
 * Checks that a picture becomes a PNG with a palette of at most 256 colours in which the
 * background colour, and nothing else, is transparent. Pictures are drawn in memory, encoded,
 * examined as raw bytes and then decoded again with Qt, so that file format and pixels are judged
 * separately. One test stops at the indexed image before encoding, to see how colours that find no
 * room in the palette are replaced.
 */
#include "output/palette_png.hpp"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orvane::output {
namespace {

/// A window-like picture with far more than 256 colours: anti-aliased text and curves, a
/// gradient, and a few pixels one step away from the background.
QImage busy_picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(BackgroundColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(10, 10, width - 20, 200), Qt::TextWordWrap,
                     "CW beacon: T1KCAJXA05\nBattery Voltage: 6.9V .. 7.0V\n"
                     "System Current: 200-300 mA\nSafe Mode Uptime: 5 min");
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, QColor(0, 40, 200));
    gradient.setColorAt(1, QColor(230, 60, 20));
    painter.fillRect(QRect(0, height / 2, width, 60), gradient);
    painter.setPen(QPen(QColor(20, 120, 40), 3));
    painter.drawEllipse(QRect(40, height / 2 + 80, width - 80, height / 2 - 100));
    // Painting must be over before single pixels are set, as the painter still works on the image
    // until then.
    painter.end();
    for (int x = 0; x < 20; ++x) {
        // These two colours differ from the background 240, 240, 240 by one step in one channel. A
        // conversion that merges similar colours would make them transparent, which the pixel
        // check would count as wrong.
        image.setPixel(x, height - 1, qRgb(241, 240, 240));
        image.setPixel(x, height - 2, qRgb(240, 240, 239));
    }
    return image;
}

QSet<QRgb> colours_of(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

/// Checks the PNG's own header: 8 bits per pixel, palette colour type, with PLTE and tRNS.
void expect_palette_png(const QByteArray& png) {
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
    // 33 together. The check also keeps the fixed offsets below inside the array.
    ASSERT_GT(png.size(), 33);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    // The type follows 8 bytes of signature and 4 of length. Width and height take bytes 16 to 23,
    // which puts the bit depth at 24 and the colour type at 25.
    ASSERT_EQ(png.mid(12, 4), "IHDR");
    EXPECT_EQ(static_cast<int>(png[24]), 8) << "bit depth";
    EXPECT_EQ(static_cast<int>(png[25]), 3) << "colour type: palette";
    // indexOf gives -1 for a name that is not found, so the chain of comparisons below fails for a
    // missing chunk as well as for a wrong order.
    const qsizetype plte = png.indexOf("PLTE");
    const qsizetype trns = png.indexOf("tRNS");
    const qsizetype idat = png.indexOf("IDAT");
    EXPECT_GT(plte, 0);
    EXPECT_GT(trns, plte) << "transparency follows the palette";
    EXPECT_GT(idat, trns);
}

QImage read_png(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

/// The decoded PNG against its source: same size, at most 256 palette colours, exactly the
/// background pixels transparent and every other pixel opaque.
void expect_only_background_transparent(const QImage& source, const QImage& decoded) {
    // An assertion here ends only this helper, not the calling test. The format comes first
    // because the colour table checks need an indexed image.
    ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
    ASSERT_EQ(decoded.size(), source.size());
    EXPECT_LE(decoded.colorCount(), PaletteSize);
    int transparent_entries = 0;
    for (const QRgb entry : decoded.colorTable()) {
        // An entry that is not fully opaque must be the background with alpha 0, so
        // half-transparent entries fail too. The count below then rules out a second one.
        if (qAlpha(entry) != 255) {
            EXPECT_EQ(entry, qRgba(240, 240, 240, 0));
            ++transparent_entries;
        }
    }
    EXPECT_EQ(transparent_entries, 1);
    int wrong = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // The alpha byte is set before comparing, so only red, green and blue decide what
            // counts as background.
            const bool background = (source.pixel(x, y) | 0xff000000U) == BackgroundColour;
            const int alpha = qAlpha(decoded.pixel(x, y));
            // Errors are counted and reported once, since a 655 by 573 picture has 375315 pixels
            // that could each fail.
            wrong += (background ? alpha != 0 : alpha != 255) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels whose transparency is wrong";
}

TEST(PalettePng, ManyColoursKeepTheExactBackgroundAndOnlyIt) {
    const QImage source = busy_picture(655, 573);
    ASSERT_GT(colours_of(source).size(), 256) << "the picture must need more than a palette";

    const QByteArray png = palette_png(source);
    expect_palette_png(png);
    const QImage decoded = read_png(png);
    expect_only_background_transparent(source, decoded);
    EXPECT_EQ(decoded.colorCount(), PaletteSize);
    // The most frequent colours, like the text's black, stay exact.
    EXPECT_TRUE(decoded.colorTable().contains(qRgb(0, 0, 0)));
}

TEST(PalettePng, FewColoursRoundTripExactly) {
    QImage source(31, 17, QImage::Format_RGB32);
    source.fill(BackgroundColour);
    QPainter painter(&source);
    painter.fillRect(QRect(2, 2, 10, 10), QColor(255, 0, 0));
    painter.fillRect(QRect(15, 3, 10, 10), QColor(0, 0, 128));
    painter.end();
    // The fourth colour, in the last pixel, is one step of blue away from the background. With red
    // and dark blue it makes the four palette entries expected below, as the rectangles are drawn
    // without anti-aliasing.
    source.setPixel(30, 16, qRgb(240, 240, 241));

    const QByteArray png = palette_png(source);
    expect_palette_png(png);
    const QImage decoded = read_png(png);
    expect_only_background_transparent(source, decoded);
    EXPECT_EQ(decoded.colorCount(), 4);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb expected = source.pixel(x, y) == BackgroundColour ? qRgba(240, 240, 240, 0)
                                                                         : source.pixel(x, y);
            ASSERT_EQ(decoded.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(PalettePng, ColoursBeyondThePaletteGoToTheNearestOpaqueEntry) {
    // 256 frequent colours fill the palette; a rare grey one step from the background must
    // become its nearest opaque neighbour, never the transparent background.
    QImage source(300, 10, QImage::Format_RGB32);
    // The background keeps 695 pixels and each ramp colour gets 9. With the background holding one
    // of the 256 entries, 255 are left for 256 ramp colours.
    source.fill(BackgroundColour);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 9; ++y) {
            source.setPixel(x, y, qRgb(x, 0, 100));
        }
    }
    // A single pixel makes this the rarest colour, so it gets no entry of its own.
    source.setPixel(299, 9, qRgb(239, 240, 240));
    const QImage indexed = to_palette_image(source);
    ASSERT_EQ(indexed.colorCount(), PaletteSize);
    EXPECT_EQ(qAlpha(indexed.pixel(299, 9)), 255);
    // The pixel beside the grey one is true background and must stay transparent.
    EXPECT_EQ(qAlpha(indexed.pixel(298, 9)), 0);
    // One of the 256 ramp colours did not fit; it is shown as its neighbour on the ramp.
    int mapped = 0;
    for (int x = 0; x < 256; ++x) {
        const QRgb shown = indexed.pixel(x, 0);
        if (shown != qRgb(x, 0, 100)) {
            ++mapped;
            // Colours next to each other on the ramp differ by one in red, so a larger distance
            // would mean that the nearest entry was not taken.
            EXPECT_LE(std::abs(qRed(shown) - x), 1);
        }
    }
    EXPECT_EQ(mapped, 1);
}

TEST(PalettePng, EmptyPictureGivesNoBytes) {
    EXPECT_TRUE(palette_png(QImage()).isEmpty());
}

} // namespace
} // namespace orvane::output
