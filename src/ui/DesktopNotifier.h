#pragma once

#include "app/NewOneNotices.h"
#include "matching/Key.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#define QUORVEL_FREEDESKTOP_NOTIFICATIONS 1
#include <QDBusConnection>
#endif

namespace quorvel {

// Sends the desktop notification of a new one. On Linux and the BSDs through the freedesktop
// notification service (org.freedesktop.Notifications on the session bus), with the actions
// "call" (only when offered) and "default"; a newer notification of a station replaces its
// older one. Without a service on the bus the first failure is logged and later ones are
// silent. Elsewhere a tray message without actions.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";

    explicit DesktopNotifier(QObject *parent = nullptr);
    ~DesktopNotifier() override;

#ifdef QUORVEL_FREEDESKTOP_NOTIFICATIONS
    // The bus the service is asked on: the session bus (connected at the first notification)
    // unless given another.
    void useBus(const QDBusConnection &bus);
#endif

    // callAction: offer "Anrufen" / "Call" (double-click calls are on).
    void notify(const NewOneNotice &notice, bool callAction);
    // Whether a notification failed because no service answered.
    bool serviceMissing() const { return m_serviceMissing; }

signals:
    void callRequested(const quorvel::Key &station);
    void showRequested(const quorvel::Key &station);
    void notified(); // the service took a notification (or it failed): for waiting on it

private slots:
    void actionInvoked(uint id, const QString &action);

private:
#ifdef QUORVEL_FREEDESKTOP_NOTIFICATIONS
    struct Waiting {
        NewOneNotice notice;
        bool callAction = false;
    };

    QDBusConnection &bus();
    void listen();
    void send(const NewOneNotice &notice, bool callAction);
    std::optional<QDBusConnection> m_bus;
    // A station's newer notice replaces the older one by the id the service answered with, so
    // while a notice's Notify awaits that id, the station's next notice waits (only the newest).
    // call with an unanswered Notify → the notice that follows when it is answered, if any
    QHash<QString, std::optional<Waiting>> m_unanswered;
#endif
    QHash<uint, Key> m_stations;       // notification id → its station
    QHash<QString, uint> m_lastOfCall; // call → its latest notification
    bool m_serviceMissing = false;
};

} // namespace quorvel
