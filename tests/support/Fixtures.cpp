/*
 * Turns a text file of hex lines into a Fixture: the "# fields: " line supplies the JSON object,
 * other # lines are skipped, and the remaining lines are joined before decoding.
 */
#include "Fixtures.h"

#include <QFile>
#include <QJsonDocument>

#include <stdexcept>

namespace quorvel::test {

QString fixturesDirectory()
{
    return QStringLiteral(QUORVEL_FIXTURES_DIR);
}

Fixture loadFixture(const QString &path)
{
    QFile file(fixturesDirectory() + u'/' + path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + path.toStdString());
    Fixture fixture{path, {}, {}};
    QByteArray hex;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // The prefix is 10 characters long, so mid(10) begins at the JSON.
        if (line.startsWith("# fields: "))
            fixture.fields = QJsonDocument::fromJson(line.mid(10)).object();
        else if (!line.startsWith('#'))
            hex += line;
    }
    fixture.datagram = QByteArray::fromHex(hex.replace(' ', ""));
    return fixture;
}

} // namespace quorvel::test
