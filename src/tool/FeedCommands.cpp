/*
 * Watches the live reception reports for one call, and times the same intake on recorded messages.
 * Live, the MQTT feed passes payloads to a callback inside the Qt event loop, which runs each
 * through intakeSpot() and prints the verdict. The timing run cuts a recording into payloads, then
 * replays them with a clock taken from the reports themselves. Usage mistakes return 2 or the
 * result of usageError(), other failures 1.
 */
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
#include <QJsonDocument>

#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// Milliseconds since 1970 in UTC, so the local time zone plays no part when a report's age is
// judged.
Timestamp wallClock()
{
    return timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
}

// The call of --call; prints the usage mistake when it is none.
std::optional<QString> callArgument(const QString &command, const QString &text)
{
    // Trimmed and upper-cased before the check, so " dl1abc " is taken as DL1ABC. The message
    // shows the text as it was typed.
    const QString call = upperCased(trimmedView(text));
    if (!validCall(call)) {
        usageError(command, QStringLiteral("--call: not a valid callsign: ") + text);
        return std::nullopt;
    }
    return call;
}

// The payload as a JSON object, to show what arrived; none when it is not one.
std::optional<QJsonObject> jsonObject(QByteArrayView payload)
{
    // Valid JSON that is an array is refused as well, since the spot line shows an object or null.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Beyond this a "t" is no moment a replay could be set to (about the year 33,658).
constexpr double kLatestReplaySeconds = 1e12;

// Prints what arrived next to what the intake made of it. A payload that is no JSON object shows a
// null spot but still gets its reason. A rejected line ends after the reason, so key, snr, locator
// and time appear only with accepted true.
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

int runSpots(const QCommandLineParser &parser)
{
    const std::optional<QString> call = callArgument("spots", parser.value("call"));
    if (!call)
        return 2;
    // The limit of 65535 keeps the later casts to quint16 from cutting the number. Zero passes
    // that limit and needs its own test.
    const auto port = parseUnsigned(parser.value("port"), 65535);
    if (!port || *port == 0)
        return usageError("spots", QStringLiteral("--port: not a port number (1–65535): ") + parser.value("port"));
    const QString host = trimmed(parser.value("host"));
    // The endpoint is built once just to test the host, so a bad name ends as a usage mistake
    // before a connection is tried.
    if (!MQTT::endpoint(host, quint16(*port)).isValid())
        return usageError("spots", QStringLiteral("--host: not a host name or address: ") + parser.value("host"));
    auto trust = TlsTrust::withExtraAuthorities(parser.values("ca"));
    if (!trust) {
        printError(QStringLiteral("spots: ") + trust.error());
        return 1;
    }

    // Declared before the feed, which is given a reference to it, and therefore destroyed after
    // it.
    WebTransport transport(std::move(*trust));
    MQTT feed(transport, host, quint16(*port));
    feed.onState = [](FeedState state) {
        const QString german = feedStateText(state);
        printLine(JsonObject()
                      .add("state", german)
                      .add("english", UIStrings::englishOf(german))
                      .add("live", feedStateIsLive(state))
                      .line());
    };
    // The payload is parsed twice: once to show it as it came, once by the intake, which judges it
    // against the time of arrival. The own call is captured by value.
    feed.onSpot = [ownCall = *call](QByteArrayView payload) {
        printLine(spotLine(jsonObject(payload), intakeSpot(payload, ownCall, wallClock())).text() + '\n');
    };

    // Both callbacks are set before start(), so no early state change is missed. exec() then
    // blocks until a signal ends the loop, and only after that is the feed stopped.
    const QuitOnSignal quitOnSignal;
    feed.start(*call);
    QCoreApplication::exec();
    feed.stop();
    return 0;
}

int runBenchSpots(const QCommandLineParser &parser)
{
    const QString path = parser.positionalArguments().at(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + file.errorString());
        return 1;
    }
    // The file stays in memory once; topics and payloads are views into it.
    const QByteArray all = file.readAll();
    // These views point into the bytes of all, which must stay alive and unchanged until the
    // replay is over.
    std::optional<QByteArrayView> firstTopic;
    std::vector<QByteArrayView> payloads;
    int number = 0;
    // The last line may lack its line feed and then ends with the file. Empty lines are skipped
    // but still counted, so the number in an error is the one an editor shows.
    for (qsizetype from = 0; from < all.size();) {
        qsizetype end = all.indexOf('\n', from);
        if (end < 0)
            end = all.size();
        QByteArrayView line(all.constData() + from, end - from);
        from = end + 1;
        ++number;
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first tab separates, so tabs inside the payload are kept.
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            printError(QStringLiteral("%1: line %2: no tab between topic and payload").arg(path).arg(number));
            return 1;
        }
        if (!firstTopic)
            firstTopic = line.first(tab);
        payloads.push_back(line.sliced(tab + 1));
    }

    QString ownCall;
    if (parser.isSet("call")) {
        const std::optional<QString> call = callArgument("bench spots", parser.value("call"));
        if (!call)
            return 2;
        ownCall = *call;
    } else if (firstTopic) {
        // pskr/filter/v2/{band}/{mode}/{sender}/{receiver}/…
        const QStringList levels = QString::fromUtf8(*firstTopic).split(u'/');
        // Splitting "pskr/filter/v2/20m/FT8/DL1ABC/…" puts the sender at index 5, hence the need
        // for at least six levels. A shorter topic leaves the own call empty.
        ownCall = levels.size() > 5 ? upperCased(levels[5]) : QString();
    }

    // Each report is judged at the moment it would have arrived live: its own "t" plus a second
    // (a report without one at the moment of the report before it).
    constexpr Milliseconds kDelivery = std::chrono::seconds(1);
    // Starts at the present for reports that come before the first usable "t".
    Timestamp replayClock = wallClock();
    qint64 accepted = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArrayView payload : payloads) {
        const std::optional<SpotFields> spot = readSpotPayload(payload);
        // The finite and range tests come before the conversion, which could not represent such
        // values. A "t" of 1700000000 sets the clock to 1700000001; an unusable one leaves it
        // where it was.
        if (spot && spot->t && std::isfinite(*spot->t) && std::abs(*spot->t) < kLatestReplaySeconds)
            replayClock = timestampFromSeconds(*spot->t) + kDelivery;
        // ok() adds 1 or 0. Unreadable payloads go through the intake too, so they count as
        // messages but not as accepted.
        accepted += intakeSpot(spot, ownCall, replayClock).ok();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The time covers parsing and judging, not reading or splitting the file. A time of zero gives
    // a rate of 0.
    printLine(JsonObject()
                  .add("messages", qint64(payloads.size()))
                  .add("accepted", accepted)
                  .add("parse_s", seconds)
                  .add("messages_per_s", seconds > 0 ? double(payloads.size()) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace

// Host and port defaults come from MQTT itself, so the help text and the connection cannot drift
// apart.
QList<ToolCommand> feedCommands()
{
    return {
        {.name = "spots",
         .group = CommandGroup::feed,
         .summary = "Watch the live PSK Reporter feed for a call's reception reports.",
         .description = "Connects to the PSK Reporter live feed (MQTT over a secure WebSocket), subscribes to the "
                        "reports of a call and prints every state change and every report with what the intake "
                        "makes of it, until interrupted.",
         .options = {{"call", "CALL", "The callsign whose reception reports to watch.", {}, {}, true},
                     {"host", "HOST", "The broker's host name.", MQTT::defaultHost()},
                     {"port", "PORT", "The broker's port.", QString::number(MQTT::kPort)},
                     {"ca", "FILE",
                      "An extra trusted certificate authority (a PEM file) for a private broker; the system's "
                      "authorities stay trusted.",
                      {}, "the system's only", false, ValueKind::file}},
         .examples = {"spots --call DL1ABC"},
         .run = runSpots},
        {.name = "bench spots",
         .group = CommandGroup::bench,
         .summary = "Time the intake of recorded feed messages.",
         .description = "Reads recorded feed messages (one a line: topic, a tab, the JSON payload), passes each "
                        "through the intake at the moment it would have arrived and prints the rate.",
         .arguments = {{"FILE", "The recorded messages.", ValueKind::file}},
         .options = {{"call", "CALL", "The own call.", {}, "the sender in the first line's topic"}},
         .examples = {"bench spots feed.tsv --call DL1ABC"},
         .run = runBenchSpots},
    };
}

} // namespace quorvel
