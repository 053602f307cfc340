/*
 * Turns a picture into an 8-bit indexed PNG in which the background colour alone is transparent.
 * The colours are counted, ranked by frequency and given palette entries, and then each pixel is
 * rewritten through a map from colour to entry. The encoding step works on that indexed image and
 * passes a null one on as empty bytes.
 */
#include "output/palette_png.hpp"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <algorithm>
#include <limits>
#include <vector>

namespace orvane::output {

namespace {

/// Distance of two colours, weighted for how strongly the eye tells the channels apart.
int colour_distance(QRgb a, QRgb b) {
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    // At most 9 * 255 * 255 = 585225, so the sum fits an int.
    return 2 * red * red + 4 * green * green + 3 * blue * blue;
}

/// Index of the opaque palette entry (1 and up) nearest to `colour`.
uchar nearest_opaque_entry(const QList<QRgb>& palette, QRgb colour) {
    // Entry 0 is left out because a pixel sent there would turn transparent. On equal distances
    // the strict comparison below keeps the lower index, which is the more frequent colour.
    int best = 1;
    int best_distance = std::numeric_limits<int>::max();
    for (int i = 1; i < palette.size(); ++i) {
        const int distance = colour_distance(palette[i], colour);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uchar>(best);
}

} // namespace

QImage to_palette_image(const QImage& image, QRgb background) {
    if (image.isNull()) {
        return {};
    }
    // This format holds pixels as 0xffRRGGBB, so the background gets the same full alpha below;
    // without it no pixel would compare equal to it.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    background |= 0xff000000U;

    QHash<QRgb, qsizetype> counts;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            ++counts[line[x]];
        }
    }
    std::vector<std::pair<QRgb, qsizetype>> by_frequency;
    by_frequency.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() != background) {
            by_frequency.emplace_back(it.key(), it.value());
        }
    }
    // Ties go to the lower colour value, so that the same picture always gives the same file.
    std::sort(by_frequency.begin(), by_frequency.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });

    // The palette entry has alpha 0, but the map below is keyed by the opaque value, since that is
    // what the pixels hold.
    QList<QRgb> palette{qRgba(qRed(background), qGreen(background), qBlue(background), 0)};
    QHash<QRgb, uchar> entry_of;
    entry_of.reserve(counts.size());
    entry_of.insert(background, 0);
    for (const auto& [colour, count] : by_frequency) {
        // With 300 colours besides the background, the 255 most frequent take entries 1 to 255 and
        // the other 45 share the nearest of those. The size stays at or below 255 when it is cast,
        // so it fits a uchar.
        if (palette.size() < PaletteSize) {
            entry_of.insert(colour, static_cast<uchar>(palette.size()));
            palette.append(colour);
        } else {
            entry_of.insert(colour, nearest_opaque_entry(palette, colour));
        }
    }

    QImage result(width, height, QImage::Format_Indexed8);
    if (result.isNull()) {
        return {};
    }
    result.setColorTable(palette);
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The counting pass saw the same pixels, so each colour has an entry; a missing one
            // would give 0, the transparent entry.
            out[x] = entry_of.value(line[x]);
        }
    }
    return result;
}

QByteArray palette_png(const QImage& image, QRgb background) {
    const QImage indexed = to_palette_image(image, background);
    if (indexed.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(indexed)) {
        return {};
    }
    return bytes;
}

} // namespace orvane::output
