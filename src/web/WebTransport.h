#pragma once

#include "TlsTrust.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

namespace quorvel {
class PrivateWebSession;
}

namespace quorvel {

// The answer to a request. A transport error, a time-out or a body over the size limit
// leaves body or status absent and says why in error.
struct HttpResponse final {
    std::optional<int> status;      // the HTTP status code, when a response arrived
    std::optional<QByteArray> body; // absent after an error
    QString error;                  // empty on success
};

// The time bounds of one request. A server that stops sending is given up after idle; one that
// keeps a connection busy with a trickle of bytes is given up after total, so no request can
// hang for good.
struct TransferLimits final {
    std::chrono::milliseconds idle;  // longest wait for the next byte, connection and TLS included
    std::chrono::milliseconds total; // longest time for the whole exchange
};

// How the program talks to web servers: plain HTTPS requests (the CTY.DAT download) and secure
// WebSockets (the live feed). One instance is shared; it carries the TLS trust that every
// connection uses. Completions run on the thread the transport lives on (the main thread).
class WebTransport final : public QObject {
    Q_OBJECT
public:
    explicit WebTransport(TlsTrust trust = {}, QObject *parent = nullptr);

    const TlsTrust &trust() const { return m_trust; }

    using Completion = std::function<void(const HttpResponse &)>;
    // GET with any locally cached data ignored and the time bounds of limits, no extra headers.
    // The body is not collected beyond maxBodyBytes: a larger answer is cut off and fails.
    void get(const QUrl &url, TransferLimits limits, qint64 maxBodyBytes, Completion completion);

    // The error of a request that ran out of time.
    static QString timeoutError();

    // Opens the socket towards url offering the subprotocols, with this transport's TLS trust.
    // Connect the socket's signals before calling it.
    void openWebSocket(QWebSocket &socket, const QUrl &url, const QStringList &subprotocols) const;

    // A new private session (own cookies, no cache, redirects refused) with this transport's TLS
    // trust, for one run of requests that carry a secret.
    PrivateWebSession *openPrivateSession(QObject *parent) const;

private:
    TlsTrust m_trust;
    QNetworkAccessManager m_network;
};

} // namespace quorvel
