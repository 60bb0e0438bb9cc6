#pragma once

#include "TlsTrust.h"
#include "WebTransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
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

    using Completion = std::function<void(const HttpResponse &)>;
    // POST of a JSON body with "Content-Type" and "Accept" both "application/json" and a
    // transfer time-out. The body is never logged.
    void postJson(const QUrl &url, const QByteArray &body, std::chrono::milliseconds timeout, Completion completion);

    // Aborts every running request; each completes with an error before cancel() returns.
    void cancel();

private:
    TlsTrust m_trust;
    QNetworkAccessManager m_network;
    QList<QPointer<QNetworkReply>> m_running;
};

} // namespace quorvel
