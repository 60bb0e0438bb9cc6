/*
 * Answers HTTPS requests on a loopback port with prepared responses. The constructor installs the
 * certificate and key, starts listening and hands incoming sockets to serve. That method gathers a
 * request head, counts and stores it under its path, then looks the path up in m_responses and
 * closes the connection after the answer.
 */
#include "TestHttpsServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

#include <stdexcept>

namespace quorvel::test {

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    // Any other status gets a filler phrase; HTTP clients go by the number.
    default:
        return "Status";
    }
}

} // namespace

TestHttpsServer::TestHttpsServer(const TestCertificates &certificates)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(certificates.serverCertificateFile()), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(readFile(certificates.serverKeyFile()), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    m_server.setSslConfiguration(configuration);
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide; url()
    // puts the port into the address.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("test HTTPS server cannot listen: " + m_server.errorString().toStdString());
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // Empties the queue, since several connections may be waiting by the time the slot runs.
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
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda, so the bytes outlive this call and a head may arrive in several
    // pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        // "GET /a?b=1 HTTP/1.1" gives the path "/a?b=1": a query is part of the key.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        // Counted before the lookup, so unknown and silent paths count too.
        ++m_requests[path];
        m_heads.insert(path, head);
        buffer->clear();

        const Response response = m_responses.value(path, Response{404, "text/plain", "not found"});
        // Leaves the connection open without a byte, which makes the client wait.
        if (response.silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        answer += "Content-Type: " + response.contentType + "\r\n";
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        answer += response.body;
        socket->write(answer);
        // Closes after the pending bytes are written.
        socket->disconnectFromHost();
    });
}

} // namespace quorvel::test
