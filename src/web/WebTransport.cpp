#include "WebTransport.h"

#include "PrivateWebSession.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace quorvel {

Q_LOGGING_CATEGORY(lcWeb, "quorvel.web")

WebTransport::WebTransport(TlsTrust trust, QObject *parent) : QObject(parent), m_trust(std::move(trust))
{
    m_network.setCookieJar(nullptr);
}

void WebTransport::get(const QUrl &url, std::chrono::milliseconds timeout, qint64 maxBodyBytes, Completion completion)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(int(timeout.count()));
    request.setSslConfiguration(m_trust.configuration());

    QNetworkReply *reply = m_network.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBodyBytes, tooLarge](qint64 received, qint64) {
        if (received > maxBodyBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, url, completion = std::move(completion)] {
        reply->deleteLater();
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            response.status = status.toInt();
        if (*tooLarge) {
            response.error = QStringLiteral("the answer is larger than allowed");
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            response.error = QStringLiteral("no answer within the time-out"); // the transfer time-out aborts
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
