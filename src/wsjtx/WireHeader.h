#pragma once

#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QString>

namespace quorvel {

// The header of every WSJT-X datagram:
//   magic   u32  0xADBCCBDA
//   schema  u32  serialisation schema; only 2 and 3 are accepted
//   type    u32  message type (0 Heartbeat, 1 Status, 2 Decode, 3 Clear, 4 Reply, 5 QSO Logged,
//                12 Logged ADIF, others ignored)
//   id      text the sending instance's name, e.g. "WSJT-X"
// The payload starts right after the id.
struct WireHeader final {
    static constexpr quint32 kMagic = 0xADBCCBDA;

    quint32 schema = 0;
    quint32 type = 0;
    QString id;
    qsizetype payloadOffset = 0;
    // Where the id's raw bytes stand in the datagram, so answers can echo them unchanged even
    // when they are not valid UTF-8.
    qsizetype idOffset = 0;
    qsizetype idLength = 0;

    // Fails with a short, a wrong magic number, an oversized id or a schema other than 2 or 3.
    static Parsed<WireHeader> read(QByteArrayView data);
    // The same checks without decoding the id.
    static Parsed<WireHeader> readRaw(QByteArrayView data);
};

} // namespace quorvel
