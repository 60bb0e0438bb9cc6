#pragma once

#include "Decode.h"
#include "radio/ParseError.h"
#include "radio/Time.h"

#include <QByteArrayView>
#include <QString>

#include <variant>

namespace quorvel {

// One incoming WSJT-X datagram, read into the message kinds the system uses.
//
// After the header (see WireHeader), by type:
//   1  Status      dial frequency u64 (Hz), mode text; later fields are not read
//   2  Decode      new u8, time u32 (ms since midnight UTC), snr i32, delta time f64 (skipped),
//                  delta frequency u32 (skipped), mode text, message text; a decode that is not
//                  new, has time ≥ 86,400,000 or a mode other than "~"/"FT8"/"+"/"FT4" is
//                  ignored
//   3  Clear       nothing is read (the optional window byte is the caller's)
//   5  QSO Logged  date/time off (Julian day u64, ms u32, time-spec u8; spec 2 adds an offset
//                  u32, spec 3 and above make the message ignored), DX call text, DX grid text
//                  (discarded), dial frequency u64
//   12 Logged ADIF ADIF text
// Any other type, a wrong magic number or a schema other than 2 or 3 is ignored. Bytes after
// the last field read are never looked at, so newer senders with more fields still read.
struct UDPMessage final {
    struct Status {
        quint64 frequency = 0; // Hz
        QString mode;          // as sent, e.g. "FT8"
    };
    struct LoggedQSO {
        QString call;
        quint64 frequency = 0; // Hz
    };
    struct LoggedADIF {
        QString text;
    };
    struct Clear {};
    struct Ignored {};

    std::variant<Status, Decode, LoggedQSO, LoggedADIF, Clear, Ignored> content;

    // now: the moment of reception, which dates the decode's time of day. A Decode shares the
    // datagram (implicitly, no copy) to build its Reply when asked.
    static Parsed<UDPMessage> read(const QByteArray &datagram, Timestamp now);
};

// The decode's day: the one that puts its time of day within twelve hours of the reception.
Timestamp reconstructDecodeTime(quint32 millisOfDay, Timestamp now);

} // namespace quorvel
