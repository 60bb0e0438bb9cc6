/*
 * Loads a file of recorded datagrams, splits it into length-prefixed records and times how long
 * the message readers take over them. The split is finished before the clock starts, so file
 * access is not measured. The datagrams share the memory of the loaded file, which has to stay
 * alive and unchanged until the timed loop is done.
 */
#include "Commands.h"

#include "Json.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

namespace quorvel {

namespace {

// A datagram file: records of a 32-bit big-endian length followed by that many bytes. The
// datagrams refer to the file's bytes in memory, which the caller keeps in `all`.
std::optional<QList<QByteArray>> readDatagramFile(const QString &path, QByteArray &all)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    all = file.readAll();
    QList<QByteArray> datagrams;
    // p is the offset of the next unread byte. An empty file skips the loop and yields an empty
    // list, which is a success and not an error.
    qsizetype p = 0;
    while (p < all.size()) {
        if (all.size() - p < 4) {
            printError(path + QStringLiteral(": truncated length at byte ") + QString::number(p));
            return std::nullopt;
        }
        const auto *b = reinterpret_cast<const unsigned char *>(all.constData() + p);
        // The bytes are widened before shifting, so with a 64-bit qsizetype a first byte of 0x80
        // or more does not reach a sign bit. The bytes 00 00 01 02 give 258.
        const qsizetype length = qsizetype(b[0]) << 24 | qsizetype(b[1]) << 16 | qsizetype(b[2]) << 8 | b[3];
        p += 4;
        // Compares with the bytes that are left instead of adding length to p, so a huge length
        // cannot overflow the sum. p is already past the prefix, so the error names the position
        // where the datagram's content begins.
        if (all.size() - p < length) {
            printError(path + QStringLiteral(": truncated datagram at byte ") + QString::number(p));
            return std::nullopt;
        }
        // fromRawData copies nothing: the entry points into all. A length of zero adds an empty
        // datagram.
        datagrams.append(QByteArray::fromRawData(all.constData() + p, length));
        p += length;
    }
    return datagrams;
}

int runBenchWsjtxParse(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    // Owns the bytes behind the datagrams, so it is declared before them and lives until the
    // function returns.
    QByteArray file;
    const auto datagrams = readDatagramFile(args[0], file);
    if (!datagrams)
        return 1;

    // Every datagram goes through the readers the pipeline uses: the header, the message and,
    // for a decode, the Reply that the message reader builds.
    const Timestamp now = timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
    qint64 decodes = 0;
    qint64 snrSum = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &datagram : *datagrams) {
        // A datagram with an unreadable header or message is skipped without an error. It still
        // counts in the printed total and in the rate, because both use the size of the list.
        if (!WireHeader::read(datagram))
            continue;
        const auto message = UDPMessage::read(datagram, now);
        if (!message)
            continue;
        if (const auto *decode = std::get_if<Decode>(&message->content)) {
            ++decodes;
            snrSum += decode->snr();
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Summing happens inside the timed loop, but building and printing the JSON come after the
    // time was taken. The rate is 0 when no time was measured.
    printLine(JsonObject()
                  .add("datagrams", datagrams->size())
                  .add("decodes", decodes)
                  .add("snr_sum", snrSum)
                  .add("parse_s", seconds)
                  .add("datagrams_per_s", seconds > 0 ? double(datagrams->size()) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace

QList<ToolCommand> benchCommands()
{
    return {
        {.name = "bench wsjtx-parse",
         .group = CommandGroup::bench,
         .summary = "Time reading a file of recorded WSJT-X datagrams.",
         .description = "Reads every datagram of a file (each a 32-bit big-endian length and that many bytes) as the "
                        "pipeline does and prints the counts and the rate.",
         .arguments = {{"FILE", "The datagram file.", ValueKind::file}},
         .examples = {"bench wsjtx-parse datagrams.bin"},
         .run = runBenchWsjtxParse},
    };
}

} // namespace quorvel
