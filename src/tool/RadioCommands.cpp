/*
 * Answers four command-line questions about radio data: what a datagram holds, how a message text
 * is read, where a locator lies and which band a frequency belongs to. radioCommands() binds a
 * handler to each command; the handler takes the parsed options and returns the exit status. The
 * two that read standard input go through forEachInputLine, report a bad line by its number and
 * carry on, so they still return 0. The other two stop with 1 at the first bad argument.
 */
#include "Commands.h"

#include "DatagramJson.h"
#include "Json.h"
#include "Lines.h"
#include "ReceiveLogFile.h"
#include "radio/BandPlan.h"
#include "radio/CallSign.h"
#include "radio/Maidenhead.h"
#include "radio/MessageText.h"
#include "radio/TextRules.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace quorvel {

std::optional<QString> ownCallOption(const QCommandLineParser &parser)
{
    // Not given and given empty stay apart: without --own the comparison is left out, while an
    // empty value still counts as a call to compare with.
    if (!parser.isSet("own"))
        return std::nullopt;
    return upperCased(trimmedView(parser.value("own")));
}

namespace {

template <class PerLine>
void forEachInputLine(PerLine perLine)
{
    // Qt leaves a handle opened this way open when the QFile is destroyed, so stdin itself is not
    // closed here.
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        forEachLine(input, perLine);
}

// decode --log FILE: the datagrams of a receive-log file, each read at its reception time.
int runDecodeLog(const QString &file, const std::optional<QString> &ownCall)
{
    // The callback drops the line number because forEachLogRecord has already reported malformed
    // lines itself. Those lines do not change the status; 1 means the file could not be opened.
    const bool read = forEachLogRecord(file, [&](const UDPLogFormat::Record &record, int) {
        // The recorded time is used instead of the present one, so the same log is described alike
        // whenever the command runs.
        printLine(describeDatagram(record.datagram, record.received, ownCall)
                      .add("received", isoUtcMillis(record.received))
                      .add("source", record.source)
                      .add("summary", record.summary)
                      .line());
    });
    return read ? 0 : 1;
}

int runDecode(const QCommandLineParser &parser)
{
    const std::optional<QString> ownCall = ownCallOption(parser);
    if (parser.isSet("log"))
        return runDecodeLog(parser.value("log"), ownCall);

    forEachInputLine([&](const QString &line, int number) {
        if (trimmedView(line).isEmpty())
            return;
        // A line is hexadecimal digits, optionally followed by a tab and a time. In "adbc", tab,
        // "12.5" the tab is at index 4: the first 4 characters are the datagram and the text from
        // index 5 is the time.
        const qsizetype tab = line.indexOf(u'\t');
        const QStringView hexField = QStringView(line).left(tab < 0 ? line.size() : tab);
        const auto datagram = parseHex(hexField);
        if (!datagram) {
            printError(QStringLiteral("line %1: not hexadecimal").arg(number));
            return;
        }
        // The present moment stands in when the line has no tab. A tab with nothing after it is an
        // error, because an empty text does not convert to a number.
        Timestamp received = timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
        if (tab >= 0) {
            bool ok = false;
            const double seconds = trimmedView(QStringView(line).sliced(tab + 1)).toDouble(&ok);
            if (!ok) {
                printError(QStringLiteral("line %1: the reception moment is not a number of seconds").arg(number));
                return;
            }
            received = timestampFromSeconds(seconds);
        }
        printLine(describeDatagram(*datagram, received, ownCall).line());
    });
    return 0;
}

int runText(const QCommandLineParser &parser)
{
    const std::optional<QString> ownCall = ownCallOption(parser);

    forEachInputLine([&](const QString &line, int number) {
        if (trimmedView(line).isEmpty())
            return;
        // fromJson accepts an array or object at the top level, not a bare string, so the line is
        // wrapped in brackets: "CQ DL1ABC" in quotes becomes an array of one string. Invalid JSON
        // gives a document that is no array, and two strings separated by a comma give size 2;
        // both are refused.
        const QJsonDocument document = QJsonDocument::fromJson('[' + line.toUtf8() + ']');
        if (!document.isArray() || document.array().size() != 1 || !document.array().first().isString()) {
            printError(QStringLiteral("line %1: not a JSON string").arg(number));
            return;
        }
        const QString text = document.array().first().toString();
        JsonObject out;
        out.add("text", text).add("analysis", describeAnalysis(text)).add("validCall", validCall(text));
        // Without --own the field is absent, which keeps "not asked" distinct from false.
        if (ownCall)
            out.add("addressedToMe", addressedToMe(text, *ownCall));
        printLine(out.line());
    });
    return 0;
}

int runLocator(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    // Room for the two arguments that radioCommands() declares for this command, the second
    // optional. Neither the loop nor the dereference of the first one checks the count, so a
    // change to that declaration has to be matched here.
    std::optional<Maidenhead> locators[2];
    for (qsizetype i = 0; i < args.size(); ++i) {
        locators[i] = Maidenhead::parse(args[i]);
        // Both locators are parsed before anything is printed, so a bad second one leaves no
        // partial result on standard output.
        if (!locators[i]) {
            printError(QStringLiteral("\"%1\" is not a 4-, 6- or 8-character locator").arg(args[i]));
            return 1;
        }
    }
    const Maidenhead &a = *locators[0];
    JsonObject out;
    out.add("code", a.code()).add("latitude", a.latitude()).add("longitude", a.longitude()).add("square", a.square());
    if (locators[1]) {
        const GreatCirclePath path = a.path(*locators[1]);
        out.add("km", path.km).add("bearing", path.bearing);
    }
    printLine(out.line());
    return 0;
}

int runBand(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const auto hertz = parseUnsigned(args[0]);
    if (!hertz) {
        printError(QStringLiteral("\"%1\" is not a frequency in Hz").arg(args[0]));
        return 1;
    }
    const auto name = band(*hertz);
    // A valid number outside the band plan also ends with 1, so a script can tell from the status
    // alone that there is no name to read.
    if (!name) {
        printError(QStringLiteral("%1 Hz lies in no band of the band plan").arg(*hertz));
        return 1;
    }
    // The bare name, not a JSON object as the other commands in this group print.
    printLine(name->toUtf8());
    return 0;
}

} // namespace

QList<ToolCommand> radioCommands()
{
    // Shared by decode and text, which both read it through ownCallOption().
    const ToolOption own{"own", "CALL", "The operator's callsign, for the fields that compare a message with it.",
                         {}, "no comparison"};
    return {
        {.name = "decode",
         .group = CommandGroup::radio,
         .summary = "Read WSJT-X datagrams given as hexadecimal lines and print what each holds.",
         .description = "Reads datagrams as hexadecimal lines on standard input (optionally a tab and the reception "
                        "moment in Unix seconds), or the records of a receive-log file, and prints what the readers "
                        "make of each, one JSON line per datagram.",
         .options = {own,
                     {"log", "FILE", "Read the records of a receive-log file instead of standard input.", {},
                      "standard input", false, ValueKind::file}},
         .examples = {"decode --own DL1ABC < datagrams.hex", "decode --log 2026-12-16.log"},
         .run = runDecode},
        {.name = "text",
         .group = CommandGroup::radio,
         .summary = "Analyse message texts given as JSON strings, one a line.",
         .description = "Reads message texts as JSON strings, one a line on standard input, and prints how each is "
                        "read: the sender, what it is (CQ, a report, the end of a QSO), whether its call is valid "
                        "and whether it is addressed to the operator.",
         .options = {own},
         .examples = {"text --own DL1ABC <<< '\"DL1ABC W9XYZ EN52\"'"},
         .run = runText},
        {.name = "locator",
         .group = CommandGroup::radio,
         .summary = "A locator's centre and square; with a second one, distance and bearing.",
         .description = "Prints a Maidenhead locator's normalised code, the latitude and longitude of its centre and "
                        "its 4-character square; with a second locator, the great-circle distance and bearing to it.",
         .arguments = {{"A", "A 4-, 6- or 8-character locator."},
                       {"B", "A second locator to measure the path to.", ValueKind::text, true}},
         .examples = {"locator JO62QM", "locator JO62 FN31"},
         .run = runLocator},
        {.name = "band",
         .group = CommandGroup::radio,
         .summary = "The band of a dial frequency in hertz.",
         .description = "Prints the name of the band a dial frequency in hertz lies in, as the band plan names it.",
         .arguments = {{"HZ", "The dial frequency in hertz."}},
         .examples = {"band 14074000"},
         .run = runBand},
    };
}

} // namespace quorvel
