/*
 * Stamps UDP datagrams with the wall clock and turns command-line text into ports, giving none
 * rather than a clamped value.
 */
#include "UdpTool.h"

#include "radio/TextRules.h"

#include <QDateTime>

namespace quorvel {

Timestamp currentTime()
{
    return timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
}

std::optional<quint16> portNumber(const QString &text, quint64 lowest)
{
    const auto port = parseUnsigned(text, 65535);
    if (!port || *port < lowest)
        return std::nullopt;
    return quint16(*port);
}

} // namespace quorvel
