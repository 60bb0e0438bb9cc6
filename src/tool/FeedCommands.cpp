#include "Commands.h"

#include "Json.h"
#include "Lines.h"
#include "common/QuitOnSignal.h"
#include "common/UIStrings.h"
#include "feed/MQTT.h"
#include "feed/SpotIntake.h"
#include "radio/CallSign.h"
#include "radio/TextRules.h"
#include "web/WebTransport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

namespace quorvel {

namespace {

Timestamp wallClock()
{
    return timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
}

std::optional<QString> callArgument(const QString &command, const QString &text)
{
    const QString call = upperCased(trimmedView(text));
    if (!validCall(call)) {
        printError(command + QStringLiteral(": not a valid callsign: ") + text);
        return std::nullopt;
    }
    return call;
}

JsonValue spotLine(const std::optional<QJsonObject> &spot, const Expected<AcceptedSpot, SpotRejection> &result)
{
    JsonObject line;
    line.add("spot", spot ? JsonValue::fromQt(*spot) : JsonValue::null());
    line.add("accepted", result.ok());
    if (!result) {
        line.add("reason", spotRejectionText(result.error()));
        return line.value();
    }
    const AcceptedSpot &accepted = *result;
    line.add("key", JsonObject()
                        .add("call", accepted.key.call)
                        .add("band", accepted.key.band)
                        .add("mode", accepted.key.mode));
    line.add("snr", accepted.report.snr);
    line.add("locator", accepted.report.locator ? JsonValue(accepted.report.locator->code()) : JsonValue::null());
    line.add("time", isoUtcMillis(accepted.report.time));
    return line.value();
}

} // namespace

int runSpots(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"call", "The callsign whose reception reports to watch.", "CALL"});
    parser.addOption({"host", "The broker's host name.", "HOST", MQTT::defaultHost()});
    parser.addOption({"port", "The broker's port.", "PORT", QString::number(MQTT::kPort)});
    parser.addOption({"ca", "An extra trusted certificate authority (PEM file).", "FILE"});
    if (!parseOptions(parser, "spots", args))
        return 2;
    if (!parser.isSet("call")) {
        printError("usage: quorvel-tool spots --call CALL [--host H] [--port P] [--ca FILE]");
        return 2;
    }
    const std::optional<QString> call = callArgument("spots", parser.value("call"));
    if (!call)
        return 2;
    const auto port = parseUnsigned(parser.value("port"), 65535);
    if (!port || *port == 0) {
        printError(QStringLiteral("spots: not a port number (1–65535): ") + parser.value("port"));
        return 2;
    }
    const QString host = trimmed(parser.value("host"));
    if (!MQTT::endpoint(host, quint16(*port)).isValid()) {
        printError(QStringLiteral("spots: not a host name or address: ") + parser.value("host"));
        return 2;
    }
    auto trust = TlsTrust::withExtraAuthorities(parser.values("ca"));
    if (!trust) {
        printError(QStringLiteral("spots: ") + trust.error());
        return 1;
    }

    WebTransport transport(std::move(*trust));
    MQTT feed(transport, host, quint16(*port));
    feed.onState = [](const QString &german, bool live) {
        printLine(
            JsonObject().add("state", german).add("english", UIStrings::englishOf(german)).add("live", live).line());
    };
    feed.onSpot = [ownCall = *call](const std::optional<QJsonObject> &spot) {
        printLine(spotLine(spot, intakeSpot(spot, ownCall, wallClock())).text() + '\n');
    };

    const QuitOnSignal quitOnSignal;
    feed.start(*call);
    QCoreApplication::exec();
    feed.stop();
    return 0;
}

int runBenchSpots(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"call", "The own call (default: the sender of the first line's topic).", "CALL"});
    parser.addPositionalArgument("FILE", "One message a line: topic, a tab, the JSON payload.");
    if (!parseOptions(parser, "bench spots", args))
        return 2;
    if (parser.positionalArguments().size() != 1) {
        printError("usage: quorvel-tool bench spots FILE [--call CALL]");
        return 2;
    }
    const QString path = parser.positionalArguments().at(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + file.errorString());
        return 1;
    }

    QStringList topics;
    QList<QByteArray> payloads;
    int badLine = 0;
    forEachLine(file, [&](const QString &line, int number) {
        if (badLine || line.isEmpty())
            return;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            badLine = number;
            return;
        }
        topics.append(line.left(tab));
        payloads.append(line.mid(tab + 1).toUtf8());
    });
    if (badLine) {
        printError(QStringLiteral("%1: line %2: no tab between topic and payload").arg(path).arg(badLine));
        return 1;
    }

    QString ownCall;
    if (parser.isSet("call")) {
        const std::optional<QString> call = callArgument("bench spots", parser.value("call"));
        if (!call)
            return 2;
        ownCall = *call;
    } else if (!topics.isEmpty()) {
        // pskr/filter/v2/{band}/{mode}/{sender}/{receiver}/…
        const QStringList levels = topics.first().split(u'/');
        ownCall = levels.size() > 5 ? upperCased(levels[5]) : QString();
    }

    const Timestamp now = wallClock();
    qint64 accepted = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &payload : payloads)
        accepted += intakeSpot(spotObject(payload), ownCall, now).ok();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    printLine(JsonObject()
                  .add("messages", payloads.size())
                  .add("accepted", accepted)
                  .add("parse_s", seconds)
                  .add("messages_per_s", seconds > 0 ? double(payloads.size()) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace quorvel
