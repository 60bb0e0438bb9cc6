/*
 * Sends datagrams to a port on the loopback address through one socket of its own. An open
 * descriptor is what counts as being switched on: start replaces it, stop closes it, and send does
 * nothing without it.
 */
#include "UDPForwarder.h"

#include "Sockets.h"
#include "UDPLogging.h"

#include <netinet/in.h>

namespace quorvel {

UDPForwarder::~UDPForwarder()
{
    stop();
}

// On failure forwarding is off, even if it was on before, and port() keeps its earlier value,
// because m_port is set only once the socket exists.
std::optional<SystemError> UDPForwarder::start(quint16 port)
{
    stop();
    m_fd = sockets::openDatagramSocket();
    if (m_fd < 0)
        return SystemError::fromErrno();
    m_port = port;
    qCInfo(lcUdp) << "forwarding to 127.0.0.1 port" << port;
    return std::nullopt;
}

void UDPForwarder::stop()
{
    sockets::closeDescriptor(m_fd);
}

std::optional<SystemError> UDPForwarder::send(const QByteArray &datagram)
{
    if (m_fd < 0)
        return std::nullopt;
    // INADDR_LOOPBACK is a host-order constant, hence fromHostOrder.
    return sockets::sendDatagram(m_fd, datagram, UDPPeer::fromHostOrder(INADDR_LOOPBACK, m_port));
}

Bilingual UDPForwarder::onText(quint16 port)
{
    return {QStringLiteral("Weiterleitung an GridTracker: 127.0.0.1:%1 · nur Empfangsdaten").arg(port),
            QStringLiteral("Forwarding to GridTracker: 127.0.0.1:%1 · receive data only").arg(port)};
}

Bilingual UDPForwarder::offText()
{
    return {QStringLiteral("Weiterleitung aus. Änderungen mit Starten / neu starten übernehmen."),
            QStringLiteral("Forwarding off. Apply changes with Start / restart.")};
}

Bilingual UDPForwarder::failureText(const SystemError &error)
{
    return {QStringLiteral("UDP-Weiterleitung fehlgeschlagen (Fehler %1).").arg(error.code),
            QStringLiteral("UDP forwarding failed (error %1).").arg(error.code)};
}

} // namespace quorvel
