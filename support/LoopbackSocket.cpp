/*
 * Wraps one IPv4 UDP socket in plain POSIX calls, so it works without a Qt event loop. The
 * constructor opens, configures and binds the socket and stops at the first failure, leaving the
 * reason in m_error; sendTo and receive then use the same descriptor. Hosts are numeric addresses,
 * and no names are looked up.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvel::test {

namespace {

// Gives nullopt for anything but dotted decimal, so "localhost" is refused.
std::optional<sockaddr_in> address(const QString &host, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) != 1)
        return std::nullopt;
    return a;
}

} // namespace

LoopbackSocket::LoopbackSocket(const QString &host, quint16 port, bool shareable)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0) {
        fail(QStringLiteral("socket"));
        return;
    }
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC); // not held open by the programs a test starts
    const int one = 1;
    // Reuse has to be set before bind, which is where the system decides whether the port is
    // taken.
    if (shareable
        && (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
            || ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)) {
        fail(QStringLiteral("address and port reuse"));
        return;
    }
    const auto local = address(host, port);
    if (!local) {
        m_error = host + QStringLiteral(" is not an IPv4 address");
        return;
    }
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&*local), sizeof *local) != 0) {
        fail(QStringLiteral("bind %1:%2").arg(host).arg(port));
        return;
    }
    // For port 0 the system picks the number during bind, so it is read back from the socket.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = ntohs(bound.sin_port);
}

LoopbackSocket::~LoopbackSocket()
{
    // Still -1 when socket() failed; after a later failure the descriptor stays open until here.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LoopbackSocket::fail(const QString &what)
{
    // Describes errno, so it serves failed system calls only; a malformed address sets no errno
    // and gets its own text. The result is false so that callers can return it directly.
    m_error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool LoopbackSocket::setMulticastInterface(const QString &host)
{
    const auto interface = address(host, 0);
    if (!interface) {
        m_error = host + QStringLiteral(" is not an IPv4 address");
        return false;
    }
    if (::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &interface->sin_addr, sizeof interface->sin_addr) != 0)
        return fail(QStringLiteral("IP_MULTICAST_IF ") + host);
    return true;
}

bool LoopbackSocket::sendTo(const QByteArray &datagram, const QString &host, quint16 port)
{
    const auto to = address(host, port);
    if (!to) {
        m_error = host + QStringLiteral(" is not an IPv4 address");
        return false;
    }
    const ssize_t sent = ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&*to), sizeof *to);
    // An error gives -1, which no size equals, so one comparison covers errors and short sends.
    if (sent != datagram.size())
        return fail(QStringLiteral("sendto %1:%2").arg(host).arg(port));
    return true;
}

std::optional<LoopbackSocket::Datagram> LoopbackSocket::receive(std::chrono::milliseconds timeout)
{
    pollfd watched{m_fd, POLLIN, 0};
    // 0 is a time-out and -1 an error; both give nullopt and leave m_error as it was. A negative
    // time-out waits without limit.
    if (::poll(&watched, 1, int(timeout.count())) <= 0)
        return std::nullopt;
    // Larger than any UDP payload over IPv4 (65,507 bytes), so no datagram is cut off.
    std::vector<char> buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &length);
    // A length of 0 is no failure: an empty datagram is delivered with empty bytes.
    if (n < 0)
        return std::nullopt;
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    return Datagram{QByteArray(buffer.data(), n), QString::fromLatin1(host), ntohs(from.sin_port)};
}

} // namespace quorvel::test
