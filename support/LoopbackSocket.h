#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel::test {

// A plain UDP socket for the far side of socket tests: WSJT-X sending decodes, GridTracker
// receiving forwarded datagrams, another program holding a port. Bound at construction.
class LoopbackSocket final {
public:
    struct Datagram {
        QByteArray bytes;
        QString host;
        quint16 port = 0;
    };

    // port 0 lets the system choose; shareable sets address and port reuse as multicast
    // listeners do. After a failure ok() is false and error() says why.
    explicit LoopbackSocket(const QString &address = QStringLiteral("127.0.0.1"), quint16 port = 0, bool shareable = false);
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // The last failure: the call and the system's description.
    const QString &error() const { return m_error; }
    quint16 port() const { return m_port; }
    // Sends out through the given local interface address when sending to a multicast group.
    bool setMulticastInterface(const QString &address);
    // False when the datagram does not go out whole.
    bool sendTo(const QByteArray &datagram, const QString &host, quint16 port);
    // The next datagram, or nothing when none arrives within the time-out.
    std::optional<Datagram> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    bool fail(const QString &what);

    int m_fd = -1;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace quorvel::test
