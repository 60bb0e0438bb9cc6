#pragma once

#include "PrivateSessionBus.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::test {

// A real Secret Service for keychain tests: a private D-Bus session (dbus-run-session) with
// gnome-keyring-daemon, its login keyring made and unlocked with a throw-away password, and a
// home folder of its own in a temporary folder. Nothing of the machine's own session is used.
// Ended by closing the session's input (the daemon is ended by its process id), or killed by
// the session's process id.
class SecretService final {
public:
    SecretService();
    ~SecretService();

    SecretService(const SecretService &) = delete;
    SecretService &operator=(const SecretService &) = delete;

    // The programs or libraries this machine lacks for it ("dbus-run-session", "libsecret-1"…),
    // or empty when it can run.
    static QString missing();

    // Starts the session and waits until the keyring answers on the bus. Gives false and keeps
    // the reason in error().
    bool start();
    QString error() const { return m_error; }

    // unix:path=... of the private bus.
    const QString &busAddress() const { return m_busAddress; }
    // The home folder the keyring keeps its files in.
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // Stops the keyring daemon where it is and lets it go on: while frozen the service is on
    // the bus and takes requests but answers none, as one waiting on an unlock prompt.
    bool freeze();
    bool thaw();
    // Points this process at the private bus and home; call before the first keychain use.
    void useInThisProcess() const;
    // The environment for a child process that should use the private bus and home.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
    PrivateSessionBus m_bus;
    QString m_busAddress;
    qint64 m_daemon = 0; // gnome-keyring-daemon's process id
    QString m_error;
};

// The files below folder whose bytes contain needle: where a secret must never turn up.
QStringList filesContaining(const QString &folder, const QByteArray &needle);

} // namespace quorvel::test
