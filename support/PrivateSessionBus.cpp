/*
 * Runs a shell script inside dbus-run-session and takes the first line it prints as the sign that
 * the session is up. start() is startScript() with a script that prints the bus address, so both
 * share one wait and leave their outcome in m_ready or m_error. The child lives on until its input
 * closes, which the destructor sees to.
 */
#include "PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace quorvel::test {

using namespace Qt::Literals::StringLiterals;

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_session.state() == QProcess::NotRunning)
        return;
    // The script's read meets the end of input, so the shell and then the session end by
    // themselves; killing is for one that hangs.
    m_session.closeWriteChannel();
    if (!m_session.waitForFinished(5000)) {
        m_session.kill();
        m_session.waitForFinished(5000);
    }
}

QString PrivateSessionBus::missing()
{
    return QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty() ? u"dbus-run-session"_s : QString();
}

bool PrivateSessionBus::start()
{
    // Reports the address, then lives until its input closes.
    if (!startScript(u"echo \"READY $DBUS_SESSION_BUS_ADDRESS\"; read -r _ || true"_s,
                     QProcessEnvironment::systemEnvironment(), u"a bus address"_s))
        return false;
    m_address = m_ready;
    return true;
}

bool PrivateSessionBus::startScript(const QString &script, QProcessEnvironment environment, const QString &what)
{
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    m_session.setProcessEnvironment(environment);
    m_session.setProcessChannelMode(QProcess::SeparateChannels);
    m_session.start(u"dbus-run-session"_s, {u"--"_s, u"sh"_s, u"-c"_s, script});
    if (!m_session.waitForStarted(10000)) {
        m_error = u"dbus-run-session did not start: "_s + m_session.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_session.canReadLine()) {
            const QString line = QString::fromUtf8(m_session.readLine()).trimmed();
            // An empty text leaves just "READY" after trimmed(), which fails here and counts as
            // unexpected output.
            if (line.startsWith(u"READY "_s) && line.size() > 6) {
                m_ready = line.mid(6);
                return true;
            }
            m_error = u"unexpected output: "_s + line;
            return false;
        }
        // Looked at only after canReadLine(), so a line printed right before the exit is still
        // read.
        if (m_session.state() == QProcess::NotRunning) {
            m_error = u"the session ended: "_s + QString::fromUtf8(m_session.readAllStandardError());
            return false;
        }
        m_session.waitForReadyRead(100);
    }
    m_error = u"no answer with "_s + what + u" within 20 s"_s;
    return false;
}

} // namespace quorvel::test
