#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quorvel::test {

// A datagram captured from a real WSJT-X or JTDX, with the fields the capture recorded.
struct Fixture {
    QString name;
    QByteArray datagram;
    QJsonObject fields; // the "# fields:" line
};

// path relative to the fixture folder, such as "wsjtx-2.6.1/decode_cq.hex". A missing or
// unreadable file fails the calling test.
Fixture loadFixture(const QString &path);
QString fixturesDirectory();

} // namespace quorvel::test
