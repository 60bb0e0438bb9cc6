#pragma once

#include <QProcess>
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
    const QString &address() const { return m_address; }
    const QString &error() const { return m_error; }

private:
    QProcess m_session;
    QString m_address;
    QString m_error;
};

} // namespace quorvel::test
