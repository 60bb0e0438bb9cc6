#include "WebTransport.h"

#include "PrivateWebSession.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace quorvel {

Q_LOGGING_CATEGORY(lcWeb, "quorvel.web")

WebTransport::WebTransport(TlsTrust trust, QObject *parent) : QObject(parent), m_trust(std::move(trust))
{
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
    enum class Abort { None, TooLarge, TooSlow };
    auto aborted = std::make_shared<Abort>(Abort::None);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBodyBytes, aborted](qint64 received, qint64) {
        if (received > maxBodyBytes && *aborted == Abort::None) {
            *aborted = Abort::TooLarge;
            reply->abort();
        }
    });
    // The whole exchange has a deadline of its own: a server that sends a byte now and then
    // would otherwise keep the request open for days.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, aborted] {
        if (*aborted == Abort::None && reply->isRunning()) {
            *aborted = Abort::TooSlow;
            reply->abort();
        }
    });
    deadline->start(limits.total);
    connect(reply, &QNetworkReply::finished, this, [reply, aborted, url, completion = std::move(completion)] {
        reply->deleteLater();
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            response.status = status.toInt();
        if (*aborted == Abort::TooLarge) {
            response.error = QStringLiteral("the answer is larger than allowed");
        } else if (*aborted == Abort::TooSlow || reply->error() == QNetworkReply::OperationCanceledError) {
            response.error = timeoutError(); // the transfer time-out aborts, too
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
