/*
 * Collects extra certificate authorities from PEM files and adds them to the default TLS
 * configuration whenever one is asked for.
 */
#include "TlsTrust.h"

#include <QFile>

namespace quorvel {

Expected<TlsTrust, QString> TlsTrust::withExtraAuthorities(const QStringList &pemFiles)
{
    TlsTrust trust;
    for (const QString &path : pemFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read the certificate authority file %1: %2").arg(path, file.errorString());
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        // fromData reports no error, only an empty list. One bad file fails the whole call, and
        // the authorities already read from earlier files are dropped with it.
        if (certificates.isEmpty())
            return QStringLiteral("no PEM certificate in %1").arg(path);
        trust.m_extraAuthorities += certificates;
    }
    return trust;
}

QSslConfiguration TlsTrust::configuration() const
{
    // A copy of the default: the additions reach only connections given this configuration, not
    // the whole program.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!m_extraAuthorities.isEmpty())
        configuration.addCaCertificates(m_extraAuthorities);
    return configuration;
}

} // namespace quorvel
