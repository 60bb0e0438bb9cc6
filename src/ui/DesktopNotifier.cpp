/*
 * Turns a notice into a desktop notification, by a Notify call on the session bus or, in the other
 * build, by a tray balloon. On the bus a station has one call under way at a time: notify sends at
 * once, or parks the notice until the answer is in. The answered id is kept both ways, from call
 * to id for replacing and from id to station for clicks, and then the parked notice goes out. A
 * clicked action comes back through actionInvoked, which finds the station by id and emits the
 * matching signal.
 */
#include "DesktopNotifier.h"

#include "Icons.h"
#include "UiLogging.h"

#include "common/UIStrings.h"

#ifdef QUORVEL_FREEDESKTOP_NOTIFICATIONS
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusError>
#else
#include <QSystemTrayIcon>
#endif

#include <QVariantMap>

namespace quorvel {

namespace {

const QString kAppName = QStringLiteral("Quorvel");
// The name of the desktop entry and of the icon it installs.
const QString kDesktopEntry = QStringLiteral("org.quorvel.Quorvel");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

#ifdef QUORVEL_FREEDESKTOP_NOTIFICATIONS

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

DesktopNotifier::~DesktopNotifier() = default;

QDBusConnection &DesktopNotifier::bus()
{
    // Not before a notification is due: a program that never notifies never touches the bus.
    if (!m_bus) {
        m_bus = QDBusConnection::sessionBus();
        listen();
    }
    return *m_bus;
}

void DesktopNotifier::useBus(const QDBusConnection &bus)
{
    // The old bus must go quiet first: ids are counted by each service for itself, so a click
    // there could hit a station notified on the new bus.
    if (m_bus)
        m_bus->disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath), kInterface,
                          QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint,QString)));
    m_bus = bus;
    m_stations.clear();
    m_lastOfCall.clear();
    m_unanswered.clear();
    m_serviceMissing = false;
    listen();
}

void DesktopNotifier::listen()
{
    // Without a connection nothing is subscribed, and the Notify call fails in its reply handler.
    // The slot is named as text, so its signature here has to follow the declaration.
    if (m_bus->isConnected())
        m_bus->connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), kInterface,
                      QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint,QString)));
}

void DesktopNotifier::notify(const NewOneNotice &notice, bool callAction)
{
    // An entry means a Notify is unanswered. Of three quick notices A, B and C for one station, A
    // is sent, B is parked and C overwrites B, so B is never shown.
    if (const auto unanswered = m_unanswered.find(notice.key.call); unanswered != m_unanswered.end()) {
        *unanswered = Waiting{notice, callAction};
        return;
    }
    send(notice, callAction);
}

void DesktopNotifier::send(const NewOneNotice &notice, bool callAction)
{
    // The list holds pairs of key and label; the key is what ActionInvoked hands back, the label
    // is what the operator reads.
    QStringList actions;
    if (callAction)
        actions << QStringLiteral("call") << dxText(QStringLiteral("Anrufen"), QStringLiteral("Call"));
    actions << QStringLiteral("default") << dxText(QStringLiteral("Anzeigen"), QStringLiteral("Show"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    // An id of 0 asks the service for a new notification instead of a replacement.
    const uint replaces = m_lastOfCall.value(notice.key.call, 0);

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       kInterface, QStringLiteral("Notify"));
    // The types and their order form the D-Bus signature of Notify, hence the exact uint and
    // qint32. The closing −1 leaves the display time to the service.
    call << kAppName << replaces << kDesktopEntry << notice.summary().shown() << notice.body().shown() << actions
         << hints << qint32(-1);
    // Asynchronous: the table never waits for the desktop.
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    const Key station = notice.key;
    // Marks the call as under way with nothing parked yet. The finished signal comes later from
    // the event loop, so the entry is in place before the handler takes it.
    m_unanswered.insert(station.call, std::nullopt);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, station, replaces](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Taken out on success and failure alike, so a failed call does not hold back the
        // station's later notices.
        const std::optional<Waiting> next = m_unanswered.take(station.call);
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (!m_serviceMissing)
                qCWarning(lcUi) << "no desktop notification service:" << reply.error().name() << reply.error().message();
            m_serviceMissing = true;
        } else {
            // Remove before insert: a service that replaces answers with the same id, so with 7
            // replaced by 7 the other order would delete the new entry.
            m_stations.remove(replaces);
            m_stations.insert(reply.value(), station);
            m_lastOfCall.insert(station.call, reply.value());
        }
        emit notified();
        if (next)
            send(next->notice, next->callAction);
    });
}

#else

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const NewOneNotice &notice, bool)
{
    // The tray's balloon has no actions.
    static QSystemTrayIcon *tray = [] {
        auto *icon = new QSystemTrayIcon(Icons::applicationIcon());
        // A hidden tray icon shows no messages.
        icon->show();
        return icon;
    }();
    tray->showMessage(notice.summary().shown(), notice.body().shown(), Icons::applicationIcon());
    emit notified();
}

#endif

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    const auto station = m_stations.constFind(id);
    if (station == m_stations.cend())
        return; // another program's notification
    if (action == u"call")
        emit callRequested(*station);
    else if (action == u"default")
        emit showRequested(*station);
}

} // namespace quorvel
