#pragma once

#include "radio/Time.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the UDP commands share.

// The time of a datagram's arrival: now, to the millisecond.
Timestamp currentTime();

// A port number from the command line, at least lowest; none for anything else.
std::optional<quint16> portNumber(const QString &text, quint64 lowest);

} // namespace quorvel
