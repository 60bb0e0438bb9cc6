#pragma once

#include "WebTransport.h"

#include <QObject>

class QNetworkReply;

namespace quorvel {

// Keeps one running reply inside its bounds: it is aborted as soon as the length the server
// announces or the bytes received pass the size limit, or when the whole exchange has taken
// longer than its deadline. Qt's own transfer time-out (set on the request) covers the idle
// time. Lives as a child of the reply; ask it afterwards which bound, if any, ended the reply.
class ReplyBounds final : public QObject {
    Q_OBJECT
public:
    enum class Overrun { none, tooLarge, tooSlow };

    static ReplyBounds *watch(QNetworkReply *reply, TransferLimits limits, qint64 maxBodyBytes);

    Overrun overrun() const { return m_overrun; }
    // The error text of an overrun, or the timeout text for a reply Qt's idle time-out ended.
    static QString errorOf(Overrun overrun);

private:
    ReplyBounds(QNetworkReply *reply, qint64 maxBodyBytes);
    void checkSize(qint64 size);
    void giveUp(Overrun overrun);

    QNetworkReply *m_reply;
    qint64 m_maxBodyBytes;
    Overrun m_overrun = Overrun::none;
};

} // namespace quorvel
