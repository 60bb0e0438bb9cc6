#include "Commands.h"

#include "DatagramJson.h"
#include "Json.h"
#include "Lines.h"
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

bool parseOptions(QCommandLineParser &parser, const QString &command, const QStringList &args)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{command} + args)) {
        printError(command + QStringLiteral(": ") + parser.errorText());
        return false;
    }
    return true;
}

std::optional<QString> ownCallOption(const QCommandLineParser &parser)
{
    if (!parser.isSet("own"))
        return std::nullopt;
    return upperCased(trimmedView(parser.value("own")));
}

namespace {

template <class PerLine>
void forEachInputLine(PerLine perLine)
{
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        forEachLine(input, perLine);
}

} // namespace

int runDecode(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"own", "The operator's callsign.", "CALL"});
    parser.addOption({"log", "Read the datagrams of a receive-log file instead of standard input.", "FILE"});
    if (!parseOptions(parser, "decode", args))
        return 2;
    const std::optional<QString> ownCall = ownCallOption(parser);
    if (parser.isSet("log"))
        return runDecodeLog(parser.value("log"), ownCall);

    forEachInputLine([&](const QString &line, int number) {
        if (trimmedView(line).isEmpty())
            return;
        const qsizetype tab = line.indexOf(u'\t');
        const QStringView hexField = QStringView(line).left(tab < 0 ? line.size() : tab);
        const auto datagram = parseHex(hexField);
        if (!datagram) {
            printError(QStringLiteral("line %1: not hexadecimal").arg(number));
            return;
        }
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

int runText(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"own", "The operator's callsign.", "CALL"});
    if (!parseOptions(parser, "text", args))
        return 2;
    const std::optional<QString> ownCall = ownCallOption(parser);

    forEachInputLine([&](const QString &line, int number) {
        if (trimmedView(line).isEmpty())
            return;
        const QJsonDocument document = QJsonDocument::fromJson('[' + line.toUtf8() + ']');
        if (!document.isArray() || document.array().size() != 1 || !document.array().first().isString()) {
            printError(QStringLiteral("line %1: not a JSON string").arg(number));
            return;
        }
        const QString text = document.array().first().toString();
        JsonObject out;
        out.add("text", text).add("analysis", describeAnalysis(text)).add("validCall", validCall(text));
        if (ownCall)
            out.add("addressedToMe", addressedToMe(text, *ownCall));
        printLine(out.line());
    });
    return 0;
}

int runLocator(const QStringList &args)
{
    if (args.size() < 1 || args.size() > 2) {
        printError("usage: quorvel-tool locator A [B]");
        return 2;
    }
    std::optional<Maidenhead> locators[2];
    for (qsizetype i = 0; i < args.size(); ++i) {
        locators[i] = Maidenhead::parse(args[i]);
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

int runBand(const QStringList &args)
{
    if (args.size() != 1) {
        printError("usage: quorvel-tool band HZ");
        return 2;
    }
    const auto hertz = parseUnsigned(args[0]);
    if (!hertz) {
        printError(QStringLiteral("\"%1\" is not a frequency in Hz").arg(args[0]));
        return 1;
    }
    const auto name = band(*hertz);
    if (!name) {
        printError(QStringLiteral("%1 Hz lies in no band of the band plan").arg(*hertz));
        return 1;
    }
    printLine(name->toUtf8());
    return 0;
}

} // namespace quorvel
