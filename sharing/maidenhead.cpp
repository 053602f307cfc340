#include "sharing/maidenhead.hpp"

namespace orvane::sharing {

namespace {

/// The digit a locator character stands for when it lies in `first`..`first + count - 1`
/// (letters in either case), else nothing.
std::optional<int> locator_digit(QChar c, char first, int count) {
    const char16_t code = c.toUpper().unicode();
    const int digit = static_cast<int>(code) - first;
    if (digit < 0 || digit >= count) {
        return std::nullopt;
    }
    return digit;
}

} // namespace

std::optional<GeoPosition> maidenhead_centre(QStringView locator) {
    if (locator.size() != 4 && locator.size() != 6 && locator.size() != 8) {
        return std::nullopt;
    }
    // Each pair splits the square of the pair before it: fields of 20 x 10 degrees (A-R),
    // squares of 2 x 1 degrees (0-9), subsquares of 5 x 2.5 minutes (A-X), extended squares of
    // 0.5 x 0.25 minutes (0-9).
    struct Pair {
        char first;
        int count;
    };
    constexpr Pair pairs[] = {{'A', 18}, {'0', 10}, {'A', 24}, {'0', 10}};
    double longitude = -180;
    double latitude = -90;
    double width = 360;
    double height = 180;
    for (qsizetype k = 0; k < locator.size() / 2; ++k) {
        const Pair pair = pairs[k];
        const std::optional<int> east = locator_digit(locator[2 * k], pair.first, pair.count);
        const std::optional<int> north = locator_digit(locator[2 * k + 1], pair.first, pair.count);
        if (!east || !north) {
            return std::nullopt;
        }
        width /= pair.count;
        height /= pair.count;
        longitude += *east * width;
        latitude += *north * height;
    }
    return GeoPosition{latitude + height / 2, longitude + width / 2};
}

} // namespace orvane::sharing
