/*
 * Decides whether a request to the live view is answered, and builds the address under which the
 * view is reached. judge is the entry point for requests: it checks the Host header through
 * hostAllowed, then method, token and path, and the first failing rule sets the status. splitHost
 * serves both parseEndpoint and hostAllowed, so configured endpoints and Host headers follow the
 * same bracket and port syntax. Nothing is stored here; the caller keeps the token and passes it
 * to url and judge.
 */
#include "LiveAccess.h"

#include <QRandomGenerator>

#include <array>

namespace quorvel::LiveAccess {

namespace {

// Must stay a multiple of 4, because newToken fills whole 32-bit words (24 / 4 = 6). Being a
// multiple of 3 as well, it gives 32 Base64 characters without padding.
constexpr int kTokenBytes = 24;

bool isAny(const QHostAddress &address)
{
    return address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 || address == QHostAddress::Any;
}

// The host part of a Host header ("[::1]:80" gives "::1") and its port, when it names one.
struct HostParts {
    QString host;
    std::optional<quint16> port;
    // When false, host and port are left empty and must not be used.
    bool valid = true;
};

HostParts invalid()
{
    HostParts parts;
    parts.valid = false;
    return parts;
}

HostParts splitHost(QByteArrayView header)
{
    const QString text = QString::fromLatin1(header.data(), header.size()).trimmed().toLower();
    HostParts parts;
    QString portText;
    if (text.startsWith(u'[')) {
        const qsizetype end = text.indexOf(u']');
        if (end < 0)
            return invalid();
        parts.host = text.mid(1, end - 1);
        const QString rest = text.mid(end + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return invalid();
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        parts.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0)
            portText = text.mid(colon + 1);
        // A colon still in the host means IPv6 without brackets, where address and port cannot be
        // told apart: "::1" would split into host ":" and port 1.
        if (parts.host.contains(u':'))
            return invalid();
    }
    if (parts.host.isEmpty())
        return invalid();
    // Null means no colon was seen. "localhost:" instead leaves an empty text that is not null,
    // fails the conversion and is refused.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port > 65535 || portText.startsWith(u'+'))
            return invalid();
        parts.port = quint16(port);
    }
    return parts;
}

} // namespace

std::optional<Endpoint> parseEndpoint(const QString &text)
{
    const HostParts parts = splitHost(text.toLatin1());
    // splitHost trims the outer blanks, so the space test has to look at the original text. The
    // port is mandatory here, unlike in a Host header.
    if (!parts.valid || !parts.port || text.contains(QChar(u' ')))
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(parts.host))
        return std::nullopt;
    // No scope, and IPv4 only in its four-part form ("1.2.3" would mean 1.2.0.3).
    if (!address.scopeId().isEmpty()
        || (address.protocol() == QAbstractSocket::IPv4Protocol && parts.host.count(u'.') != 3))
        return std::nullopt;
    return Endpoint{address, *parts.port};
}

bool needsToken(const QHostAddress &address)
{
    return !address.isLoopback();
}

QString newToken()
{
    std::array<quint32, kTokenBytes / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), kTokenBytes);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool tokenMatches(QByteArrayView given, QByteArrayView expected)
{
    // Equal sizes also keep given[i] in range below. The loop gathers every byte's difference and
    // does not stop at the first one.
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

bool hostAllowed(QByteArrayView host, const Endpoint &bound, const QList<QHostAddress> &localAddresses)
{
    const HostParts parts = splitHost(host);
    // A Host without a port counts as 80, the HTTP default, and so matches only a server on port
    // 80. A missing header has an empty host and is already invalid.
    if (!parts.valid || parts.port.value_or(80) != bound.port)
        return false;
    // Has to come before setAddress, which takes address literals and would refuse this name.
    if (bound.address.isLoopback() && parts.host == u"localhost")
        return true;
    QHostAddress named;
    if (!named.setAddress(parts.host))
        return false;
    if (named.isEqual(bound.address, QHostAddress::TolerantConversion))
        return true;
    if (bound.address.isLoopback())
        return named.isEqual(QHostAddress(QHostAddress::LocalHost), QHostAddress::TolerantConversion);
    if (isAny(bound.address)) {
        for (const QHostAddress &local : localAddresses)
            if (named.isEqual(local, QHostAddress::TolerantConversion))
                return true;
    }
    return false;
}

QHostAddress shownAddress(const Endpoint &bound, const QList<QHostAddress> &localAddresses)
{
    if (!isAny(bound.address))
        return bound.address;
    for (const QHostAddress &local : localAddresses)
        if (local.protocol() == QAbstractSocket::IPv4Protocol && !local.isLoopback())
            return local;
    return QHostAddress(QHostAddress::LocalHost);
}

QString url(const QHostAddress &address, quint16 port, const QString &token)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? u'[' + address.toString() + u']'
        : address.toString();
    QString text = QStringLiteral("http://") + host + u':' + QString::number(port) + u'/';
    // The token goes in without percent-encoding, which suits the URL-safe alphabet of newToken.
    if (!token.isEmpty())
        text += QStringLiteral("?token=") + token;
    return text;
}

Verdict judge(const Request &request, const Endpoint &bound, const QList<QHostAddress> &localAddresses,
              const QString &token)
{
    if (!hostAllowed(request.host, bound, localAddresses))
        return {403};
    if (request.method != "GET")
        return {405};
    // An empty token switches this rule off. Otherwise a missing token and a wrong one get the
    // same 403.
    if (!token.isEmpty() && !(request.token && tokenMatches(*request.token, token.toLatin1())))
        return {403};
    // Paths must match exactly, so "/app.js/" ends in 404. Refusals leave resource at its default,
    // page, so callers must look at status first.
    if (request.path == u"/")
        return {200, Resource::page};
    if (request.path == u"/app.js")
        return {200, Resource::script};
    if (request.path == u"/app.css")
        return {200, Resource::style};
    if (request.path == u"/events")
        return {200, Resource::events};
    return {404};
}

} // namespace quorvel::LiveAccess
