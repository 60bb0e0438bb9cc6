#include "ReplyBounds.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace quorvel {

ReplyBounds::ReplyBounds(QNetworkReply *reply, qint64 maxBodyBytes)
    : QObject(reply), m_reply(reply), m_maxBodyBytes(maxBodyBytes)
{
}

ReplyBounds *ReplyBounds::watch(QNetworkReply *reply, TransferLimits limits, qint64 maxBodyBytes)
{
    auto *bounds = new ReplyBounds(reply, maxBodyBytes);
    // The announced length is known with the header fields, before any of the body arrives.
    connect(reply, &QNetworkReply::metaDataChanged, bounds, [bounds] {
        const QVariant length = bounds->m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            bounds->checkSize(length.toLongLong());
    });
    // Without a length (or with a false one) the running count decides.
    connect(reply, &QNetworkReply::downloadProgress, bounds, [bounds](qint64 received, qint64 total) {
        bounds->checkSize(std::max(received, total));
    });
    // A server that sends a byte now and then would otherwise keep the request open for days.
    auto *deadline = new QTimer(bounds);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, bounds, [bounds] { bounds->giveUp(Overrun::tooSlow); });
    deadline->start(limits.total);
    return bounds;
}

QString ReplyBounds::errorOf(Overrun overrun)
{
    return overrun == Overrun::tooLarge ? QStringLiteral("the answer is larger than allowed")
                                        : WebTransport::timeoutError();
}

void ReplyBounds::checkSize(qint64 size)
{
    if (size > m_maxBodyBytes)
        giveUp(Overrun::tooLarge);
}

void ReplyBounds::giveUp(Overrun overrun)
{
    if (m_overrun != Overrun::none || !m_reply->isRunning())
        return;
    m_overrun = overrun;
    m_reply->abort();
}

} // namespace quorvel
