#pragma once

#include "matching/Key.h"
#include "matching/Report.h"
#include "radio/Expected.h"
#include "radio/Time.h"

#include <QByteArrayView>
#include <QJsonObject>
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

// The keys of a reception report that intake reads, typed as the payload gives them: a text only
// where the value is a JSON string, a number only where it is a JSON number; any other value
// counts as missing. Of several members with one name the last counts, as for a JSON object.
struct SpotFields final {
    std::optional<QString> sc, rc, md, rl, b;
    std::optional<double> tTx, t, rp;
    std::optional<double> fNumber; // "f" as a JSON number
    std::optional<QString> fText;  // "f" as a JSON string

    friend bool operator==(const SpotFields &, const SpotFields &) = default;
};

// A PUBLISH payload as the spot it carries; none when the payload is not a JSON object. The
// payloads of the feed are flat objects of plain texts and numbers, which a single pass reads
// without building a document; anything else (escapes, nesting, exponents, non-ASCII bytes,
// malformed JSON) goes to Qt's JSON parser, so both ways give the same fields.
std::optional<SpotFields> readSpotPayload(QByteArrayView payload);
// The single pass alone: none when the payload is not such a plain flat object. For tests.
std::optional<SpotFields> scanPlainSpot(QByteArrayView payload);
// The fields of an object already parsed.
SpotFields spotFields(const QJsonObject &spot);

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
