#pragma once

#include "wsjtx/Decode.h"

#include <QString>

#include <optional>

namespace quorvel {

// The summary field of a receive-log record: what the pipeline made of a datagram. A readable
// header gives "WSJT-X type=2 client=WSJT-X", and the message adds its part:
//   " STATUS frequency=14074000 Hz mode=FT8"
//   " DECODE time=2024-05-01T12:34:45Z band=20m mode=FT8 snr=-10 dB message=CQ K1ABC FN42"
// (band "?" when the instance's band is not known). Numbers are plain decimal.
namespace ReceiveSummary {

QString unparsed(); // "Unparsed datagram": the header could not be read
QString header(quint32 type, const QString &id);
QString status(quint64 frequency, const QString &mode);
QString decode(const Decode &decode, const std::optional<QString> &band);

} // namespace ReceiveSummary

} // namespace quorvel
