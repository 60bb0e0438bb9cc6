#pragma once

#include "Key.h"

#include "radio/Time.h"
#include "wsjtx/Decode.h"

#include <QHash>

namespace quorvel {

// Watches the other station's side of a QSO: a signal report or RRR sent to us, followed by
// 73 or RR73 sent to us within three minutes, completes the QSO even when we never log it.
// Owned by the application; the datagram pipeline shows it every fresh decode of a station.
class ReceivedQSOProgress final {
public:
    // An exchange older than this, relative to the next observed decode, is forgotten.
    static constexpr Milliseconds kExchangeLifetime = seconds(180);

    // True exactly when this decode completes a QSO with the station of key. addressedToMe:
    // the decode's first word is our own call.
    bool observe(const Key &key, const Decode &decode, bool addressedToMe);
    void reset() { m_exchanges.clear(); }

    // Per station in the middle of a QSO: the time of its latest report or RRR to us.
    const QHash<Key, Timestamp> &exchanges() const { return m_exchanges; }

private:
    QHash<Key, Timestamp> m_exchanges;
};

} // namespace quorvel
