#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel::test {

// A datagram captured from a real WSJT-X or JTDX, with the fields the capture recorded.
struct Fixture {
    QString name;
    QByteArray datagram;
    QJsonObject fields;  // the JSON "#" line
    bool fromPeer = true; // direction "in": sent by WSJT-X/JTDX; false: sent to it
};

// path relative to the fixture folder, such as "wsjtx-2.6.1/decode_cq.hex". A missing or
// unreadable file fails the calling test.
Fixture loadFixture(const QString &path);
// A capture of several datagrams, in the order they crossed the wire; each is named by the
// path and its position, such as "jtdx-2.2.159/reply_then_status_dial0.hex[2]".
QList<Fixture> loadFixtureSequence(const QString &path);
QString fixturesDirectory();

} // namespace quorvel::test
