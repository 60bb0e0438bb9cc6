#pragma once

#include "radio/GeoPoint.h"

#include <QString>

#include <optional>

namespace quorvel {

class CTYDatabase;

// The region an area map shows for a DXCC entity or CTY.DAT area: its centre and the side of
// the square around it, in metres.
struct AreaRegion final {
    GeoPoint centre;
    double extentMeters = 0;

    friend bool operator==(const AreaRegion &, const AreaRegion &) = default;
};

// Market Reef (OJ0) is a single rock, so it has its own centre and a close-up; the Canary
// Islands are shown closer and Antarctica and the large countries wider than the usual
// 1000 km. Every other prefix uses the centre of the country file; nothing without one (no
// database loaded, or a prefix the file has no centre for).
std::optional<AreaRegion> areaRegion(const QString &prefix, const CTYDatabase *database);

} // namespace quorvel
