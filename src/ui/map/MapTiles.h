#pragma once

#include "web/TlsTrust.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QHashFunctions>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkReply;

namespace quorvel {

// One square picture of an XYZ tile server: zoom level z (2^z tiles across the world), column
// x from the date line eastwards and row y from the top.
struct TileId final {
    int z = 0;
    int x = 0;
    int y = 0;

    friend bool operator==(const TileId &, const TileId &) = default;
};

inline size_t qHash(const TileId &tile, size_t seed = 0)
{
    return qHashMulti(seed, tile.z, tile.x, tile.y);
}

// The optional online map pictures under the outline: fetched from the tile server of the
// setting mapTileURL with the program's TLS trust and our own User-Agent, kept on disk (the
// tile servers ask for that) and the latest ones in memory. Shared by the map windows.
// Without network nothing waits and nothing is shown: a failed connection pauses fetching
// for a minute, a missing tile is not asked for again.
class MapTiles final : public QObject {
    Q_OBJECT
public:
    static const QString kDefaultURL;
    static constexpr int kTileSize = 256; // pixels
    static constexpr int kMaxZoom = 19;

    // urlTemplate holds {z}, {x} and {y}; empty turns tiles off, and so does one that
    // acceptsAddress refuses. cacheDirectory: where the disk cache lives.
    MapTiles(const QString &urlTemplate, const TlsTrust &trust, const QString &cacheDirectory,
             QObject *parent = nullptr);

    bool enabled() const { return !m_template.isEmpty(); }
    // Only https: the tile requests tell the server which part of the world the operator looks at.
    static bool acceptsAddress(const QString &urlTemplate);
    // The picture when it is at hand; otherwise null, and it is fetched (tileArrived follows).
    const QImage *tile(const TileId &id);
    // Forget the wishes of the previous frame: a map that pans past tiles no longer waits for them.
    void dropQueued() { m_queue.clear(); }
    // Nothing asked for is on its way or waiting to be asked for.
    bool idle() const { return m_running.isEmpty() && m_queue.isEmpty(); }
    // Fetching rests after a server that did not answer at all.
    bool paused() const { return m_pausedSince.isValid(); }

    QString userAgent() const;

signals:
    void tileArrived();

private:
    QUrl urlOf(const TileId &id) const;
    void startRequests();
    void finished(QNetworkReply *reply, const TileId &id);

    QString m_template;
    TlsTrust m_trust;
    QNetworkAccessManager m_network;
    QCache<TileId, QImage> m_images;
    QHash<TileId, QNetworkReply *> m_running;
    QList<TileId> m_queue;
    QSet<TileId> m_missing;
    QElapsedTimer m_pausedSince; // valid while fetching pauses after a failed connection
};

} // namespace quorvel
