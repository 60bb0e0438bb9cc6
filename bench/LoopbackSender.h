#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quorvel::bench {

// A UDP socket connected to the port on 127.0.0.1, for a sender thread that floods it.
inline int loopbackSender(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return fd;
}

} // namespace quorvel::bench
