#include "CallbookLink.h"

namespace quorvel {

QUrl callbookURL(const QString &host, const QString &call)
{
    if (host.isEmpty() || call.isEmpty())
        return QUrl();
    // The characters a path segment may hold besides the unreserved ones.
    const QByteArray path = QUrl::toPercentEncoding(call, "!$&'()*+,;=:@");
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/db/") + QString::fromLatin1(path), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

} // namespace quorvel
