#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <memory>

namespace quorvel::test {

// A plain HTTP/1.1 exchange over a real socket: what a browser or a hostile client sends, byte
// for byte, and the answer up to the server's close.
struct HttpAnswer {
    int status = 0;     // 0 when nothing or no status line came
    QByteArray head;    // status line and headers
    QByteArray body;
    bool closed = false; // the server closed the connection
    bool hasHeader(const QByteArray &name) const;
};

HttpAnswer exchange(quint16 port, const QByteArray &request);
// "GET path HTTP/1.1" with a Host header naming 127.0.0.1 and the port.
QByteArray getRequest(const QByteArray &path, quint16 port);

// A page's live channel kept open: reads everything the server sends.
class EventStream final {
public:
    EventStream(quint16 port, const QByteArray &path);
    bool waitForHead();
    int status() const;
    int events() const { return int(m_received.count("\ndata: ")); }
    QByteArray lastEvent() const;
    // The body's first field before any event: how long the page waits before asking again.
    QByteArray retry() const;
    bool closed() const { return m_socket->state() == QAbstractSocket::UnconnectedState; }
    void close() { m_socket->abort(); }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
};

} // namespace quorvel::test
