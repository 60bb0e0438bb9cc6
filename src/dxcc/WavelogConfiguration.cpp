/*
 * Turns the address and profile texts an operator typed into one normalized connection, and that
 * connection into page requests. Both texts are checked before an object exists, so a
 * configuration in hand has an https base and ascending, distinct ids. Because the identity is
 * built from these normalized parts, different spellings of the same connection share one key,
 * cursor and date.
 */
#include "WavelogConfiguration.h"

#include "radio/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kEndpointPath = u"/api/get_contacts_adif"_s;

std::optional<QUrl> baseUrl(const QString &address)
{
    QUrl url(trimmed(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return std::nullopt;
    // A key goes to this server: no credentials, query or fragment that could redirect or log it.
    if (!url.userInfo().isEmpty() || url.authority().contains(u'@') || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    // Slashes go first, so that a pasted endpoint is recognized with or without one at its end:
    // "/log/api/get_contacts_adif/" and "/log/" both end as "/log".
    while (path.endsWith(u'/'))
        path.chop(1);
    // The endpoint's full address may be pasted.
    if (path.endsWith(kEndpointPath))
        path.chop(kEndpointPath.size());
    url.setPath(path, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QList<qint64>> stationIds(const QString &profiles)
{
    QList<qint64> ids;
    for (const QStringView piece : QStringView(profiles).split(u',')) {
        const auto id = parseUnsigned(trimmedView(piece), quint64(std::numeric_limits<qint64>::max()));
        if (!id || *id == 0)
            return std::nullopt;
        ids.append(qint64(*id));
    }
    // Order and repetition carry no meaning: "7, 3,7" becomes 3 and 7 and so has the same identity
    // as "3,7".
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

Expected<WavelogConfiguration, WavelogError> WavelogConfiguration::make(const QString &address, const QString &profiles)
{
    auto base = baseUrl(address);
    auto stations = stationIds(profiles);
    if (!base || !stations)
        return WavelogError::configuration;
    return WavelogConfiguration(std::move(*base), std::move(*stations));
}

QString WavelogConfiguration::identity() const
{
    return m_base.toString(QUrl::FullyEncoded) + u'|' + profilesText();
}

QString WavelogConfiguration::profilesText() const
{
    QStringList ids;
    for (const qint64 id : m_stations)
        ids.append(QString::number(id));
    return ids.join(u',');
}

QUrl WavelogConfiguration::endpoint() const
{
    QUrl url = m_base;
    // The path is taken encoded and set in tolerant mode, so that an escape such as %20 stays as
    // it is; the default mode would encode its percent sign again.
    url.setPath(m_base.path(QUrl::FullyEncoded) + kEndpointPath, QUrl::TolerantMode);
    return url;
}

WavelogRequest WavelogConfiguration::request(const QString &key, qint64 after) const
{
    QJsonObject body{{u"key"_s, key}, {u"fetchfromid"_s, after}};
    if (m_stations.size() == 1) {
        body.insert(u"station_id"_s, m_stations.first());
    } else {
        QJsonArray ids;
        for (const qint64 id : m_stations)
            ids.append(id);
        body.insert(u"station_id"_s, ids);
    }
    return {endpoint(), QJsonDocument(body).toJson(QJsonDocument::Compact), kRequestTimeout};
}

} // namespace quorvel
