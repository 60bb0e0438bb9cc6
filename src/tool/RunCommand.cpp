// quorvel-tool run: the application core without windows, for a computer beside the radio
// that has no display, and for testing the whole chain end to end.

#include "Commands.h"
#include "Json.h"
#include "PreferencesFile.h"
#include "common/QuitOnSignal.h"
#include "app/App.h"
#include "common/Preferences.h"
#include "common/UIStrings.h"
#include "radio/TextRules.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cmath>

namespace quorvel {

namespace {

std::optional<int> receiveMode(const QString &name)
{
    if (name == u"local")
        return UDPInput::kLocal;
    if (name == u"unicast")
        return UDPInput::kUnicast;
    if (name == u"multicast")
        return UDPInput::kMulticast;
    return std::nullopt;
}

JsonValue rowJson(const MatchRow &row)
{
    return JsonObject()
        .add("call", row.key.call)
        .add("band", row.key.band)
        .add("mode", row.key.mode)
        .add("style", MatchRowTexts::style(row.style))
        .add("state", MatchRowTexts::state(row))
        .add("you", MatchRowTexts::you(row))
        .add("them", MatchRowTexts::them(row))
        .add("margin", row.margin ? JsonValue(qint64(*row.margin)) : JsonValue())
        .add("distance", row.distanceKm ? JsonValue(qint64(std::llround(*row.distanceKm))) : JsonValue())
        .add("continent", MatchRowTexts::continent(row))
        .add("entity", MatchRowTexts::entityName(row))
        .add("needed", row.needed)
        .value();
}

QByteArray jsonSnapshot(const App &app)
{
    JsonArray rows;
    for (const MatchRow &row : app.rows())
        rows.append(rowJson(row));
    return JsonObject()
        .add("local", app.localStatus().shown())
        .add("net", UIStrings::text(app.netStatus()))
        .add("forward", app.forwardStatus().shown())
        .add("count", app.countLine().shown())
        .add("diagnostics", app.diagnostics().shown())
        .add("rows", rows.value())
        .line();
}

QByteArray textSnapshot(const App &app)
{
    auto cell = [](const QString &text, int width) { return text.leftJustified(width) + u' '; };
    QString out = QDateTime::currentDateTimeUtc().toString(QStringLiteral("'— 'HH:mm:ss' UTC —'\n"));
    out += QStringLiteral("Local:   ") + app.localStatus().shown() + u'\n';
    out += QStringLiteral("Feed:    ") + UIStrings::text(app.netStatus()) + u'\n';
    out += QStringLiteral("Forward: ") + app.forwardStatus().shown() + u'\n';
    out += app.countLine().shown() + QStringLiteral(" · ") + app.diagnostics().shown() + u'\n';
    if (!app.rows().isEmpty()) {
        out += cell("CALL", 12) + cell("BAND", 6) + cell("MODE", 5) + cell("STATE", 5) + cell("YOU", 20)
             + cell("THEM", 22) + cell("KM", 7) + cell("CONT", 4) + cell("NEED", 4) + QStringLiteral("ENTITY\n");
        for (const MatchRow &row : app.rows()) {
            out += cell(row.key.call, 12) + cell(row.key.band, 6) + cell(row.key.mode, 5)
                 + cell(MatchRowTexts::state(row), 5) + cell(MatchRowTexts::you(row), 20)
                 + cell(MatchRowTexts::them(row), 22)
                 + cell(row.distanceKm ? QString::number(std::llround(*row.distanceKm)) : QString(), 7)
                 + cell(MatchRowTexts::continent(row), 4) + cell(row.needed ? QString::number(row.needed) : QString(), 4)
                 + MatchRowTexts::entityName(row).value_or(QString()) + u'\n';
        }
    }
    return out.toUtf8();
}

} // namespace

int runRun(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"call", "The operator's callsign.", "CALL"});
    parser.addOption({"port", "The UDP port WSJT-X sends to (default 2238).", "N"});
    parser.addOption({"locator", "The operator's own locator.", "L"});
    parser.addOption({"mode", "Receive mode: local, unicast or multicast.", "MODE"});
    parser.addOption({"group", "The multicast group (multicast mode).", "G"});
    parser.addOption({"interface", "The interface address for the multicast group.", "IP"});
    parser.addOption({"forward", "Forward every datagram to GridTracker on this port.", "PORT"});
    parser.addOption({"feed-host", "The PSK Reporter MQTT host.", "H"});
    parser.addOption({"feed-port", "The PSK Reporter MQTT port.", "P"});
    parser.addOption({"ca", "An extra trusted certificate authority (PEM file).", "FILE"});
    parser.addOption({"preferences", "The preferences file (default: the application's).", "FILE"});
    parser.addOption({"json", "One JSON object a second instead of a table."});
    if (!parseOptions(parser, "run", args))
        return 2;
    if (!parser.isSet("call")) {
        printError("usage: quorvel-tool run --call CALL [--port N] [--locator L] [--mode local|unicast|multicast] "
                   "[--forward PORT] [--feed-host H] [--feed-port P] [--ca FILE] [--json]");
        return 2;
    }

    const QString preferencesFile = preferencesFileOption(parser);
    const auto lock = lockPreferencesFile(preferencesFile);
    if (!lock)
        return 1;
    Preferences preferences(preferencesFile);
    UIStrings::attach(&preferences);

    AppEnvironment environment = AppEnvironment::fromPreferences(preferences);
    if (parser.isSet("feed-host"))
        environment.feedHost = parser.value("feed-host");
    if (parser.isSet("feed-port")) {
        const auto port = parseUnsigned(parser.value("feed-port"), 65535);
        if (!port || *port == 0) {
            printError(QStringLiteral("--feed-port: \"%1\" is not a port").arg(parser.value("feed-port")));
            return 2;
        }
        environment.feedPort = quint16(*port);
    }
    environment.extraAuthorities += parser.values("ca");

    App app(preferences, environment);
    // Said once on standard error whenever it changes: what loading the file dropped, or a
    // failed save.
    Bilingual preferencesStatus = app.preferencesStatus();
    if (!preferencesStatus.de.isEmpty())
        printError(preferencesStatus.shown());
    QObject::connect(&app, &App::statusChanged, [&app, &preferencesStatus] {
        if (app.preferencesStatus() == preferencesStatus)
            return;
        preferencesStatus = app.preferencesStatus();
        if (!preferencesStatus.de.isEmpty())
            printError(preferencesStatus.shown());
    });
    if (!app.environmentProblem().isEmpty()) {
        printError(app.environmentProblem());
        return 1;
    }

    // The options set the controls as the settings window would, then Start is pressed.
    SettingsControls controls = app.controls();
    controls.call = parser.value("call");
    if (parser.isSet("port"))
        controls.port = parser.value("port");
    if (parser.isSet("mode")) {
        const auto mode = receiveMode(parser.value("mode"));
        if (!mode) {
            printError(QStringLiteral("--mode: \"%1\" is not local, unicast or multicast").arg(parser.value("mode")));
            return 2;
        }
        controls.receiveMode = *mode;
    }
    if (parser.isSet("group"))
        controls.multicastGroup = parser.value("group");
    if (parser.isSet("interface"))
        controls.multicastInterface = parser.value("interface");
    controls.forwardEnabled = parser.isSet("forward");
    if (parser.isSet("forward"))
        controls.forwardPort = parser.value("forward");
    app.setControls(controls);
    if (parser.isSet("locator"))
        app.setOwnLocatorText(parser.value("locator"));

    app.launch();
    app.start();
    if (!app.lastStartSucceeded()) {
        printError(app.localStatus().shown());
        app.terminate();
        return 1;
    }

    // Ctrl-C ends the run in order from the first line on: whoever reads the first line may
    // send it at once.
    const QuitOnSignal quitOnSignal;
    const bool json = parser.isSet("json");
    const auto print = [&] { printLine(json ? jsonSnapshot(app) : textSnapshot(app)); };
    QTimer everySecond;
    everySecond.setInterval(std::chrono::seconds(1));
    QObject::connect(&everySecond, &QTimer::timeout, print);
    everySecond.start();
    print();

    QCoreApplication::exec();
    app.terminate();
    return 0;
}

} // namespace quorvel
