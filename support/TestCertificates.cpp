/*
 * Copies the build's certificate files into a temporary folder and makes a TLS server
 * configuration from them. The constructor throws unless all three copies succeed, so the paths
 * the getters give name existing files from then on.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace quorvel::test {

TestCertificates::TestCertificates()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for test certificates");
    // Copies of the build's files: a test may do with its folder what it likes.
    for (const char *name : {"ca.pem", "server.pem", "server.key"}) {
        const QString made = QStringLiteral(QUORVEL_TEST_CERTIFICATES_DIR "/") + QLatin1String(name);
        if (!QFile::copy(made, path(name)))
            throw std::runtime_error("cannot copy " + made.toStdString() + " (made by the build)");
    }
}

QSslConfiguration TestCertificates::serverConfiguration() const
{
    const auto read = [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        return file.readAll();
    };
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(read(serverCertificateFile()), QSsl::Pem));
    // The algorithm must match the file: an RSA key read as Ec would give a null key.
    configuration.setPrivateKey(QSslKey(read(serverKeyFile()), QSsl::Ec, QSsl::Pem));
    // This governs what the server asks of its clients; their own check of the server's
    // certificate is untouched.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace quorvel::test
