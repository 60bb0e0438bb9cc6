/*
 * Accepts connections on a free loopback port and keeps their sockets as its children.
 */
#include "MuteServer.h"

#include <stdexcept>

namespace quorvel::test {

MuteServer::MuteServer()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the mute server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this); // held open, read by nobody
            ++m_accepted;
        }
    });
}

} // namespace quorvel::test
