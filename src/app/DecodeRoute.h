#pragma once

#include "radio/Time.h"
#include "udp/UDPPeer.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// The way back to the WSJT-X instance that decoded a station: the Reply datagram built from
// the station's latest decode, where that decode came from, its session and when it arrived.
struct DecodeRoute final {
    QByteArray packet;
    UDPPeer peer;
    QString session; // "127.0.0.1:2237|WSJT-X"
    Timestamp received;
};

} // namespace quorvel
