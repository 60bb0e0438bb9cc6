/*
 * Turns locator text into the coordinates of its centre, and two such centres into distance and
 * bearing on a spherical earth. parse checks the whole text before it reads any character as a
 * number, so path can rely on coordinates within range.
 */
#include "Maidenhead.h"

#include "TextRules.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

bool inRange(QChar c, char16_t low, char16_t high)
{
    return c.unicode() >= low && c.unicode() <= high;
}

// ^[A-R]{2}[0-9]{2}([A-X]{2}([0-9]{2})?)?$ over the whole text
bool isLocatorCode(QStringView c)
{
    const qsizetype n = c.size();
    // The length is settled first because the checks below index straight into the text.
    if (n != 4 && n != 6 && n != 8)
        return false;
    if (!inRange(c[0], u'A', u'R') || !inRange(c[1], u'A', u'R') || !inRange(c[2], u'0', u'9')
        || !inRange(c[3], u'0', u'9'))
        return false;
    if (n >= 6 && (!inRange(c[4], u'A', u'X') || !inRange(c[5], u'A', u'X')))
        return false;
    if (n == 8 && (!inRange(c[6], u'0', u'9') || !inRange(c[7], u'0', u'9')))
        return false;
    return true;
}

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kEarthRadiusKm = 6371.0088;

} // namespace

bool hasGridShape(QStringView token)
{
    return token.size() == 4 && isLocatorCode(token);
}

std::optional<Maidenhead> Maidenhead::parse(QStringView text)
{
    QString code = upperCased(trimmedView(text));
    if (!isLocatorCode(code))
        return std::nullopt;

    auto letter = [&](int i) { return double(code[i].unicode() - u'A'); };
    auto digit = [&](int i) { return double(code[i].unicode() - u'0'); };

    // South-west corner of the square, counted from 90° S and 180° W. JO62: latitude 14 * 10 + 2 -
    // 90 = 52, longitude 9 * 20 + 6 * 2 - 180 = 12; the half square added below gives 52.5 and 13.
    double latitude = letter(1) * 10 + digit(3) - 90;
    double longitude = letter(0) * 20 + digit(2) * 2 - 180;
    switch (code.size()) {
    case 4:
        latitude += 0.5;
        longitude += 1;
        break;
    case 6:
        // The letter pair divides the square into 24 by 24, each 1/24° high and 1/12° wide; the
        // last term is half of that.
        latitude += letter(5) / 24 + 1.0 / 48;
        longitude += letter(4) / 12 + 1.0 / 24;
        break;
    default:
        // The last digits divide it by ten again, so the half steps shrink to 1/480° and 1/240°.
        latitude += letter(5) / 24 + digit(7) / 240 + 1.0 / 480;
        longitude += letter(4) / 12 + digit(6) / 120 + 1.0 / 240;
        break;
    }
    return Maidenhead(std::move(code), latitude, longitude);
}

GreatCirclePath Maidenhead::path(const Maidenhead &to) const
{
    const double phi1 = m_latitude * kRadiansPerDegree;
    const double phi2 = to.m_latitude * kRadiansPerDegree;
    const double deltaLambda = (to.m_longitude - m_longitude) * kRadiansPerDegree;

    GreatCirclePath result;
    const double x = std::sin(phi2) * std::cos(phi1) - std::cos(phi2) * std::sin(phi1) * std::cos(deltaLambda);
    const double y = std::cos(phi2) * std::sin(deltaLambda);
    // For equal or opposite points both components vanish but for rounding, and the angle would be
    // noise. Otherwise atan2 gives -180 to 180, and -90 becomes 270.
    if (std::hypot(x, y) >= 1e-12)
        result.bearing = std::fmod(std::atan2(y, x) / kRadiansPerDegree + 360.0, 360.0);

    const double sinHalfPhi = std::sin((phi2 - phi1) / 2);
    const double sinHalfLambda = std::sin(deltaLambda / 2);
    double h = sinHalfPhi * sinHalfPhi + std::cos(phi2) * std::cos(phi1) * sinHalfLambda * sinHalfLambda;
    // Rounding can push h just past 1 for opposite points, where asin would return NaN.
    h = std::clamp(h, 0.0, 1.0);
    result.km = 2 * std::asin(std::sqrt(h)) * kEarthRadiusKm;
    return result;
}

} // namespace quorvel
