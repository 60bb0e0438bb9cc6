/*
 * Accepts TLS connections on a free loopback port, reads one request from each and sends back the
 * answer set for its path. serve() collects bytes until head and body are complete, then answer()
 * counts the request, picks a handler or canned response and writes it at once, byte by byte, or
 * with padding through pad(). All of it runs from signals, so the thread that owns the server must
 * keep its event loop turning. The hashes keyed by path hold what tests set up and what they later
 * ask about.
 */
#include "TestHttpsServer.h"

#include <QFile>
#include <QSslSocket>
#include <QTimer>

#include <stdexcept>

namespace quorvel::test {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TestHttpsServer::TestHttpsServer(const TestCertificates &certificates)
{
    m_server.setSslConfiguration(certificates.serverConfiguration());
    // Port 0 lets the system choose a free one, so servers of parallel tests don't collide; port()
    // tells which.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("test HTTPS server cannot listen: " + m_server.errorString().toStdString());
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket));
    });
}

QUrl TestHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpsServer::serve(QSslSocket *socket)
{
    ++m_connections;
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda below, so that the bytes of a request arriving in pieces add up over
    // several readyRead signals.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return at the end of each line, which
        // trimmed() takes off before the number is read.
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // With the blank line at 50 and a Content-Length of 10, the request is complete at 64
        // bytes: 50 of head, 4 of separator, 10 of body.
        if (buffer->size() < end + 4 + length)
            return; // the body is still on its way
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        request.head = head;
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        answer(socket, request);
    });
}

void TestHttpsServer::answer(QSslSocket *socket, const Request &request)
{
    // Counted before the silent case returns, so unanswered requests show in requests() too.
    ++m_requests[request.path];
    m_heads.insert(request.path, request.head);
    const auto handler = m_handlers.constFind(request.path);
    const Response response = handler != m_handlers.cend()
                                ? (*handler)(request)
                                : m_responses.value(request.path, Response{404, "text/plain", "not found"});
    if (response.silent)
        return;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    answer += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    // Padding counts as body: 20 bytes and 100 blanks are announced as 120.
    if (!response.withoutLength)
        answer += "Content-Length: " + QByteArray::number(response.body.size() + response.padding) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    // Connected before the first write, so that the head is counted as well.
    connect(socket, &QSslSocket::bytesWritten, this, [this, path = request.path](qint64 written) {
        m_sent[path] += written;
    });
    if (response.drip.count() > 0) {
        socket->write(answer);
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // Each tick sends one byte and the tick after the last one closes: 3 bytes at 20 ms leave
        // at 20, 40 and 60 ms, and the close comes at 80. The timer is the socket's child and goes
        // away with it.
        connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = response.body] {
            if (*sent == body.size()) {
                drip->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        drip->start(response.drip);
        return;
    }
    answer += response.body;
    socket->write(answer);
    if (response.padding > 0)
        pad(socket, response.padding);
    else
        socket->disconnectFromHost();
}

qint64 TestHttpsServer::inFlightAllowance()
{
    // The third field of tcp_rmem and tcp_wmem is the size autotuning may grow a buffer to.
    const auto maximum = [](const char *file, qint64 fallback) {
        QFile limits(QString::fromLatin1(file));
        if (!limits.open(QIODevice::ReadOnly))
            return fallback;
        // "4096 131072 6291456" gives 6291456, which is 6 MiB. If neither file can be read, the
        // sum is 8 + 8 + 4 = 20 MiB.
        const QList<QByteArray> fields = limits.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 bytes = fields.size() == 3 ? fields[2].toLongLong(&ok) : 0;
        return ok ? bytes : fallback;
    };
    constexpr qint64 kMiB = 1024 * 1024;
    return maximum("/proc/sys/net/ipv4/tcp_rmem", 8 * kMiB) + maximum("/proc/sys/net/ipv4/tcp_wmem", 8 * kMiB) +
           4 * kMiB;
}

void TestHttpsServer::pad(QSslSocket *socket, qint64 blanks)
{
    const QByteArray chunk(64 * 1024, ' ');
    // The connected copy of refill and the one called below must count down the same number, hence
    // the shared pointer.
    auto left = std::make_shared<qint64>(blanks);
    const auto refill = [socket, chunk, left] {
        // A chunk is added only while less than 256 KiB is queued, so memory stays bounded however
        // many blanks are due. 100000 blanks go out as 65536 and then 34464.
        while (*left > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * chunk.size()) {
            const qint64 n = std::min(*left, qint64(chunk.size()));
            socket->write(chunk.constData(), n);
            *left -= n;
        }
        // The -1 keeps later signals, sent while the queue drains, from closing the socket again.
        if (*left == 0) {
            *left = -1; // all written: close once the rest has gone
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, refill);
    refill();
}

} // namespace quorvel::test
