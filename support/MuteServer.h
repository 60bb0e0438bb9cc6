#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorvel::test {

// A TCP listener on 127.0.0.1 that accepts every connection and never sends a byte: a server
// that hangs before TLS, so the client's handshake waits for good.
class MuteServer final : public QObject {
    Q_OBJECT
public:
    MuteServer();

    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return m_accepted; }

private:
    QTcpServer m_server;
    int m_accepted = 0;
};

} // namespace quorvel::test
