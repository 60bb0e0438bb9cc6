/*
 * Samples the great circle on the unit sphere and turns the samples into projected polylines.
 * greatCirclePoints() gives latitudes and longitudes, by way of one arc or of two that meet at the
 * pole; greatCirclePieces() unwraps the longitudes, projects them and splits the line at a pole.
 */
#include "GreatCircle.h"

#include "WebMercator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr double kStepDegrees = 0.1;
// Consecutive samples never lie this far apart in longitude unless the path crossed a pole.
constexpr double kPoleJumpDegrees = 90.0;

using Vector = std::array<double, 3>;

Vector unitVector(const GeoPoint &point)
{
    const double phi = point.latitude * kDegrees;
    const double lambda = point.longitude * kDegrees;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// Both angles depend only on ratios, so the vector need not have unit length. The longitude lies
// within ±180°.
GeoPoint geoPoint(const Vector &v)
{
    const double latitude = std::atan2(v[2], std::hypot(v[0], v[1])) / kDegrees;
    const double longitude = std::atan2(v[1], v[0]) / kDegrees;
    return {latitude, longitude};
}

void appendArc(QList<GeoPoint> &points, const GeoPoint &from, const GeoPoint &to)
{
    const Vector a = unitVector(from);
    const Vector b = unitVector(to);
    // Rounding can push the product slightly past 1, where acos() gives NaN.
    const double dot = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
    const double angle = std::acos(dot);
    // Rounded up so that no step exceeds 0.1°: an arc of 0.25° gets 3 steps. Coinciding points get
    // none and yield one sample.
    const int steps = angle < 1e-12 ? 0 : std::max(1, int(std::ceil(angle / kDegrees / kStepDegrees)));
    const double sine = std::sin(angle);
    // A second arc skips its first sample, which the list already ends with.
    for (int i = points.isEmpty() ? 0 : 1; i <= steps; ++i) {
        if (sine < 1e-12) {
            points.append(i == 0 ? from : to);
            continue;
        }
        const double t = double(i) / steps;
        // Spherical interpolation: the weights are 1 and 0 at t = 0, 0 and 1 at t = 1, and the
        // samples between are evenly spaced.
        const double wa = std::sin((1 - t) * angle) / sine;
        const double wb = std::sin(t * angle) / sine;
        points.append(geoPoint({wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]}));
    }
}

} // namespace

QList<GeoPoint> greatCirclePoints(const GeoPoint &from, const GeoPoint &to)
{
    QList<GeoPoint> points;
    const Vector a = unitVector(from);
    const Vector b = unitVector(to);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (dot < -1.0 + 1e-12) {
        const GeoPoint pole{90.0, from.longitude};
        appendArc(points, from, pole);
        appendArc(points, pole, to);
    } else {
        appendArc(points, from, to);
    }
    return points;
}

QList<QPolygonF> greatCirclePieces(const GeoPoint &from, const GeoPoint &to)
{
    QList<QPolygonF> pieces(1);
    double previousLongitude = from.longitude;
    double unwrappedLongitude = from.longitude;
    bool first = true;
    for (const GeoPoint &point : greatCirclePoints(from, to)) {
        // Takes the short way round: from 179.95 to -179.95 the difference of -359.9 becomes 0.1,
        // and the unwrapped longitude goes on to 180.05.
        double step = std::remainder(point.longitude - previousLongitude, 360.0);
        if (!first && std::abs(step) > kPoleJumpDegrees) {
            // Over the pole: end this piece at the map's edge and start the next on the new meridian.
            const double edge = point.latitude > 0 ? WebMercator::kMaxLatitude : -WebMercator::kMaxLatitude;
            pieces.last().append(WebMercator::project({edge, unwrappedLongitude}));
            unwrappedLongitude += step;
            pieces.append(QPolygonF{WebMercator::project({edge, unwrappedLongitude})});
        } else {
            unwrappedLongitude += first ? 0.0 : step;
        }
        pieces.last().append(WebMercator::project({point.latitude, unwrappedLongitude}));
        previousLongitude = point.longitude;
        first = false;
    }
    return pieces;
}

} // namespace quorvel
