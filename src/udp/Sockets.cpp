#include "Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::sockets {

int openDatagramSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    // Set apart from socket() because SOCK_CLOEXEC is not portable to macOS.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

sockaddr_in socketAddress(const UDPPeer &peer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = peer.address;
    address.sin_port = htons(peer.port);
    return address;
}

UDPPeer peerOf(const sockaddr_in &address)
{
    return {address.sin_addr.s_addr, ntohs(address.sin_port)};
}

std::optional<SystemError> sendDatagram(int fd, QByteArrayView datagram, const UDPPeer &to)
{
    const sockaddr_in address = socketAddress(to);
    ssize_t sent;
    do {
        sent = ::sendto(fd, datagram.data(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&address),
                        sizeof address);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return SystemError::fromErrno();
    if (sent != datagram.size())
        return SystemError{EMSGSIZE}; // datagram sockets send all or nothing; never seen
    return std::nullopt;
}

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd); // a failing close still releases the descriptor; nothing to retry
    fd = -1;
}

} // namespace quorvel::sockets
