#include "MapTiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>

namespace quorvel {

Q_LOGGING_CATEGORY(lcMapTiles, "quorvel.map.tiles")

namespace {

// OpenStreetMap's tile policy allows two connections; HTTP/2 carries every request over one.
constexpr int kMaxRunning = 2;
constexpr int kMaxQueued = 64;
constexpr qsizetype kMemoryTiles = 128;                 // 32 MB of 256 × 256 pictures
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024; // the tile servers ask us to cache
constexpr auto kPauseAfterFailure = std::chrono::minutes(1);
constexpr auto kTransferTimeout = std::chrono::seconds(20);
constexpr qint64 kMaxTileBytes = 1024 * 1024; // a map tile is some tens of kilobytes
constexpr int kMaxTileSide = 1024;            // pixels; "retina" tiles are 512

} // namespace

const QString MapTiles::kDefaultURL = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");

MapTiles::MapTiles(const QString &urlTemplate, const TlsTrust &trust, const QString &cacheDirectory,
                   QObject *parent)
    : QObject(parent), m_template(acceptsAddress(urlTemplate) ? urlTemplate.trimmed() : QString()), m_trust(trust),
      m_images(kMemoryTiles)
{
    m_network.setCookieJar(nullptr);
    auto *cache = new QNetworkDiskCache(&m_network);
    cache->setCacheDirectory(cacheDirectory);
    cache->setMaximumCacheSize(kDiskCacheBytes);
    m_network.setCache(cache);
}

bool MapTiles::acceptsAddress(const QString &urlTemplate)
{
    const QUrl url(urlTemplate.trimmed());
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

QString MapTiles::userAgent() const
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(QUORVEL_VERSION);
    return QStringLiteral("Quorvel/") + version;
}

QUrl MapTiles::urlOf(const TileId &id) const
{
    QString url = m_template;
    url.replace(QStringLiteral("{z}"), QString::number(id.z));
    url.replace(QStringLiteral("{x}"), QString::number(id.x));
    url.replace(QStringLiteral("{y}"), QString::number(id.y));
    return QUrl(url);
}

const QImage *MapTiles::tile(const TileId &id)
{
    if (!enabled())
        return nullptr;
    if (const QImage *image = m_images.object(id))
        return image;
    if (m_missing.contains(id) || m_running.contains(id) || m_queue.contains(id))
        return nullptr;
    if (m_pausedSince.isValid()) {
        if (!m_pausedSince.hasExpired(std::chrono::milliseconds(kPauseAfterFailure).count()))
            return nullptr;
        m_pausedSince.invalidate();
    }
    m_queue.append(id);
    if (m_queue.size() > kMaxQueued)
        m_queue.removeFirst();
    startRequests();
    return nullptr;
}

void MapTiles::startRequests()
{
    while (m_running.size() < kMaxRunning && !m_queue.isEmpty()) {
        // The newest wish first: it belongs to what the map shows now.
        const TileId id = m_queue.takeLast();
        const QUrl url = urlOf(id);
        if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0) {
            m_missing.insert(id);
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setSslConfiguration(m_trust.configuration());
        request.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
        // A tile on disk that has not expired is used without asking; one without an expiry
        // date stays until the cache makes room. Others are asked for again (conditionally).
        const QNetworkCacheMetaData cached = m_network.cache()->metaData(url);
        const bool fresh = cached.isValid()
            && (!cached.expirationDate().isValid() || cached.expirationDate() > QDateTime::currentDateTimeUtc());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             fresh ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
        QNetworkReply *reply = m_network.get(request);
        m_running.insert(id, reply);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxTileBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, id] { finished(reply, id); });
    }
}

void MapTiles::finished(QNetworkReply *reply, const TileId &id)
{
    reply->deleteLater();
    m_running.remove(id);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        // No answer at all (offline, refused, TLS failure, time-out): stop asking for a while.
        qCInfo(lcMapTiles) << "Tile server unreachable, tiles paused:" << reply->errorString();
        m_pausedSince.start();
        m_queue.clear();
    } else {
        QImage image;
        if (reply->error() == QNetworkReply::NoError) {
            // The picture's size is checked before it is decoded: a server's answer decides it.
            QImageReader reader(reply);
            const QSize size = reader.size();
            if (size.isValid() && size.width() <= kMaxTileSide && size.height() <= kMaxTileSide)
                image = reader.read();
        }
        if (image.isNull()) {
            m_missing.insert(id);
        } else {
            m_images.insert(id, new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
            emit tileArrived();
        }
    }
    startRequests();
}

} // namespace quorvel
