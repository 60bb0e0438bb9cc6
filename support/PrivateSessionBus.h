#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quorvel::test {

// A D-Bus session bus of the test's own (dbus-run-session), so that nothing of the machine's
// session is seen or touched. Ended by closing its input, or killed by its process id.
class PrivateSessionBus final {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when dbus-run-session is there; otherwise what is missing.
    static QString missing();

    // Starts the bus and waits for its address; false with the reason in error().
    bool start();
    // Starts the bus with `sh -c script` in it, in environment (without the caller's bus), and
    // waits until the script prints "READY <text>"; the script then lives until its input
    // closes. ready() is that text. what names the awaited thing in error().
    bool startScript(const QString &script, QProcessEnvironment environment, const QString &what);
    const QString &address() const { return m_address; }
    const QString &ready() const { return m_ready; }
    const QString &error() const { return m_error; }

private:
    QProcess m_session;
    QString m_address;
    QString m_ready;
    QString m_error;
};

} // namespace quorvel::test
