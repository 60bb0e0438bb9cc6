#include "WorldOutline.h"

#include "WebMercator.h"

#include <QFile>
#include <QLoggingCategory>

#include <cmath>
#include <cstring>
#include <vector>

namespace quorvel {

Q_LOGGING_CATEGORY(lcMapOutline, "quorvel.map")

namespace {

// Reads the outline's integers; any read past the end marks the whole read as failed.
class Reader final {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_position >= m_bytes.size()) {
                m_failed = true;
                return 0;
            }
            const auto byte = quint8(m_bytes[m_position++]);
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        m_failed = true;
        return 0;
    }

    qint64 zigzag()
    {
        const quint64 v = varint();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }

    double real()
    {
        if (m_bytes.size() - m_position < 8) {
            m_failed = true;
            return 0;
        }
        double value;
        std::memcpy(&value, m_bytes.data() + m_position, 8); // little-endian, as written by node
        m_position += 8;
        return value;
    }

    bool magic(const char (&expected)[5])
    {
        if (m_bytes.size() < 4 || std::memcmp(m_bytes.data(), expected, 4) != 0)
            return false;
        m_position = 4;
        return true;
    }

    // A count that cannot be larger than the bytes left (every element takes at least one).
    bool plausible(quint64 count) const { return count <= quint64(m_bytes.size() - m_position); }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

struct GeoLine {
    std::vector<double> longitudes;
    std::vector<double> latitudes;
};

// Some shapes cross 180° (Chukotka, Wrangel Island, Fiji, Antarctica): their longitudes are
// continued past ±180° so that no segment runs across the whole world; the map draws the
// copies of the world that such a shape reaches into.
WorldOutline::Line projected(const GeoLine &line, size_t begin, size_t end)
{
    WorldOutline::Line out;
    out.points.reserve(qsizetype(end - begin));
    double shift = 0;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) {
            const double step = line.longitudes[i] - line.longitudes[i - 1];
            if (step > 180)
                shift -= 360;
            else if (step < -180)
                shift += 360;
        }
        out.points.append(WebMercator::project({line.latitudes[i], line.longitudes[i] + shift}));
    }
    out.bounds = out.points.boundingRect();
    return out;
}

// Natural Earth cuts the land at 180° and closes Antarctica along the South Pole; drawn as
// coast those cuts would show as straight lines.
bool isCut(const GeoLine &line, size_t i)
{
    const double a = line.longitudes[i], b = line.longitudes[i + 1];
    const bool onDateLine = std::abs(a) > 179.999 && std::abs(b) > 179.999 && (a > 0) == (b > 0);
    const bool atSouthPole = line.latitudes[i] < -89.9 && line.latitudes[i + 1] < -89.9;
    return onDateLine || atSouthPole;
}

} // namespace

std::optional<WorldOutline> WorldOutline::read(QByteArrayView bytes)
{
    Reader reader(bytes);
    if (!reader.magic("QWO1"))
        return std::nullopt;
    const double scaleX = reader.real(), scaleY = reader.real();
    const double translateX = reader.real(), translateY = reader.real();

    const quint64 arcCount = reader.varint();
    if (reader.failed() || !reader.plausible(arcCount))
        return std::nullopt;
    std::vector<GeoLine> arcs(arcCount);
    for (GeoLine &arc : arcs) {
        const quint64 points = reader.varint();
        if (reader.failed() || !reader.plausible(points))
            return std::nullopt;
        qint64 x = 0, y = 0;
        arc.longitudes.reserve(points);
        arc.latitudes.reserve(points);
        for (quint64 i = 0; i < points; ++i) {
            x += reader.zigzag();
            y += reader.zigzag();
            arc.longitudes.push_back(double(x) * scaleX + translateX);
            arc.latitudes.push_back(double(y) * scaleY + translateY);
        }
    }

    WorldOutline outline;
    const quint64 ringCount = reader.varint();
    if (reader.failed() || !reader.plausible(ringCount))
        return std::nullopt;
    for (quint64 r = 0; r < ringCount; ++r) {
        const quint64 refs = reader.varint();
        if (reader.failed() || !reader.plausible(refs))
            return std::nullopt;
        GeoLine ring;
        for (quint64 i = 0; i < refs; ++i) {
            const qint64 ref = reader.zigzag();
            const quint64 index = ref < 0 ? quint64(~ref) : quint64(ref);
            if (reader.failed() || index >= arcCount)
                return std::nullopt;
            const GeoLine &arc = arcs[index];
            const size_t n = arc.longitudes.size();
            // Consecutive arcs share their joining point: keep it once.
            for (size_t k = ring.longitudes.empty() ? 0 : 1; k < n; ++k) {
                const size_t j = ref < 0 ? n - 1 - k : k;
                ring.longitudes.push_back(arc.longitudes[j]);
                ring.latitudes.push_back(arc.latitudes[j]);
            }
        }
        if (ring.longitudes.size() < 3)
            continue;
        Line land = projected(ring, 0, ring.longitudes.size());
        // Antarctica goes once round the world: its ring ends a whole world away from where it
        // began. Close it along the bottom edge of the map (the top for a ring in the north).
        if (std::abs(land.points.last().x() - land.points.first().x()) > WebMercator::kWorldSize / 2) {
            const double edge = land.bounds.center().y() > WebMercator::kWorldSize / 2 ? WebMercator::kWorldSize : 0.0;
            land.points.append({land.points.last().x(), edge});
            land.points.append({land.points.first().x(), edge});
            land.bounds = land.points.boundingRect();
        }
        outline.m_land.append(std::move(land));
        size_t start = 0;
        for (size_t i = 0; i + 1 < ring.longitudes.size(); ++i) {
            if (isCut(ring, i)) {
                if (i > start)
                    outline.m_coasts.append(projected(ring, start, i + 1));
                start = i + 1;
            }
        }
        if (ring.longitudes.size() - start > 1)
            outline.m_coasts.append(projected(ring, start, ring.longitudes.size()));
    }

    const quint64 borderCount = reader.varint();
    if (reader.failed() || !reader.plausible(borderCount))
        return std::nullopt;
    for (quint64 b = 0; b < borderCount; ++b) {
        const quint64 index = reader.varint();
        if (reader.failed() || index >= arcCount)
            return std::nullopt;
        const GeoLine &arc = arcs[index];
        if (arc.longitudes.size() > 1)
            outline.m_borders.append(projected(arc, 0, arc.longitudes.size()));
    }
    return outline;
}

const WorldOutline &WorldOutline::shipped()
{
    static const WorldOutline outline = [] {
        QFile file(QStringLiteral(":/map/world-50m.bin"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcMapOutline) << "The world outline is missing from the resources";
            return WorldOutline();
        }
        const QByteArray bytes = file.readAll();
        auto read = WorldOutline::read(bytes);
        if (!read) {
            qCWarning(lcMapOutline) << "The world outline in the resources is damaged";
            return WorldOutline();
        }
        return std::move(*read);
    }();
    return outline;
}

} // namespace quorvel
