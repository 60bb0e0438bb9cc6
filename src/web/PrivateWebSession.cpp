/*
 * Posts JSON and hands each outcome to its completion as one HttpResponse, with either an error
 * text or the body of an HTTP answer. A request is listed in m_running until its finished signal,
 * while ReplyBounds watches its size and total time and a shared buffer collects the body. Size
 * limit, deadline, idle time-out and cancel() all end in the same finished handler, which tells
 * them apart.
 */
#include "PrivateWebSession.h"

#include "ReplyBounds.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcWeb)

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

} // namespace

PrivateWebSession::PrivateWebSession(const TlsTrust &trust, QObject *parent) : QObject(parent), m_trust(trust)
{
    m_network.setCookieJar(nullptr); // nothing carried from one answer to the next
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// The handlers are disconnected while the members still exist: m_running is destroyed before
// m_network, so a finished signal from the dying manager would reach a list that is gone.
PrivateWebSession::~PrivateWebSession()
{
    // Replies still running go with the manager; their completions are not called.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_running))
        if (reply)
            reply->disconnect(this);
}

void PrivateWebSession::postJson(const QUrl &url, const QByteArray &body, TransferLimits limits, qint64 maxBodyBytes,
                                 Completion completion)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJson);
    request.setRawHeader("Accept", kJson);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's transfer time-out restarts with every byte: the idle bound; the deadline is ReplyBounds'.
    request.setTransferTimeout(int(limits.idle.count()));
    request.setSslConfiguration(m_trust.configuration());

    QNetworkReply *reply = m_network.post(request, body);
    m_running.append(reply);
    // Connected before the handlers below, so for a shared signal its check runs first. It is a
    // child of the reply, so the pointer the handlers capture lives as long as the reply does.
    const ReplyBounds *bounds = ReplyBounds::watch(reply, limits, maxBodyBytes);
    // The body moves out of the reply's buffer as it arrives, so it is never held twice.
    auto received = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, received, maxBodyBytes] {
        // A missing header reads as 0 and reserves nothing; the buffer then grows as data arrives.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > 0 && length <= maxBodyBytes)
            received->reserve(qsizetype(length));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received, bounds] {
        if (bounds->overrun() == ReplyBounds::Overrun::none)
            received->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, bounds, received, url, completion = std::move(completion)] {
                // Off the list before the completion runs, so a cancel() called from there does
                // not meet this reply again.
                m_running.removeAll(reply);
                reply->deleteLater();
                HttpResponse response;
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (status.isValid())
                    response.status = status.toInt();
                // 4xx and 5xx answers count as answers: the caller judges the status.
                using Error = QNetworkReply::NetworkError;
                const Error error = reply->error();
                const bool contentError = error >= Error::ContentAccessDenied && error <= Error::UnknownContentError;
                const bool serverError = error >= Error::InternalServerError && error <= Error::UnknownServerError;
                // A 404 comes with a content error and still counts as an answer. A connection
                // lost in the middle of a 200 does not: the status stays set, but the error text
                // is filled and the body left empty.
                const bool httpAnswer = response.status && (error == Error::NoError || contentError || serverError);
                // Asked first because ReplyBounds also ends a reply with abort(): an answer that
                // was too large would otherwise be reported as a time-out.
                if (bounds->overrun() != ReplyBounds::Overrun::none) {
                    response.error = ReplyBounds::errorOf(bounds->overrun());
                } else if (error == Error::OperationCanceledError) {
                    // Only cancel() sets this property; without it the abort came from the idle
                    // time-out.
                    response.error = reply->property("cancelled").toBool() ? QStringLiteral("cancelled")
                                                                           : WebTransport::timeoutError();
                } else if (httpAnswer) {
                    // Fetches what arrived since the last readyRead.
                    received->append(reply->readAll());
                    response.body = std::move(*received);
                } else {
                    response.error = reply->errorString();
                }
                // The reply's connections share this buffer until deleteLater takes effect, so a
                // partial body is freed now rather than held while the completion runs.
                received->clear();
                received->squeeze();
                if (!response.error.isEmpty())
                    qCInfo(lcWeb) << "POST" << url.toDisplayString() << "failed:" << response.error;
                completion(std::move(response));
            });
}

void PrivateWebSession::cancel()
{
    // Works on a copy because abort() emits finished at once, and that handler removes the reply
    // from m_running. Requests a completion posts meanwhile are not in the copy and keep running.
    const QList<QPointer<QNetworkReply>> running = m_running;
    for (const QPointer<QNetworkReply> &reply : running) {
        if (reply) {
            reply->setProperty("cancelled", true);
            reply->abort();
        }
    }
}

} // namespace quorvel
