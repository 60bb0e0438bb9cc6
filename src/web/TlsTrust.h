#pragma once

#include "radio/Expected.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

namespace quorvel {

// The certificate authorities a TLS connection trusts: always the platform's own store, plus
// any extra authorities the user names in PEM files (the CA of a private broker or server).
// Certificates are checked by the platform's standard rules; nothing here turns checking off.
class TlsTrust final {
public:
    TlsTrust() = default;

    // Reads every PEM file; an unreadable file or one without a certificate gives the reason.
    static Expected<TlsTrust, QString> withExtraAuthorities(const QStringList &pemFiles);

    // The platform's default TLS configuration with the extra authorities added.
    QSslConfiguration configuration() const;
    const QList<QSslCertificate> &extraAuthorities() const { return m_extraAuthorities; }

private:
    QList<QSslCertificate> m_extraAuthorities;
};

} // namespace quorvel
