// Desktop notifications for a new one, against a notification server of the test's own on a
// private session bus, with the program's Reply checked on a loopback socket playing WSJT-X.

#include "DesktopFixture.h"

#include "app/App.h"
#include "common/Preferences.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"
#include "ui/DesktopNotifier.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace quorvel::test {

// Plays the desktop's notification service: records every Notify and hands out ids.
class NotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };
    QList<Notification> received;

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        const uint id = replaces != 0 ? replaces : ++m_lastId;
        received.append({app, replaces, icon, summary, body, actions, hints, timeout, id});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    uint m_lastId = 40;
};

} // namespace quorvel::test

namespace {

int g_missingServiceLogs = 0;
QtMessageHandler g_previousHandler = nullptr;

void countMissingService(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(u"no desktop notification service"))
        ++g_missingServiceLogs;
    g_previousHandler(type, context, message);
}

class NotificationTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        const QString missing = PrivateSessionBus::missing();
        ASSERT_TRUE(missing.isEmpty()) << "needs " << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        startOn20m();
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("quorvel"));
    }

    // The server takes the service's name, the program asks on the same private bus.
    void serve()
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notification-server"));
        ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
        ASSERT_TRUE(connection.registerObject(DesktopNotifier::kPath, &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(DesktopNotifier::kService));
        useBus();
    }

    void useBus()
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("quorvel"));
        ASSERT_TRUE(connection.isConnected());
        desktop().notifier().useBus(connection);
    }

    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopNotifier::kPath,
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("notification-server")).send(signal));
    }

    // A decode of the station and its report of us: a two-way match.
    void match(const QString &call, const QString &grid, const QString &band = "20m")
    {
        send(h.decode("CQ " + call + ' ' + grid, -10));
        spot(call, -7, 10, band);
    }

    // Whether the server holds just these notifications once whatever the refreshes so far sent
    // has arrived: one connection's messages arrive in order, so a call sent after them and
    // answered means every Notify before it was received.
    bool settles(qsizetype notifications)
    {
        QDBusMessage ping = QDBusMessage::createMethodCall(DesktopNotifier::kService, DesktopNotifier::kPath,
                                                           QStringLiteral("org.freedesktop.Notifications"),
                                                           QStringLiteral("GetCapabilities"));
        const QDBusPendingCall answer = QDBusConnection(QStringLiteral("quorvel")).asyncCall(ping);
        return waitUntil([&] { return answer.isFinished(); }) && !answer.isError()
            && server.received.size() == notifications;
    }

    PrivateSessionBus bus;
    NotificationServer server;
};

} // namespace

TEST_F(NotificationTest, ANewCountryMatchIsNotifiedOnceADayInTheInterfaceLanguage)
{
    serve();
    QSignalSpy answered(&desktop().notifier(), &DesktopNotifier::notified);
    EXPECT_TRUE(settings().notifyNewCountry()->isChecked()) << "on unless switched off";
    EXPECT_FALSE(settings().notifyNewBand()->isChecked());
    app().table().setReplyEnabled(true);

    // A known entity makes no notification.
    app().dxcc().setConfirmed(app().dxcc().resolve(u"K1ABC")->entity.id, u"20m", true);
    match("K1ABC", "FN42");
    match("JA1ABC", "PM95");
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    const NotificationServer::Notification &first = server.received.first();
    EXPECT_EQ(first.app, u"Quorvel");
    EXPECT_EQ(first.icon, u"org.quorvel.Quorvel");
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.summary, u"Neues DXCC: Japan");
    EXPECT_EQ(first.body, u"JA1ABC hört dich mit -7 dB auf 20m · du empfängst -10 dB");
    EXPECT_EQ(first.actions, (QStringList{"call", "Anrufen", "default", "Anzeigen"}));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), u"org.quorvel.Quorvel");
    EXPECT_EQ(first.timeout, -1);

    // The same station again the same day: nothing more.
    h.clock().advance(30s);
    match("JA1ABC", "PM95");
    app().table().refresh();
    EXPECT_TRUE(settles(1));

    // In English, without calls: the actions offer only to show it.
    desktop().changeLanguage(1);
    app().table().setReplyEnabled(false);
    match("VK2ABC", "QF56");
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));
    EXPECT_EQ(server.received[1].summary, u"New DXCC: Australia");
    EXPECT_EQ(server.received[1].body, u"VK2ABC hears you at -7 dB on 20m · you receive -10 dB");
    EXPECT_EQ(server.received[1].actions, (QStringList{"default", "Show"}));
    // The id a newer notification replaces is the one the service answered with.
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 2; }));

    // The same station on another band replaces its older notification.
    send(statusDatagram(7074000, "FT8"));
    match("VK2ABC", "QF56", "40m");
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 3; }));
    EXPECT_EQ(server.received[2].replaces, server.received[1].id);
    EXPECT_EQ(server.received[2].summary, u"New DXCC: Australia");

    // Switched off in the settings window: a new country goes unannounced, and it stays off.
    QTest::mouseClick(settings().notifyNewCountry(), Qt::LeftButton);
    EXPECT_FALSE(h.preferences().boolean("notifyNewCountry"));
    EXPECT_EQ(h.preferences().value("notifyNewCountry"), QVariant(false));
    match("ZS6ABC", "KG44", "40m");
    EXPECT_TRUE(settles(3));
    EXPECT_EQ(settings().notifyNewCountry()->text(), u"Notify on a new country");
    EXPECT_EQ(settings().notifyNewBand()->text(), u"… also on a new band");
}

TEST_F(NotificationTest, ActionsCallTheStationOrShowItsRowWhileItIsListed)
{
    serve();
    app().table().setReplyEnabled(true);
    match("JA1ABC", "PM95");
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    const uint id = server.received.first().id;

    table().clearSelection();
    invoke(id, "default");
    ASSERT_TRUE(waitUntil([&] { return table().selectionModel()->selectedRows().size() == 1; }));
    EXPECT_EQ(table().selectionModel()->selectedRows().first().row(), rowOf("JA1ABC"));

    // The Reply of the station's decode, as a double-click sends it: WSJT-X's magic, schema 2,
    // message type 4 (Reply), then the decode's fields.
    invoke(id, "call");
    ASSERT_TRUE(waitUntil([&] { return main().localLine()->text().startsWith(u"Anrufauftrag für JA1ABC an 127.0.0.1:"); }))
        << main().localLine()->text().toStdString();
    const auto reply = wsjtx.receive(5s);
    ASSERT_TRUE(reply) << "the call action sends the Reply";
    EXPECT_EQ(reply->bytes, app().table().routes().value(Key{"JA1ABC", "20m", "FT8"}).packet);
    ASSERT_GE(reply->bytes.size(), 12);
    EXPECT_EQ(qFromBigEndian<quint32>(reply->bytes.constData()), 0xadbccbdau);
    EXPECT_EQ(qFromBigEndian<quint32>(reply->bytes.constData() + 4), 2u);
    EXPECT_EQ(qFromBigEndian<quint32>(reply->bytes.constData() + 8), 4u);
    EXPECT_TRUE(reply->bytes.contains("CQ JA1ABC PM95"));
    EXPECT_EQ(reply->port, h.port());

    // Another program's notification is none of ours. The bus delivers signals in order, so once
    // the action on our own notification behind it has shown its row, the other one was handled.
    const Bilingual before = app().reception().status();
    invoke(id + 1000, "call");
    table().clearSelection();
    invoke(id, "default");
    ASSERT_TRUE(waitUntil([&] { return table().selectionModel()->selectedRows().size() == 1; }));
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "no Reply for another program's notification";
    EXPECT_EQ(app().reception().status(), before);

    // Gone from the table: nothing but a status line.
    h.clock().advance(50s);
    app().table().refresh();
    ASSERT_EQ(rowOf("JA1ABC"), -1);
    invoke(id, "call");
    ASSERT_TRUE(waitUntil([&] { return main().localLine()->text() == u"JA1ABC ist nicht mehr in der Liste."; }))
        << main().localLine()->text().toStdString();
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "a station that is gone is not called";
    app().reception().showStatus(Bilingual{QStringLiteral("–"), QStringLiteral("–")});
    invoke(id, "default");
    ASSERT_TRUE(waitUntil([&] { return main().localLine()->text() == u"JA1ABC ist nicht mehr in der Liste."; }));
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty());
}

TEST_F(NotificationTest, NoticesOfAStationInQuickSuccessionReplaceEachOther)
{
    // One refresh can bring a station's new band on two bands, before the service has answered
    // the first Notify with the id the next one must replace.
    serve();
    QSignalSpy answered(&desktop().notifier(), &DesktopNotifier::notified);
    const auto notice = [](const QString &call, const QString &band, int snr) {
        return NewOneNotice{.key = Key{call, band, "FT8"}, .entity = "Japan", .need = Needed::newBand,
                            .theyHearYou = snr, .youHearThem = -10};
    };
    DesktopNotifier &notifier = desktop().notifier();
    notifier.notify(notice("JA1ABC", "20m", -7), false);
    notifier.notify(notice("JA1ABC", "40m", -8), false);
    notifier.notify(notice("JA1XYZ", "20m", -9), false); // another station goes out at once
    notifier.notify(notice("JA1ABC", "15m", -11), false);
    ASSERT_TRUE(waitUntil([&] { return answered.count() >= 3; }));
    ASSERT_TRUE(settles(3)) << "the 40m notice was already outdated when its turn came";
    const auto &received = server.received;
    EXPECT_EQ(received[0].replaces, 0u);
    EXPECT_TRUE(received[0].body.startsWith(u"JA1ABC hört dich mit -7 dB auf 20m"));
    EXPECT_EQ(received[1].replaces, 0u);
    EXPECT_TRUE(received[1].body.startsWith(u"JA1XYZ")) << received[1].body.toStdString();
    EXPECT_EQ(received[2].replaces, received[0].id) << "the newest replaces the one on the screen";
    EXPECT_TRUE(received[2].body.startsWith(u"JA1ABC hört dich mit -11 dB auf 15m")) << received[2].body.toStdString();

    // Its actions now belong to the newest notice's station and band.
    QSignalSpy shown(&notifier, &DesktopNotifier::showRequested);
    invoke(received[2].id, "default");
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(shown.first().first().value<Key>(), (Key{"JA1ABC", "15m", "FT8"}));
}

TEST_F(NotificationTest, WithoutAServiceTheFailureIsLoggedOnceAndTheTableGoesOn)
{
    useBus(); // nobody owns the service's name on this bus
    g_missingServiceLogs = 0;
    g_previousHandler = qInstallMessageHandler(countMissingService);
    QSignalSpy tried(&desktop().notifier(), &DesktopNotifier::notified);
    match("JA1ABC", "PM95");
    match("VK2ABC", "QF56");
    const bool bothTried = waitUntil([&] { return tried.count() == 2; });
    qInstallMessageHandler(g_previousHandler);
    ASSERT_TRUE(bothTried);
    EXPECT_TRUE(desktop().notifier().serviceMissing());
    EXPECT_EQ(g_missingServiceLogs, 1);
    EXPECT_GE(rowOf("JA1ABC"), 0);
    EXPECT_GE(rowOf("VK2ABC"), 0);
}

#include "NotificationTest.moc"
