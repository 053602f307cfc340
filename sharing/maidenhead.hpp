#pragma once

#include <QStringView>
#include <optional>

namespace orvane::sharing {

/// A place on the Earth in decimal degrees: north and east positive.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

/// The centre of the square a Maidenhead locator of 4, 6 or 8 characters names ("JN58",
/// "JN58td", "JN58td25"; letters in any case), or nothing when it is not one.
std::optional<GeoPosition> maidenhead_centre(QStringView locator);

} // namespace orvane::sharing
