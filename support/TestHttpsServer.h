#pragma once

#include "TestCertificates.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

namespace quorvel::test {

// A small HTTPS/1.1 server on 127.0.0.1 with canned answers per path, or a handler that answers
// each request, for testing downloads and APIs over real TLS. One request per connection (its
// body read by Content-Length); the connection closes after the answer.
class TestHttpsServer final : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body = {};
        bool silent = false; // accept the request and never answer
        QList<std::pair<QByteArray, QByteArray>> headers = {}; // further header fields
        // When set: the head at once, then the body one byte per interval, as a server at the
        // end of a very bad line.
        std::chrono::milliseconds drip = std::chrono::milliseconds(0);
        // Blanks after the body (still valid JSON), written as the connection drains, so that
        // even a huge answer costs the server no memory.
        qint64 padding = 0;
        bool withoutLength = false; // no Content-Length: the body ends when the connection closes
    };
    struct Request {
        QByteArray method;
        QString path;
        QByteArray head; // request line and header fields
        QByteArray body;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpsServer(const TestCertificates &certificates);

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;
    void setResponse(const QString &path, const Response &response) { m_responses.insert(path, response); }
    // Answers every request to path; wins over a canned response.
    void setHandler(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    int requests(const QString &path) const { return m_requests.value(path); }
    // Connections accepted so far, whatever they asked for (or whether they asked at all).
    int connections() const { return m_connections; }
    // The request head (request line and header fields) of the latest request to path.
    QByteArray lastRequestHead(const QString &path) const { return m_heads.value(path); }
    // The bytes of all answers to path the connections took, header fields included.
    qint64 bytesSent(const QString &path) const { return m_sent.value(path); }
    // What one loopback connection can hold beyond what the client has read: the kernel's send
    // and receive buffers at their autotuned maxima (32 MiB of receive buffer on some systems)
    // plus the server's own queue and the client library's buffers. An answer cut off by the
    // client ends within this many bytes of the cut.
    static qint64 inFlightAllowance();

private:
    void serve(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);
    void pad(QSslSocket *socket, qint64 blanks);

    QSslServer m_server;
    QHash<QString, Response> m_responses;
    QHash<QString, Handler> m_handlers;
    QHash<QString, int> m_requests;
    QHash<QString, QByteArray> m_heads;
    QHash<QString, qint64> m_sent;
    int m_connections = 0;
};

} // namespace quorvel::test
