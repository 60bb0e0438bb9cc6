/*
 * Picks the centre and the extent of an area map from a prefix. OJ0 is answered from constants
 * alone; other prefixes take their centre from the database and their extent from extentFor().
 */
#include "AreaRegion.h"

#include "dxcc/CTYDatabase.h"

#include <QStringList>

namespace quorvel {

namespace {

constexpr GeoPoint kMarketReef{60.301008, 19.131432};
constexpr double kMarketReefExtent = 1400;
constexpr double kCanariesExtent = 650000;
constexpr double kAntarcticaExtent = 6000000;
constexpr double kLargeEntityExtent = 6500000;
constexpr double kDefaultExtent = 1000000;

double extentFor(const QString &prefix)
{
    // Prefixes are compared whole, so "UA9" needs its own entry beside "UA".
    static const QStringList largeEntities{QStringLiteral("K"),  QStringLiteral("VE"), QStringLiteral("PY"),
                                           QStringLiteral("VK"), QStringLiteral("BY"), QStringLiteral("UA"),
                                           QStringLiteral("UA9")};
    if (prefix == u"EA8")
        return kCanariesExtent;
    if (prefix == u"CE9")
        return kAntarcticaExtent;
    if (largeEntities.contains(prefix))
        return kLargeEntityExtent;
    return kDefaultExtent;
}

} // namespace

std::optional<AreaRegion> areaRegion(const QString &prefix, const CTYDatabase *database)
{
    // Comes before the null check, so that this prefix works without a database.
    if (prefix == u"OJ0")
        return AreaRegion{kMarketReef, kMarketReefExtent};
    if (!database)
        return std::nullopt;
    // A missing centre gives no region, even for a prefix that has its own extent.
    const auto centre = database->areaCenters().find(prefix);
    if (centre == database->areaCenters().end())
        return std::nullopt;
    return AreaRegion{centre->second, extentFor(prefix)};
}

} // namespace quorvel
