#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// The IPv4 address and port a datagram came from, and where answers to it go. The pipeline
// keys WSJT-X sessions by its identifier and keeps it in each station's route back.
struct UDPPeer final {
    quint32 address = 0; // the four address bytes in network order, as in sockaddr_in
    quint16 port = 0;    // host order

    // From an address in host order such as 0x7F000001 (127.0.0.1).
    static UDPPeer fromHostOrder(quint32 hostOrderAddress, quint16 port);
    // A dotted IPv4 address and a port ("127.0.0.1", 2237); no value for anything else.
    static std::optional<UDPPeer> parse(QStringView dottedAddress, quint16 port);

    quint32 hostOrderAddress() const;
    // "127.0.0.1"
    QString host() const;
    // "127.0.0.1:2237"
    QString identifier() const;

    friend bool operator==(const UDPPeer &, const UDPPeer &) = default;
};

inline size_t qHash(const UDPPeer &peer, size_t seed = 0) noexcept
{
    return qHashMulti(seed, peer.address, peer.port);
}

} // namespace quorvel
