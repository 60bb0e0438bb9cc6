/*
 * Follows a snapshot from LiveSnapshot to an open page: liveSnapshotJson() turns it into one line
 * of JSON, liveEvent() frames it, and LiveView publishes it through its server. The service tests
 * also switch the view on and off and compare what runs with what Preferences holds. Each of them
 * has its own temporary directory, so no setting carries over to the next.
 */
#include "HttpClient.h"
#include "common/Preferences.h"
#include "liveview/LiveSnapshotJson.h"
#include "liveview/LiveView.h"
#include "support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

quint16 freeTcpPort()
{
    // The probe closes on return, which frees the port for the caller but does not reserve it; 0
    // means that listening failed.
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHost), 0) ? probe.serverPort() : 0;
}

LiveSnapshot snapshotWithOneRow(bool english)
{
    // themSNR is never set here, and the JSON test relies on that to see a null.
    LiveSnapshot snapshot;
    snapshot.english = english;
    snapshot.count = QStringLiteral("1 match");
    snapshot.reportMinutes = 7;
    LiveRow row;
    row.call = QStringLiteral("JA1XYZ");
    row.style = QStringLiteral("green");
    row.you = QStringLiteral("-12 dB · 5 s ago");
    row.youSNR = -12;
    row.marginDB = 9;
    row.needed = 2;
    row.activity = QStringLiteral("pota");
    snapshot.rows = {row};
    return snapshot;
}

TEST(LiveSnapshotJson, CarriesTheRowsTheNumbersToSortByAndThePagesTexts)
{
    const QByteArray json = liveSnapshotJson(snapshotWithOneRow(true));
    EXPECT_FALSE(json.contains('\n')) << "one data line of an event";
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root["lang"], "en");
    EXPECT_EQ(root["status"]["reportMinutes"], 7);
    const QJsonObject row = root["rows"].toArray().at(0).toObject();
    EXPECT_EQ(row["call"], "JA1XYZ");
    EXPECT_EQ(row["youSNR"], -12);
    EXPECT_TRUE(row["themSNR"].isNull()) << "no report: sorted after the others";
    EXPECT_EQ(row["marginDB"], 9);
    EXPECT_EQ(row["activity"], "pota");
    EXPECT_EQ(root["texts"]["you"], "You receive them");
    EXPECT_EQ(root["texts"]["margin"], "Margin");

    // The same row with the other language flag: the language code and the texts must both change.
    const QJsonObject german = QJsonDocument::fromJson(liveSnapshotJson(snapshotWithOneRow(false))).object();
    EXPECT_EQ(german["lang"], "de");
    EXPECT_EQ(german["texts"]["you"], "Du empfängst ihn");
    EXPECT_EQ(german["texts"]["margin"], "Reserve");

    // The empty line ends an event, and EventStream::lastEvent() looks for it to know that an
    // event is complete.
    EXPECT_EQ(liveEvent("{}"), "data: {}\n\n");

    // Texts that JSON must escape arrive intact, and an event stays one line.
    LiveSnapshot awkward = snapshotWithOneRow(true);
    // Quotes, a backslash, control characters, an umlaut and an emoji, which takes two UTF-16
    // units in a QString. Comparing after parsing leaves open which way of escaping is used.
    awkward.rows[0].entity = QStringLiteral("St. \"Quoted\" \\ Island\nnext\tline \u0001 Ü 🌲");
    awkward.reception = QStringLiteral("line\r\nbreak");
    const QByteArray escaped = liveSnapshotJson(awkward);
    EXPECT_FALSE(escaped.contains('\n'));
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(escaped, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << escaped.constData();
    EXPECT_EQ(parsed["rows"].toArray().at(0)["entity"].toString(), awkward.rows[0].entity);
    EXPECT_EQ(parsed["status"]["reception"].toString(), awkward.reception);
}

class LiveViewService : public ::testing::Test {
protected:
    // The order matters: the preferences need the directory's path and the view needs the
    // preferences, and destruction runs the other way round.
    QTemporaryDir m_dir;
    Preferences m_preferences{m_dir.path() + "/preferences.json"};
    LiveView m_liveView{m_preferences};
};

TEST_F(LiveViewService, TheSwitchStoresItsSettingsAndStartsAndStopsTheServer)
{
    // With an empty directory these are the defaults: switched off, loopback, default port.
    EXPECT_FALSE(m_liveView.enabled());
    EXPECT_EQ(m_liveView.address(), "127.0.0.1");
    EXPECT_EQ(m_liveView.port(), LiveView::kDefaultPort);

    const quint16 port = freeTcpPort();
    // The spaces around the address must be gone in both the URL and the stored setting.
    m_liveView.configure(true, " 127.0.0.1 ", port);
    ASSERT_TRUE(m_liveView.running()) << m_liveView.status().en.toStdString();
    EXPECT_EQ(m_liveView.url(), QStringLiteral("http://127.0.0.1:%1/").arg(port)) << "loopback needs no token";
    EXPECT_EQ(m_liveView.status().en, "Live view: " + m_liveView.url());
    EXPECT_TRUE(m_preferences.boolean(LiveView::kEnabledKey));
    EXPECT_EQ(m_preferences.text(LiveView::kAddressKey), "127.0.0.1");
    EXPECT_EQ(m_preferences.integer(LiveView::kPortKey), port);
    EXPECT_FALSE(m_preferences.contains(LiveView::kTokenKey));

    m_liveView.configure(true, "shack-pc", port);
    EXPECT_FALSE(m_liveView.running());
    EXPECT_EQ(m_liveView.status().en, "Live view: please enter an IP address and a port (1–65535).");
    EXPECT_EQ(m_preferences.text(LiveView::kAddressKey), "127.0.0.1") << "a refused address is not stored";

    m_liveView.startFromSettings();
    EXPECT_TRUE(m_liveView.running());
    m_liveView.configure(false, "127.0.0.1", port);
    EXPECT_FALSE(m_liveView.running());
    EXPECT_TRUE(m_liveView.url().isEmpty());
    EXPECT_EQ(m_liveView.status().en, "Live view off.");
    // configure(false, ...) has stored the switch as off, so starting from the settings must do
    // nothing.
    m_liveView.startFromSettings();
    EXPECT_FALSE(m_liveView.running()) << "switched off";
}

TEST_F(LiveViewService, PublishesEachSnapshotToTheOpenPages)
{
    // Starting directly allows port 0, which the settings do not accept (1–65535); the real port
    // is then read from the server.
    ASSERT_TRUE(m_liveView.start({QHostAddress(QHostAddress::LocalHost), 0}));
    const quint16 port = m_liveView.server().endpoint().port;
    EventStream page(port, "/events");
    ASSERT_TRUE(page.waitForHead());
    // The page must be registered before publishing, so that its event comes from the publish
    // itself and not from the snapshot kept for new pages.
    ASSERT_TRUE(waitUntil([&] { return m_liveView.server().liveClients() == 1; }));
    m_liveView.publish(snapshotWithOneRow(false));
    ASSERT_TRUE(waitUntil([&] { return page.events() == 1; }));
    const QJsonObject root = QJsonDocument::fromJson(page.lastEvent()).object();
    EXPECT_EQ(root["rows"].toArray().at(0)["call"], "JA1XYZ");
}

} // namespace
