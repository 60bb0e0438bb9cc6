#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// Great-circle distance in kilometres and initial bearing in degrees (0 = north, clockwise,
// 0 ≤ bearing < 360); the bearing is absent where the direction is undefined.
struct GreatCirclePath {
    double km = 0;
    std::optional<double> bearing;
};

// A validated Maidenhead locator (4, 6 or 8 characters) with the centre of its square.
// Built from decoded messages, feed reports and the operator's own locator setting.
class Maidenhead final {
public:
    // Trims, upper-cases and validates; no value for a text that is not a locator.
    static std::optional<Maidenhead> parse(QStringView text);

    const QString &code() const { return m_code; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    // The 4-character square, such as JO62.
    QString square() const { return m_code.left(4); }

    GreatCirclePath path(const Maidenhead &to) const;

    friend bool operator==(const Maidenhead &, const Maidenhead &) = default;

private:
    Maidenhead(QString code, double latitude, double longitude)
        : m_code(std::move(code)), m_latitude(latitude), m_longitude(longitude) {}

    QString m_code;
    double m_latitude;
    double m_longitude;
};

// Whether the text is a four-character square such as JO62 (upper case only).
bool hasGridShape(QStringView token);

} // namespace quorvel
