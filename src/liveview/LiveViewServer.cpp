/*
 * Serves a page, its script and style, and a stream of snapshot events over plain sockets, with
 * its own limits around Qt HTTP Server. Listener hands each new socket to accept(), which refuses
 * it or arms the byte and time limits; Http then reduces a parsed request to a few facts for
 * answer(). Ordinary answers go through finish() and close the connection, while openLiveChannel()
 * keeps the socket in m_live for publish() to write to. The kAnswered property ties these paths
 * together: it ends the deadline's effect and makes later requests on the socket be ignored.
 */
#include "LiveViewServer.h"

#include "LiveSnapshotJson.h"
#include "LiveViewLogging.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace quorvel {

namespace {

// Set on a socket once its request was answered: no more requests on it, no deadline.
constexpr const char *kAnswered = "quorvelAnswered";

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    }
    // A status without a case above still gets a well-formed status line.
    return "Error";
}

// Every answer: the page may load only its own script, style and live channel; it may not be
// framed; nothing is cached or sent on as a referrer (the token is in the address). No CORS
// header: other sites' pages cannot read any of it.
QByteArray head(int status, QByteArrayView contentType, std::optional<qint64> length, QByteArrayView extra = {})
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    text += "Content-Type: ";
    text += contentType;
    text += "\r\n";
    // Left out for the event stream, whose length is unknown; the browser reads that one until the
    // connection closes.
    if (length)
        text += "Content-Length: " + QByteArray::number(*length) + "\r\n";
    text += "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
            "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "X-Frame-Options: DENY\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n";
    // Must consist of whole header lines, each with its own line break, because the blank line
    // that ends the headers follows directly.
    text += extra;
    text += "\r\n";
    return text;
}

QByteArray plain(int status, QByteArrayView extra = {})
{
    // For 404 the body is "404 Not Found" and a line break, 14 bytes, which is also the
    // Content-Length.
    const QByteArray body = QByteArray::number(status) + ' ' + reason(status) + '\n';
    return head(status, "text/plain; charset=utf-8", body.size(), extra) + body;
}

QByteArray resource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing resource does not stop the server; its path is then answered with an empty
        // body.
        qCWarning(lcLiveView) << "Missing resource" << path;
        return QByteArray();
    }
    return file.readAll();
}

// One answer, then the connection closes: a connection carries one request, so the byte limit
// of a connection is the limit of its request.
void finish(QTcpSocket *socket, const QByteArray &response)
{
    // Marked before the socket closes, so neither the deadline nor another request already
    // received leads to a second answer.
    socket->setProperty(kAnswered, true);
    socket->write(response);
    // Closes only after the bytes queued by write() are sent; abort() would discard them.
    socket->disconnectFromHost();
}

} // namespace

// Takes each connection before Qt HTTP Server sees it, to bound what the server would read.
class LiveViewServer::Listener final : public QTcpServer {
public:
    explicit Listener(LiveViewServer &owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // A refused socket never becomes pending, so Qt HTTP Server does not read it, and accept()
        // has already arranged its answer and deletion.
        if (m_owner.accept(socket))
            addPendingConnection(socket);
    }

private:
    LiveViewServer &m_owner;
};

class LiveViewServer::Http final : public QAbstractHttpServer {
public:
    explicit Http(LiveViewServer &owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // A live page that sends another request gets nothing more than its stream.
        if (socket->property(kAnswered).toBool())
            return true;
        LiveAccess::Request facts;
        // Only GET matters to the verdict, so every other method is folded into one value.
        facts.method = request.method() == QHttpServerRequest::Method::Get ? QByteArray("GET") : QByteArray("OTHER");
        facts.path = request.url().path();
        const QUrlQuery query = request.query();
        // A request without a token parameter leaves the field at its initial value, distinct from
        // setting it here. Full decoding undoes the percent-encoding that answer() applies when it
        // puts the token into the page.
        if (query.hasQueryItem(QStringLiteral("token")))
            facts.token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toLatin1();
        facts.host = request.value("host");
        m_owner.answer(facts, socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override { finish(socket, plain(404)); }

private:
    LiveViewServer &m_owner;
};

LiveViewServer::LiveViewServer(Limits limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    m_page = resource(QStringLiteral(":/liveview/index.html"));
    m_script = resource(QStringLiteral(":/liveview/app.js"));
    m_style = resource(QStringLiteral(":/liveview/app.css"));
}

LiveViewServer::~LiveViewServer()
{
    close();
}

bool LiveViewServer::listen(const LiveAccess::Endpoint &endpoint, const QString &token)
{
    // A second call restarts the server: the old one is gone before the new one tries to bind, so
    // a failure leaves nothing listening.
    close();
    m_http = std::make_unique<Http>(*this);
    auto *listener = new Listener(*this);
    if (!listener->listen(endpoint.address, endpoint.port)) {
        m_error = listener->errorString();
        // Until bind() the listener has no owner, so a failed one is deleted by hand.
        delete listener;
        m_http.reset();
        qCWarning(lcLiveView) << "Cannot listen at" << endpoint.address << endpoint.port << m_error;
        return false;
    }
    m_listener = listener;
    m_http->bind(listener); // takes ownership
    // These are set after the port is open but before control returns to the event loop, which
    // delivers connections, so no request is judged against old values. With port 0 the system
    // picks the port, hence serverPort().
    m_endpoint = {endpoint.address, listener->serverPort()};
    m_token = token;
    // Taken once per listen(); addresses the machine gains later are not in the list until the
    // next start.
    m_localAddresses = QNetworkInterface::allAddresses();
    m_error.clear();
    qCInfo(lcLiveView) << "Listening at" << m_endpoint.address << m_endpoint.port;
    return true;
}

void LiveViewServer::close()
{
    if (!m_http)
        return;
    // Destroying the sockets below would otherwise run their disconnected handlers, changing
    // m_live and emitting once per page.
    for (QTcpSocket *socket : std::as_const(m_live))
        socket->disconnect(this);
    const bool hadLive = !m_live.isEmpty();
    m_live.clear();
    m_listener = nullptr;
    m_http.reset(); // closes the listener and every connection it accepted
    // Set directly, because disconnect(this) also cut the live sockets' destroyed handlers, which
    // would have counted them down.
    m_open = 0;
    if (hadLive)
        emit liveClientsChanged(0);
}

bool LiveViewServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

LiveAccess::Endpoint LiveViewServer::endpoint() const
{
    return m_endpoint;
}

bool LiveViewServer::accept(QTcpSocket *socket)
{
    if (m_open >= m_limits.connections) {
        // Refused sockets are not in m_open and have no server to delete them, so they delete
        // themselves once the answer is out.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        finish(socket, plain(503, "Retry-After: 5\r\n"));
        return false;
    }
    ++m_open;
    // The place is freed when the socket object is destroyed, not already when it disconnects.
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    // The server reads a request within a transaction and keeps every byte until the request
    // is complete: a full buffer stops the reading, and the check below answers it.
    socket->setReadBufferSize(m_limits.requestBytes);
    // Adds up all arrivals on the connection, and lives as long as the handler that holds it. With
    // the default limit of 8192, arrivals of 5000 and 3192 bytes reach it exactly and are refused.
    auto received = std::make_shared<qint64>(0);
    // Connected before the server's own reader, so it sees each arrival first.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        *received += socket->bytesAvailable();
        if (*received < m_limits.requestBytes)
            return;
        // Removes every reader of the socket, the HTTP server's included, so that it cannot parse
        // the request and answer as well.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        // A live page has already been sent its stream's headers, so a 431 can no longer be sent
        // and the connection is cut instead.
        if (m_live.contains(socket))
            drop(socket);
        else
            finish(socket, plain(431));
    });
    // The socket is the timer's context, so the timer dies with it. Live channels are marked
    // answered and outlast the deadline.
    QTimer::singleShot(m_limits.requestTime, socket, [socket] {
        if (!socket->property(kAnswered).toBool()) {
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            finish(socket, plain(408));
        }
    });
    return true;
}

void LiveViewServer::answer(const LiveAccess::Request &request, QTcpSocket *socket)
{
    const LiveAccess::Verdict verdict = LiveAccess::judge(request, m_endpoint, m_localAddresses, m_token);
    if (verdict.status != 200) {
        finish(socket, plain(verdict.status, verdict.status == 405 ? QByteArrayView("Allow: GET\r\n") : QByteArrayView()));
        return;
    }
    switch (verdict.resource) {
    case LiveAccess::Resource::page: {
        // Works on a copy, so the template keeps its placeholder for the next request; the length
        // is taken after the replacement.
        QByteArray page = m_page;
        page.replace("%TOKEN%", QUrl::toPercentEncoding(m_token));
        finish(socket, head(200, "text/html; charset=utf-8", page.size()) + page);
        return;
    }
    case LiveAccess::Resource::script:
        finish(socket, head(200, "text/javascript; charset=utf-8", m_script.size()) + m_script);
        return;
    case LiveAccess::Resource::style:
        finish(socket, head(200, "text/css; charset=utf-8", m_style.size()) + m_style);
        return;
    case LiveAccess::Resource::events:
        openLiveChannel(socket);
        return;
    }
}

void LiveViewServer::openLiveChannel(QTcpSocket *socket)
{
    if (m_live.size() >= m_limits.liveClients) {
        finish(socket, plain(503, "Retry-After: 5\r\n"));
        return;
    }
    socket->setProperty(kAnswered, true);
    // A bounded system buffer makes a slow reader's backlog show up in bytesToWrite(), which
    // publish() checks.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, m_limits.liveSendBuffer);
    m_live.append(socket);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // drop() removes the socket before it aborts, so removeOne() fails here and the change is
        // not announced twice.
        if (m_live.removeOne(socket))
            emit liveClientsChanged(int(m_live.size()));
    });
    // With the default pageRetry this sends "retry: 3000", in milliseconds, and then the latest
    // event, which is empty until something was published.
    socket->write(head(200, "text/event-stream; charset=utf-8", std::nullopt) + "retry: "
                  + QByteArray::number(qint64(m_limits.pageRetry.count())) + "\n\n" + m_latest);
    emit liveClientsChanged(int(m_live.size()));
}

void LiveViewServer::publish(const QByteArray &json)
{
    m_latest = liveEvent(json);
    // drop() removes sockets from m_live, so the loop runs over a copy.
    const QList<QTcpSocket *> live = m_live;
    for (QTcpSocket *socket : live) {
        // With the default 524288 bytes, a page with 500000 unsent bytes is dropped when an event
        // of 30000 comes, and the others go on.
        if (socket->bytesToWrite() + m_latest.size() > m_limits.sendQueueBytes) {
            drop(socket);
            continue;
        }
        socket->write(m_latest);
    }
}

void LiveViewServer::drop(QTcpSocket *socket)
{
    ++m_dropped;
    qCInfo(lcLiveView) << "Dropping a live page that does not read:" << socket->peerAddress();
    if (m_live.removeOne(socket))
        emit liveClientsChanged(int(m_live.size()));
    // Discards the queue at once; an orderly close would wait for a reader that is not reading.
    socket->abort();
}

} // namespace quorvel
