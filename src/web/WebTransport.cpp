/*
 * Sends GET requests through one shared network manager, and gives those requests, private
 * sessions and WebSockets the same TLS trust. A GET runs under two guards: Qt's transfer time-out
 * for silence, and a ReplyBounds watcher that receives the limits and the body size. When the
 * reply finishes, a single lambda turns the watcher's verdict, the reply's error, the status and
 * the body into one HttpResponse and passes it to the completion.
 */
#include "WebTransport.h"

#include "PrivateWebSession.h"
#include "ReplyBounds.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace quorvel {

Q_LOGGING_CATEGORY(lcWeb, "quorvel.web")

WebTransport::WebTransport(TlsTrust trust, QObject *parent) : QObject(parent), m_trust(std::move(trust))
{
    // Without this, Qt creates a cookie jar on first use and sends cookies from one answer back
    // with later requests.
    m_network.setCookieJar(nullptr);
}

QString WebTransport::timeoutError()
{
    return QStringLiteral("no answer within the time-out");
}

void WebTransport::get(const QUrl &url, TransferLimits limits, qint64 maxBodyBytes, Completion completion)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's transfer time-out restarts with every byte, so it only catches a server that stops.
    request.setTransferTimeout(int(limits.idle.count()));
    request.setSslConfiguration(m_trust.configuration());

    QNetworkReply *reply = m_network.get(request);
    const ReplyBounds *bounds = ReplyBounds::watch(reply, limits, maxBodyBytes);
    connect(reply, &QNetworkReply::finished, this, [reply, bounds, url, completion = std::move(completion)] {
        // Deletion is deferred because the reply is still emitting this signal and is read below.
        reply->deleteLater();
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status is kept on failure too: a 404 gives status 404, an error text and no body,
        // while a refused connection gives no status.
        if (status.isValid())
            response.status = status.toInt();
        // Asked before the reply's own error: an aborted reply reports OperationCanceledError,
        // which the next branch would call a time-out even when the body was too large.
        if (bounds->overrun() != ReplyBounds::Overrun::none) {
            response.error = ReplyBounds::errorOf(bounds->overrun());
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            response.error = timeoutError(); // Qt's idle time-out aborts, too
        } else if (reply->error() != QNetworkReply::NoError) {
            response.error = reply->errorString();
        } else {
            response.body = reply->readAll();
        }
        if (!response.error.isEmpty())
            qCInfo(lcWeb) << "GET" << url.toDisplayString() << "failed:" << response.error;
        completion(response);
    });
}

PrivateWebSession *WebTransport::openPrivateSession(QObject *parent) const
{
    return new PrivateWebSession(m_trust, parent);
}

void WebTransport::openWebSocket(QWebSocket &socket, const QUrl &url, const QStringList &subprotocols) const
{
    socket.setSslConfiguration(m_trust.configuration());
    QWebSocketHandshakeOptions options;
    options.setSubprotocols(subprotocols);
    socket.open(QNetworkRequest(url), options);
}

} // namespace quorvel
