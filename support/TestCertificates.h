#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1 and
// localhost, made once by the build with the openssl command (MakeTestCertificates.cmake) and
// copied into a temporary folder that goes away with the object. Clients trust the authority
// explicitly; nothing turns certificate checking off.
class TestCertificates final {
public:
    TestCertificates(); // throws std::runtime_error when the build's files cannot be copied

    QString caFile() const { return path("ca.pem"); }
    QString serverCertificateFile() const { return path("server.pem"); }
    QString serverKeyFile() const { return path("server.key"); }
    QString directory() const { return m_dir.path(); }
    // What a loopback TLS server of a test presents: the server certificate and its key; clients
    // present no certificate.
    QSslConfiguration serverConfiguration() const;

private:
    QString path(const char *name) const { return m_dir.path() + u'/' + QLatin1String(name); }

    QTemporaryDir m_dir;
};

} // namespace quorvel::test
