#pragma once

#include "UDPPeer.h"
#include "common/SystemError.h"

#include <QByteArrayView>

#include <optional>

#include <netinet/in.h>

namespace quorvel::sockets {

// The small POSIX socket steps that the input, the forwarder and the tool share.

// A new IPv4 datagram socket, not inherited by child processes; −1 with errno set on failure.
int openDatagramSocket();
sockaddr_in socketAddress(const UDPPeer &peer);
UDPPeer peerOf(const sockaddr_in &address);
// One datagram, no flags. Anything but the whole datagram sent is an error with errno; an
// empty datagram is sent as an empty datagram.
std::optional<SystemError> sendDatagram(int fd, QByteArrayView datagram, const UDPPeer &to);
// Closes the descriptor when it is open and sets it to −1.
void closeDescriptor(int &fd);

} // namespace quorvel::sockets
