#pragma once

namespace quorvel {

// Degrees, latitude north positive, longitude east positive.
struct GeoPoint final {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

} // namespace quorvel
