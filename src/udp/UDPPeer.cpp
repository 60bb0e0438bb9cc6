/*
 * Converts a peer's address between the stored network order, host-order numbers and dotted text;
 * the port stays in host order throughout.
 */
#include "UDPPeer.h"

#include <arpa/inet.h>

namespace quorvel {

UDPPeer UDPPeer::fromHostOrder(quint32 hostOrderAddress, quint16 port)
{
    return {htonl(hostOrderAddress), port};
}

std::optional<UDPPeer> UDPPeer::parse(QStringView dottedAddress, quint16 port)
{
    for (QChar c : dottedAddress)
        if ((c < u'0' || c > u'9') && c != u'.')
            return std::nullopt;
    // An empty text passes the loop above and is refused by inet_pton.
    in_addr address{};
    // inet_pton takes exactly four decimal parts; inet_aton would also take "127.1" or hex.
    if (inet_pton(AF_INET, dottedAddress.toLatin1().constData(), &address) != 1)
        return std::nullopt;
    return UDPPeer{address.s_addr, port};
}

quint32 UDPPeer::hostOrderAddress() const
{
    return ntohl(address);
}

QString UDPPeer::host() const
{
    const quint32 a = hostOrderAddress();
    // Works on the host-order value, highest byte first: 0x7F000001 gives 127, 0, 0 and 1.
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

QString UDPPeer::identifier() const
{
    return host() + u':' + QString::number(port);
}

} // namespace quorvel
