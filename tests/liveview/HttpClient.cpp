#include "HttpClient.h"

#include "support/EventLoop.h"

namespace quorvel::test {

namespace {

int statusOf(const QByteArray &received)
{
    // The prefix is nine characters long, so the status digits start at index 9; an answer with
    // any other prefix counts as 0.
    if (!received.startsWith("HTTP/1.1 "))
        return 0;
    return received.mid(9, 3).toInt();
}

} // namespace

bool HttpAnswer::hasHeader(const QByteArray &name) const
{
    return head.toLower().contains("\r\n" + name.toLower() + ":");
}

HttpAnswer exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    socket.write(request);
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    HttpAnswer answer;
    // If the wait gives up, closed stays false and whatever has come is still parsed.
    answer.closed = waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    answer.status = statusOf(received);
    answer.head = end < 0 ? received : received.left(end);
    answer.body = end < 0 ? QByteArray() : received.mid(end + 4);
    return answer;
}

QByteArray getRequest(const QByteArray &path, quint16 port)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
}

EventStream::EventStream(quint16 port, const QByteArray &path) : m_socket(std::make_unique<QTcpSocket>())
{
    // The handler keeps this, so a stream must stay at the address where it was built.
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] { m_received += m_socket->readAll(); });
    m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    // Qt holds the bytes back until the connection stands, so there is no wait before writing.
    m_socket->write(getRequest(path, port));
}

bool EventStream::waitForHead()
{
    return waitUntil([this] { return m_received.contains("\r\n\r\n") || closed(); }) && m_received.contains("\r\n\r\n");
}

int EventStream::status() const
{
    return statusOf(m_received);
}

QByteArray EventStream::retry() const
{
    const qsizetype body = m_received.indexOf("\r\n\r\n");
    if (body < 0 || !m_received.sliced(body + 4).startsWith("retry: "))
        return {};
    const qsizetype end = m_received.indexOf('\n', body + 4);
    // The blank line takes 4 bytes and "retry: " 7, hence 11: "retry: 3000\n" gives "3000".
    return end < 0 ? QByteArray() : m_received.mid(body + 11, end - body - 11);
}

QByteArray EventStream::lastEvent() const
{
    const qsizetype start = m_received.lastIndexOf("data: ");
    if (start < 0)
        return {};
    const qsizetype end = m_received.indexOf("\n\n", start);
    return end < 0 ? QByteArray() : m_received.mid(start + 6, end - start - 6);
}

} // namespace quorvel::test
