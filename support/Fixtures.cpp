/*
 * Turns text files of captured datagrams into Fixture values. Both loaders get trimmed lines from
 * readLines and leave the parsing to readBlock: loadFixture takes the file as one block,
 * loadFixtureSequence cuts it at empty lines. A file that does not open, or a sequence without a
 * datagram, throws std::runtime_error.
 */
#include "Fixtures.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

namespace quorvel::test {

namespace {

QList<QByteArray> readLines(const QString &path)
{
    QFile file(fixturesDirectory() + u'/' + path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + path.toStdString());
    QList<QByteArray> lines;
    while (!file.atEnd())
        lines.append(file.readLine().trimmed());
    return lines;
}

// One datagram's "#" lines and hexadecimal. A single capture writes its fields as
// "# fields: {…}" and its direction as "direction=out"; a block of an exchange writes
// "# {…}" and ends its description line with "; out".
Fixture readBlock(const QString &name, const QList<QByteArray> &lines)
{
    Fixture fixture;
    fixture.name = name;
    QByteArray hex;
    for (const QByteArray &line : lines) {
        if (line.startsWith("# fields: ")) {
            // Skips the ten characters of the prefix. Text that is not a JSON object leaves the
            // fields empty.
            fixture.fields = QJsonDocument::fromJson(line.mid(10)).object();
        } else if (line.startsWith("# {")) {
            fixture.fields = QJsonDocument::fromJson(line.mid(2)).object();
        } else if (line.startsWith('#')) {
            if (line.contains("direction=out") || line.endsWith("; out"))
                fixture.fromPeer = false;
        } else {
            hex += line;
        }
    }
    // The lines are joined before decoding, so the hexadecimal of a datagram may run over several
    // lines.
    fixture.datagram = QByteArray::fromHex(hex.replace(' ', ""));
    return fixture;
}

} // namespace

QString fixturesDirectory()
{
    return QStringLiteral(QUORVEL_FIXTURES_DIR);
}

Fixture loadFixture(const QString &path)
{
    return readBlock(path, readLines(path));
}

QList<Fixture> loadFixtureSequence(const QString &path)
{
    QList<Fixture> sequence;
    QList<QByteArray> block;
    const auto endBlock = [&] {
        // A block of "#" lines only describes the capture.
        const bool hasDatagram = std::any_of(block.cbegin(), block.cend(),
                                             [](const QByteArray &line) { return !line.startsWith('#'); });
        // The index counts only the datagrams kept: after a leading description block the first
        // one is still [0].
        if (hasDatagram)
            sequence.append(readBlock(QStringLiteral("%1[%2]").arg(path).arg(sequence.size()), block));
        // Cleared for a description block too, or its lines would run into the next datagram's.
        block.clear();
    };
    for (const QByteArray &line : readLines(path)) {
        if (line.isEmpty())
            endBlock();
        else
            block.append(line);
    }
    // The last block may have no empty line after it; if it had one, the block is empty now and
    // nothing is added.
    endBlock();
    if (sequence.isEmpty())
        throw std::runtime_error("no datagram in fixture " + path.toStdString());
    return sequence;
}

} // namespace quorvel::test
