#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Who may read the live view and through which names: the rules every request passes before
// the server answers it. Pure: the bound address, the local addresses and the token come in as
// arguments.
namespace LiveAccess {

// Where the server listens.
struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
    friend bool operator==(const Endpoint &, const Endpoint &) = default;
};

// "127.0.0.1:8238", "192.168.1.20:8238", "[::1]:8238" or "0.0.0.0:0" (port 0: any free one).
// Only address literals: a name could be made to point elsewhere.
std::optional<Endpoint> parseEndpoint(const QString &text);

// A loopback address needs no token: only programs on this computer reach it.
bool needsToken(const QHostAddress &address);

// 192 random bits from the system's generator, as 32 URL-safe characters.
QString newToken();

// The token compared in constant time for tokens of the expected length, so the time an
// answer takes does not tell how much of a guess was right.
bool tokenMatches(QByteArrayView given, QByteArrayView expected);

// The Host header must name the address the server listens on, with its port (a browser
// always sends the port when it is not 80); for loopback also "localhost". A server on every
// interface (0.0.0.0 or ::) accepts any of the computer's own addresses. Any other name is
// refused, so a page whose name is made to point at us (DNS rebinding) cannot read the table.
bool hostAllowed(QByteArrayView host, const Endpoint &bound, const QList<QHostAddress> &localAddresses);

// The address to show for an endpoint: the bound address, or for a server on every interface
// the first of the computer's own non-loopback IPv4 addresses (loopback when it has none).
QHostAddress shownAddress(const Endpoint &bound, const QList<QHostAddress> &localAddresses);

// "http://192.168.1.20:8238/?token=…", without the query when the token is empty.
QString url(const QHostAddress &address, quint16 port, const QString &token);

// What a request asks for, once it has passed the rules.
enum class Resource { page, script, style, events };

struct Request {
    QByteArray method;
    QString path;
    std::optional<QByteArray> token; // the query's "token"
    QByteArray host;                 // the Host header; empty when missing
};

struct Verdict {
    int status = 200; // 200, or the refusal: 403, 404 or 405
    Resource resource = Resource::page;
};

// Host first (a foreign name learns nothing), then the method (only GET), then the token when
// one is set, then the four paths; nothing else is served.
Verdict judge(const Request &request, const Endpoint &bound, const QList<QHostAddress> &localAddresses,
              const QString &token);

} // namespace LiveAccess

} // namespace quorvel
