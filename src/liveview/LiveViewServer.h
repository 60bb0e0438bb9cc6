#pragma once

#include "LiveAccess.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QTcpSocket;

namespace quorvel {

// What the live view's server allows at most.
struct LiveViewLimits {
    int liveClients = 16;               // the next one is answered 503
    int connections = 64;               // open at once, live pages included
    qint64 requestBytes = 8 * 1024;     // request line, headers and any body
    std::chrono::milliseconds requestTime = std::chrono::seconds(10);
    qint64 sendQueueBytes = 512 * 1024; // unsent bytes of a live page before it is dropped
    int liveSendBuffer = 64 * 1024;     // the system's send buffer of a live page's socket
    // A page whose live channel broke asks again after this long, and again while nobody answers.
    std::chrono::milliseconds pageRetry = std::chrono::seconds(3);
};

// The live view's web server: the page, its script and style from the program's resources,
// and the live channel, a stream of Server-Sent Events that carries each published snapshot to
// every open page. Read-only: GET only, nothing it receives changes anything. Qt HTTP Server
// reads the requests; the limits it does not enforce itself are kept here: each connection's
// bytes and time until its request is complete, the number of connections and of live pages,
// and the unsent bytes of each live page. Main thread only.
class LiveViewServer final : public QObject {
    Q_OBJECT
public:
    using Limits = LiveViewLimits;

    explicit LiveViewServer(Limits limits = Limits(), QObject *parent = nullptr);
    ~LiveViewServer() override;

    // Listens at the endpoint (port 0: a free one). A non-empty token is then required by
    // every request. Gives false and keeps the reason in errorString().
    bool listen(const LiveAccess::Endpoint &endpoint, const QString &token);
    void close();
    bool isListening() const;
    LiveAccess::Endpoint endpoint() const; // with the port actually bound
    QString errorString() const { return m_error; }

    // A snapshot's JSON, sent as one event to every live page; a page that opens later gets
    // the latest one first. Framed once and shared by all pages.
    void publish(const QByteArray &json);
    int liveClients() const { return int(m_live.size()); }
    // How many live pages were dropped because they did not read fast enough.
    qint64 droppedClients() const { return m_dropped; }

signals:
    void liveClientsChanged(int count);

private:
    class Listener;
    class Http;
    friend class Listener;
    friend class Http;

    // Whether the connection goes on to the HTTP server; refused ones are answered here.
    bool accept(QTcpSocket *socket);
    void answer(const LiveAccess::Request &request, QTcpSocket *socket);
    void openLiveChannel(QTcpSocket *socket);
    void drop(QTcpSocket *socket);

    const Limits m_limits;
    std::unique_ptr<Http> m_http;
    Listener *m_listener = nullptr; // owned by m_http
    LiveAccess::Endpoint m_endpoint;
    QString m_token;
    QList<QHostAddress> m_localAddresses;
    QString m_error;
    QByteArray m_page;
    QByteArray m_script;
    QByteArray m_style;
    QByteArray m_latest; // the latest event, framed
    QList<QTcpSocket *> m_live;
    int m_open = 0;
    qint64 m_dropped = 0;
};

} // namespace quorvel
