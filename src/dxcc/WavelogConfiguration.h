#pragma once

#include "WavelogError.h"
#include "radio/Expected.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>

namespace quorvel {

// One page request of Wavelog's contact export: a JSON POST to the endpoint. The web transport
// adds the JSON header fields and runs it on the synchronization's private session.
struct WavelogRequest final {
    QUrl url;
    QByteArray body;
    std::chrono::milliseconds timeout;
};

// A Wavelog server and the station profiles to download, as the operator saved them. The
// identity names everything kept per configuration: the key in the keychain, the cursor and
// the date of the last complete download, so another server or profile set starts afresh.
class WavelogConfiguration final {
public:
    // address: the https address of the Wavelog installation (its API endpoint may be pasted
    // whole); profiles: station profile ids separated by ",". Refuses anything else.
    static Expected<WavelogConfiguration, WavelogError> make(const QString &address, const QString &profiles);

    const QUrl &base() const { return m_base; }
    const QList<qint64> &stations() const { return m_stations; } // ascending, distinct, > 0
    // The base address, "|" and the station ids joined by ",".
    QString identity() const;
    // The stations as the preferences keep them: joined by ",".
    QString profilesText() const;
    QUrl endpoint() const;

    // The page of QSOs after the cursor: {"key", "fetchfromid", "station_id"}, station_id a
    // number for one profile and an array for several (only Wavelog releases from June 2026
    // on accept the array).
    WavelogRequest request(const QString &key, qint64 after) const;

    static constexpr std::chrono::seconds kRequestTimeout{120};

private:
    WavelogConfiguration(QUrl base, QList<qint64> stations)
        : m_base(std::move(base)), m_stations(std::move(stations))
    {
    }

    QUrl m_base;
    QList<qint64> m_stations;
};

} // namespace quorvel
