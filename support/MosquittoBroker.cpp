/*
 * Runs mosquitto as a child process and waits until it can be used. start() settles the ports,
 * writes the configuration, launches the process and probes both listeners; a broker that does not
 * come up is stopped and tried again. The ports outlive kill() and stop(), so a later start()
 * brings the broker back at the same address. Its output gathers in m_log, which also explains
 * failed starts.
 */
#include "MosquittoBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace quorvel::test {

namespace {

// Lets the system pick a port and gives it up again when the probe goes, so the broker can bind
// it. Gives 0 when the probe cannot listen.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A completed TCP connection is enough; neither TLS nor MQTT is spoken.
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

constexpr int kStartAttempts = 5;

} // namespace

MosquittoBroker::MosquittoBroker(const TestCertificates &certificates, Options options)
    : m_certificates(certificates), m_options(options)
{
    // Error output joins standard output, so log() holds both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

QUrl MosquittoBroker::webSocketUrl() const
{
    return QUrl(QStringLiteral("wss://127.0.0.1:%1/mqtt").arg(m_webSocketPort));
}

bool MosquittoBroker::start()
{
    if (isRunning())
        return true;
    // Read before the loop, which sets the ports itself. A first start takes new ports at every
    // attempt, in case another program got one in between; a restart keeps its ports and only
    // pauses before attempts after the first.
    const bool firstStart = m_webSocketPort == 0;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (firstStart || attempt > 0) {
            if (firstStart) {
                m_webSocketPort = freeLoopbackPort();
                m_mqttPort = freeLoopbackPort();
            } else {
                QThread::msleep(200); // a restart on the same ports: let the old sockets go
            }
        }
        if (!writeConfiguration())
            return false;
        m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_dir.filePath("mosquitto.conf")});
        // A program that cannot be launched ends the start at once; only a broker that launched
        // but did not come up is tried again.
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("cannot start mosquitto: ") + m_process.errorString();
            return false;
        }
        if (waitUntilListening())
            return true;
        // Ends a broker that runs without listening, as the next attempt needs the process object
        // free; does nothing if it already ended.
        stop();
    }
    return false;
}

bool MosquittoBroker::writeConfiguration()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the broker");
        return false;
    }
    QFile file(m_dir.filePath("mosquitto.conf"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the broker configuration: ") + file.errorString();
        return false;
    }
    QByteArray config;
    // Run as root, mosquitto drops to the user "mosquitto", which cannot read the test's key.
    if (geteuid() == 0)
        config += "user root\n";
    // With per-listener settings allow_anonymous holds only for the listener it follows. Otherwise
    // refusing WebSocket clients would also shut out publish(), which gives no user name.
    config += "per_listener_settings true\n"
              "persistence false\n"
              "log_dest stdout\n"
              "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
    config += "listener " + QByteArray::number(m_mqttPort) + " 127.0.0.1\n"
              "allow_anonymous true\n";
    // The WebSocket listener takes an interface name, not an address: "lo" keeps it on loopback.
    config += "listener " + QByteArray::number(m_webSocketPort) + " lo\n"
              "protocol websockets\n"
              "certfile " + m_certificates.serverCertificateFile().toUtf8() + "\n"
              "keyfile " + m_certificates.serverKeyFile().toUtf8() + "\n";
    config += m_options.refuseWebSocketClients ? "allow_anonymous false\n" : "allow_anonymous true\n";
    file.write(config);
    return file.flush();
}

bool MosquittoBroker::waitUntilListening()
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Checked before the ports, so a broker that ended, for example over a port in use, fails
        // at once and not after ten seconds.
        if (!isRunning()) {
            m_error = QStringLiteral("mosquitto ended: ") + QString::fromUtf8(log());
            return false;
        }
        if (accepts(m_mqttPort) && accepts(m_webSocketPort))
            return true;
        // Paces the loop, waking early on output, and lets QProcess notice the end of the process
        // without an event loop.
        m_process.waitForReadyRead(50);
    }
    m_error = QStringLiteral("mosquitto does not listen: ") + QString::fromUtf8(log());
    return false;
}

void MosquittoBroker::kill()
{
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
    log();
}

void MosquittoBroker::stop()
{
    if (!isRunning())
        return;
    m_process.terminate();
    // A broker still running five seconds after SIGTERM is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    log();
}

QByteArray MosquittoBroker::log()
{
    // readAll empties the process's buffer, so output is added once; m_log runs on across
    // restarts.
    m_log += m_process.readAll();
    return m_log;
}

bool MosquittoBroker::publish(const QString &topic, const QByteArray &payload)
{
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList args{QStringLiteral("-h"), host(), QStringLiteral("-p"), QString::number(m_mqttPort),
                           QStringLiteral("-q"), QStringLiteral("0"), QStringLiteral("-t"), topic, QStringLiteral("-s")};
    publisher.start(QStringLiteral("mosquitto_pub"), args);
    if (!publisher.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start mosquitto_pub: ") + publisher.errorString();
        return false;
    }
    publisher.write(payload);
    // With -s the message is all of standard input, so mosquitto_pub sends only once the input
    // ends. The channel closes after the payload is written.
    publisher.closeWriteChannel();
    if (!publisher.waitForFinished(10000) || publisher.exitStatus() != QProcess::NormalExit
        || publisher.exitCode() != 0) {
        m_error = QStringLiteral("mosquitto_pub failed: ") + QString::fromUtf8(publisher.readAll());
        return false;
    }
    return true;
}

} // namespace quorvel::test
