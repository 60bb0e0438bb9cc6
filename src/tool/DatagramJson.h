#pragma once

#include "Json.h"
#include "radio/Time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// What the readers make of one datagram, as the decode and listen commands print it:
// "header", "message", for a Heartbeat the "heartbeat" answer, for a decode its "analysis"
// and, with an own call, "addressedToMe".
JsonObject describeDatagram(const QByteArray &datagram, Timestamp received, const std::optional<QString> &ownCall);

// The analysis object of a message text.
JsonObject describeAnalysis(QStringView text);

QString hexText(QByteArrayView bytes);
// Hexadecimal digits, blanks between them allowed; no value for anything else or an odd count.
std::optional<QByteArray> parseHex(QStringView text);

} // namespace quorvel
