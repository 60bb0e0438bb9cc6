#pragma once

#include "TlsTrust.h"
#include "WebTransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace quorvel {

// A private HTTPS session for one run of requests that carry a secret (the Wavelog download):
// its own network manager, so no cookie, credential, cache or connection is shared with any
// other run; redirects are never followed (a 3xx answer completes the request as it is); the
// program's TLS trust with its extra authorities. Completions run on the main thread.
class PrivateWebSession final : public QObject {
    Q_OBJECT
public:
    explicit PrivateWebSession(const TlsTrust &trust, QObject *parent = nullptr);
    ~PrivateWebSession() override;

    // Takes the answer by value: the receiver may consume its body without another copy.
    using Completion = std::function<void(HttpResponse)>;
    // POST of a JSON body with "Content-Type" and "Accept" both "application/json", within the
    // time bounds of limits. An answer longer than maxBodyBytes (announced or received) is cut
    // off and fails; the body is collected as it arrives, so it is held once. The request body
    // is never logged.
    void postJson(const QUrl &url, const QByteArray &body, TransferLimits limits, qint64 maxBodyBytes,
                  Completion completion);

    // Aborts every running request; each completes with an error before cancel() returns.
    void cancel();

private:
    TlsTrust m_trust;
    QNetworkAccessManager m_network;
    QList<QPointer<QNetworkReply>> m_running;
};

} // namespace quorvel
