/*
 * Builds the windows on the harness's core and feeds them from both sides: send() passes WSJT-X
 * datagrams through the loopback socket, spot() hands reports straight to the feed. Both return
 * only once no table refresh is pending, so rowOf() and cellCentre() can be used right after.
 */
#include "DesktopFixture.h"

#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"

#include <QJsonObject>
#include <QSignalSpy>

namespace quorvel::test {

DesktopFixture::DesktopFixture()
{
    rebuild();
}

DesktopFixture::~DesktopFixture()
{
    m_desktop.reset();
    // The language is shared by the whole process and would carry over into the next test.
    UIStrings::setEnglish(false);
}

void DesktopFixture::rebuild()
{
    if (m_desktop) {
        // The windows go first, as they were built on the app and preferences that restart
        // replaces.
        m_desktop.reset();
        h.restart(AppEnvironment{}, false);
    }
    // Set before the windows are built, so they are created in the stored language.
    UIStrings::setEnglish(h.preferences().text(QStringLiteral("interfaceLanguage")) == u"en");
    m_desktop = std::make_unique<Desktop>(h.app(), h.preferences());
    m_desktop->launch();
}

void DesktopFixture::startOn20m()
{
    ASSERT_TRUE(h.startAs(QStringLiteral("DL1ABC")));
    send(statusDatagram(14074000, QStringLiteral("FT8")));
}

void DesktopFixture::send(const QByteArray &datagram)
{
    QSignalSpy read(&h.app().reception(), &Reception::datagramRead);
    ASSERT_TRUE(wsjtx.sendTo(datagram, QStringLiteral("127.0.0.1"), h.port()));
    ASSERT_TRUE(waitUntil([&] { return read.count() > 0 && !h.app().table().refreshPending(); })) << "datagram not read";
}

void DesktopFixture::spot(const QString &receiver, std::optional<int> snr, int ageSeconds, const QString &band,
                          const QString &locator)
{
    const double time = secondsSinceEpoch(h.clock().now()) - ageSeconds;
    QJsonObject report{{"sc", "DL1ABC"}, {"rc", receiver}, {"b", band}, {"md", "FT8"}, {"t_tx", time},
                       {"rl", locator}};
    // Without a value the key is left out, which differs from a report of 0 dB.
    if (snr)
        report.insert("rp", *snr);
    h.app().feed().readSpot(spotPayload(report));
    ASSERT_TRUE(waitUntil([&] { return !h.app().table().refreshPending(); }));
}

int DesktopFixture::rowOf(const QString &call)
{
    for (int row = 0; row < desktop().model().rowCount(); ++row)
        if (desktop().model().row(row)->key.call == call)
            return row;
    return -1;
}

QPoint DesktopFixture::cellCentre(int row, int column)
{
    return table().visualRect(desktop().model().index(row, column)).center();
}

} // namespace quorvel::test
