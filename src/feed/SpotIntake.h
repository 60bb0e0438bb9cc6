#pragma once

#include "SpotPayload.h"
#include "matching/Key.h"
#include "matching/Report.h"
#include "radio/Expected.h"
#include "radio/Time.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// Why a message of the live feed did not become a remote report. Rejected reports are dropped
// silently in the application; the reason serves diagnostics (quorvel-tool spots).
enum class SpotRejection {
    NotAnObject,     // the payload is not a JSON object
    OtherSender,     // "sc" is missing or not the own call
    InvalidReceiver, // "rc" is missing or not a callsign
    NoBand,          // neither "b" nor "f" gives a band
    NoMode,          // "md" is missing or blank
    NoTime,          // neither "t_tx" nor "t" is a number
    TooOld,          // more than 600 s before now
    InFuture,        // more than 5 s after now
};

// A short English explanation of the rejection, for diagnostics.
QString spotRejectionText(SpotRejection rejection);

// An accepted reception report: the station that heard us, on its band and mode, and what it
// reported.
struct AcceptedSpot final {
    Key key;
    Report report;
};

// Judges one PSK Reporter reception report. The payload's fields:
//
//   "sc"          sending call (upper-cased), must equal ownCall
//   "rc"          receiving call (upper-cased), must be a callsign: the key's call
//   "b" / "f"     band name, else frequency in Hz (number or decimal text): the key's band
//   "md"          mode, trimmed and upper-cased, not empty: the key's mode
//   "t_tx" / "t"  Unix seconds, fractions allowed; "t_tx" preferred when it is a number.
//                 At most 600 s old and at most 5 s ahead of now.
//   "rp"          SNR in dB, whole part taken; absent when missing
//   "rl"          receiver's locator, kept when it is a valid locator
//
// Other keys ("sq", "sa", "ra", …) are ignored. ownCall is the operator's call, trimmed and
// upper case. Absent spot: the payload was not a JSON object.
Expected<AcceptedSpot, SpotRejection> intakeSpot(const std::optional<SpotFields> &spot, QStringView ownCall,
                                                 Timestamp now);
// The payload as it came from the feed, read and judged.
Expected<AcceptedSpot, SpotRejection> intakeSpot(QByteArrayView payload, QStringView ownCall, Timestamp now);

} // namespace quorvel
