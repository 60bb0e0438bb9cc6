/*
 * Runs a keyring daemon on a private bus with a temporary home, and hands out the environment that
 * leads to both. start() makes the folders, runs the script through PrivateSessionBus and splits
 * its READY text into the daemon's process id and the bus address. freeze() and thaw() need that
 * id, and environment() and useInThisProcess() need the address, so start() comes first.
 */
#include "SecretService.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>

namespace quorvel::test {

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs inside the private session: starts the keyring with the password from the environment,
// waits until it owns its bus name, reports the bus and then lives until its input closes.
const char *const kSessionScript = R"(
printf '%s' "$KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$keyring" 2>/dev/null; then
        echo "FAILED gnome-keyring-daemon did not appear on the bus"
        kill "$keyring" 2>/dev/null
        exit 1
    fi
    sleep 0.05
done
echo "READY $keyring $DBUS_SESSION_BUS_ADDRESS"
read -r _ || true
kill "$keyring" 2>/dev/null
wait "$keyring" 2>/dev/null
exit 0
)";

} // namespace

SecretService::SecretService() = default;

// Members go in reverse order of declaration: m_bus ends the session first, then m_dir removes the
// folder the daemon kept its files in.
SecretService::~SecretService() = default;

QString SecretService::missing()
{
    QStringList absent;
    for (const char *program : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon", "sh"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            absent.append(QString::fromLatin1(program));
    // With version 0 the loader looks for the runtime library libsecret-1.so.0, so the development
    // package is not needed.
    QLibrary libsecret(u"secret-1"_s, 0);
    if (!libsecret.load())
        absent.append(u"libsecret-1"_s);
    return absent.join(u", "_s);
}

QProcessEnvironment SecretService::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home());
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path() + u"/run"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home() + u"/.local/share"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home() + u"/.config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home() + u"/.cache"_s);
    environment.remove(u"XDG_CURRENT_DESKTOP"_s);
    environment.remove(u"DESKTOP_SESSION"_s);
    // Known only after start(); until then the copy keeps the caller's address, which
    // startScript() takes out.
    if (!m_busAddress.isEmpty())
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    return environment;
}

bool SecretService::start()
{
    if (!m_dir.isValid() || !QDir().mkpath(home()) || !QDir().mkpath(m_dir.path() + u"/run"_s)) {
        m_error = u"cannot make the temporary home folder"_s;
        return false;
    }
    // The XDG base directory specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(m_dir.path() + u"/run"_s,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = this->environment();
    // Put into this local copy only, so environment() never passes the password on to other
    // children.
    environment.insert(u"KEYRING_PASSWORD"_s, u"throw-away-%1"_s.arg(QCoreApplication::applicationPid()));
    if (!m_bus.startScript(QString::fromLatin1(kSessionScript), environment, u"gnome-keyring-daemon"_s)) {
        m_error = m_bus.error();
        return false;
    }
    // "<daemon's process id> <bus address>"
    const QString &ready = m_bus.ready();
    // "4242 unix:path=/tmp/bus" has its blank at 4, which gives m_daemon 4242 and the rest as the
    // address. Text that is no number gives 0, and start() fails.
    const qsizetype blank = ready.indexOf(u' ');
    m_daemon = ready.left(blank).toLongLong();
    m_busAddress = ready.mid(blank + 1);
    return m_daemon > 0;
}

bool SecretService::freeze()
{
    // The test for a positive id matters: kill() with 0 would stop the caller's whole process
    // group, the test included.
    return m_daemon > 0 && ::kill(pid_t(m_daemon), SIGSTOP) == 0;
}

bool SecretService::thaw()
{
    return m_daemon > 0 && ::kill(pid_t(m_daemon), SIGCONT) == 0;
}

void SecretService::useInThisProcess() const
{
    const QProcessEnvironment environment = this->environment();
    for (const QString &name : {u"HOME"_s, u"XDG_RUNTIME_DIR"_s, u"XDG_DATA_HOME"_s, u"XDG_CONFIG_HOME"_s,
                                u"XDG_CACHE_HOME"_s, u"DBUS_SESSION_BUS_ADDRESS"_s})
        qputenv(name.toUtf8().constData(), environment.value(name).toUtf8());
    // The loop above only sets variables, so those that environment() removed from its copy must
    // be unset here by hand.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
}

QStringList filesContaining(const QString &folder, const QByteArray &needle)
{
    QStringList found;
    // Hidden is needed to get into folders such as .local and .config, where the private home
    // keeps its data.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found.append(file.fileName());
    }
    return found;
}

} // namespace quorvel::test
