#pragma once

#include "TestCertificates.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace quorvel::test {

// Debian's mosquitto on loopback for integration tests: a WebSocket listener under TLS (the
// certificates of a TestCertificates, which clients trust explicitly) and a plain MQTT listener
// through which the test publishes with mosquitto_pub. Stopped and killed by its process id;
// restarts on the same ports, so a client can find it again.
class MosquittoBroker final {
public:
    struct Options {
        // Refuse clients of the WebSocket listener (CONNACK return code 5), as a broker that
        // wants a password does.
        bool refuseWebSocketClients = false;
    };

    MosquittoBroker(const TestCertificates &certificates, Options options);
    explicit MosquittoBroker(const TestCertificates &certificates) : MosquittoBroker(certificates, Options()) {}
    ~MosquittoBroker();

    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    // Starts the broker and waits until both listeners accept connections. The first start
    // picks free ports; later ones reuse them. Gives false and keeps the reason in error().
    bool start();
    // SIGKILL, as a crash or a pulled cable looks to a client; waits for the process to end.
    void kill();
    // SIGTERM and wait.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    quint16 webSocketPort() const { return m_webSocketPort; }
    quint16 mqttPort() const { return m_mqttPort; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // wss://127.0.0.1:port/mqtt
    QUrl webSocketUrl() const;

    // Publishes one message with QoS 0 through the plain listener (mosquitto_pub; the payload
    // goes through standard input, so any bytes pass). Gives false and sets error() on failure.
    bool publish(const QString &topic, const QByteArray &payload);

    QString error() const { return m_error; }
    // What the broker wrote so far (for failure messages).
    QByteArray log();

private:
    bool writeConfiguration();
    bool waitUntilListening();

    const TestCertificates &m_certificates;
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_webSocketPort = 0;
    quint16 m_mqttPort = 0;
    QByteArray m_log;
    QString m_error;
};

} // namespace quorvel::test
