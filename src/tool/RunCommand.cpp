// quorvel-tool run: the application core without windows, for a computer beside the radio
// that has no display, and for testing the whole chain end to end.

#include "Commands.h"
#include "Json.h"
#include "PreferencesFile.h"
#include "TerminalTable.h"
#include "common/QuitOnSignal.h"
#include "app/App.h"
#include "feed/FeedState.h"
#include "liveview/LiveAccess.h"
#include "feed/MQTT.h"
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

// Names match exactly, in lower case; anything else gives nullopt, which runRun turns into a usage
// error. A name added here also belongs in the --mode choices in runCommands().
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

// Builds one entry of the "rows" array. An unknown margin or distance is passed as an empty
// JsonValue instead of 0, which could be mistaken for a real value. A known distance is rounded to
// whole kilometres, halves away from zero: 812.5 becomes 813.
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
        .add("needed", rawValue(row.needed))
        .value();
}

// Carries the same status texts as textSnapshot, but on a single line, so a reader can take one
// line as one complete snapshot. The rows keep the order of the app's table.
QByteArray jsonSnapshot(const App &app)
{
    JsonArray rows;
    for (const MatchRow &row : app.table().rows())
        rows.append(rowJson(row));
    return JsonObject()
        .add("local", app.reception().status().shown())
        .add("net", UIStrings::text(feedStateText(app.feed().state())))
        .add("forward", app.reception().forwardStatus().shown())
        .add("count", app.table().countLine().shown())
        .add("diagnostics", app.feed().diagnostics().shown())
        .add("rows", rows.value())
        .line();
}

TableColour rowColour(MatchRowStyle style)
{
    // There is no default label, so a compiler that checks enum switches can point out a style
    // added later. White shares the final return, because it means the terminal's own colour.
    switch (style) {
    case MatchRowStyle::gray:
        return TableColour::gray;
    case MatchRowStyle::green:
        return TableColour::green;
    case MatchRowStyle::red:
        return TableColour::red;
    case MatchRowStyle::white:
        break;
    }
    return TableColour::none;
}

// Builds the whole snapshot as one text before anything is printed: a time line, the status lines,
// then the table. The caller passes the terminal in, so the layout depends on nothing but its
// arguments, the clock and the UI texts.
QByteArray textSnapshot(const App &app, const OutputTerminal &terminal)
{
    // The quoted parts of the format are copied as they stand, and the rest is filled in, giving
    // for example "— 18:05:09 UTC —".
    QString out = QDateTime::currentDateTimeUtc().toString(QStringLiteral("'— 'HH:mm:ss' UTC —'\n"));
    out += QStringLiteral("Local:   ") + app.reception().status().shown() + u'\n';
    out += QStringLiteral("Feed:    ") + UIStrings::text(feedStateText(app.feed().state())) + u'\n';
    out += QStringLiteral("Forward: ") + app.reception().forwardStatus().shown() + u'\n';
    out += app.table().countLine().shown() + QStringLiteral(" · ") + app.feed().diagnostics().shown() + u'\n';
    {
        // The most telling columns first: a narrow terminal drops them from the right.
        static const QList<TableColumn> columns{{"CALL", 12}, {"BAND", 6}, {"MODE", 5}, {"STATE", 5},
                                                {"YOU", 20},  {"THEM", 22}, {"KM", 7},  {"CONT", 4},
                                                {"NEED", 4},  {"ENTITY", 20}};
        QList<TableRow> rows;
        for (const MatchRow &row : app.table().rows()) {
            // The cells are matched to the columns by position, so both lists must be changed
            // together. An unknown distance, a missing entity and a need of none become empty
            // cells, which keeps the later cells in their columns.
            rows.append({{row.key.call, row.key.band, row.key.mode, MatchRowTexts::state(row), MatchRowTexts::you(row),
                          MatchRowTexts::them(row),
                          row.distanceKm ? QString::number(std::llround(*row.distanceKm)) : QString(),
                          MatchRowTexts::continent(row), row.needed != Needed::none ? QString::number(rawValue(row.needed)) : QString(),
                          MatchRowTexts::entityName(row).value_or(QString())},
                         rowColour(row.style)});
        }
        out += formatTable(columns, rows, terminal.width, terminal.colour);
    }
    return out.toUtf8();
}

// Runs the chain from option checks to shutdown. The order matters: the lock comes before the
// preferences are read, the environment is complete before the App is built from it, and the
// controls are set before launch and start. Bad options return through usageError before launch();
// once launch() has been called, each way out goes through terminate(). The status is 0 after an
// orderly end and 1 when the lock, the environment, the start or the live view fails.
int runRun(const QCommandLineParser &parser)
{
    std::optional<LiveAccess::Endpoint> web;
    // The address is checked first, so a mistyped one is refused before the lock is taken. The
    // live view itself starts much later, once reception is running.
    if (parser.isSet("web")) {
        web = LiveAccess::parseEndpoint(parser.value("web"));
        if (!web)
            return usageError("run", QStringLiteral("--web: \"%1\" is not ADDRESS:PORT with an IP address").arg(parser.value("web")));
    }

    const QString preferencesFile = preferencesFileOption(parser);
    // Held in a local declared before the preferences and the App, so it outlives both: locals are
    // destroyed in reverse order, and whatever those two still do to the file at the end happens
    // while the lock exists.
    const auto lock = lockPreferencesFile(preferencesFile);
    if (!lock)
        return 1;
    Preferences preferences(preferencesFile);
    UIStrings::attach(&preferences);

    // The preferences supply the starting values, and the options below replace or extend them in
    // this object, not in the preferences.
    AppEnvironment environment = AppEnvironment::fromPreferences(preferences);
    if (parser.isSet("feed-host"))
        environment.feedHost = parser.value("feed-host");
    if (parser.isSet("feed-port")) {
        // The bound of 65535 lets the cast to quint16 keep the whole number. Port 0 is refused
        // because this is a port to connect to; --port and --web accept 0, as they name ports to
        // listen on.
        const auto port = parseUnsigned(parser.value("feed-port"), 65535);
        if (!port || *port == 0)
            return usageError("run", QStringLiteral("--feed-port: \"%1\" is not a port").arg(parser.value("feed-port")));
        environment.feedPort = quint16(*port);
    }
    // Appended, so authorities already in the environment stay. values() returns every occurrence,
    // which lets --ca be given several times.
    environment.extraAuthorities += parser.values("ca");
    // Gives --port 0 the meaning its option text promises; the port chosen can then be read from
    // the local status line.
    environment.zeroPortPicksAFreeOne = true;
    // The option has a default of "1000", so there is a value to parse even when it is not given.
    // Zero is refused because a QTimer with interval 0 fires on every pass of the event loop,
    // which would print without pause.
    const auto tick = parseUnsigned(parser.value("tick"), 60'000);
    if (!tick || *tick == 0)
        return usageError("run", QStringLiteral("--tick: \"%1\" is not a number of milliseconds").arg(parser.value("tick")));
    environment.tick = std::chrono::milliseconds(*tick);

    App app(preferences, environment);
    // Said once on standard error whenever it changes: what loading the file dropped, or a
    // failed save.
    Bilingual preferencesStatus = app.preferencesStatus();
    if (!preferencesStatus.de.isEmpty())
        printError(preferencesStatus.shown());
    QObject::connect(&app, &App::statusChanged, [&app, &preferencesStatus] {
        // The signal does not say what changed, so the last status is kept for comparison. An
        // empty status is stored too, without printing; if the same problem comes back after that,
        // it counts as a change and is said again.
        if (app.preferencesStatus() == preferencesStatus)
            return;
        preferencesStatus = app.preferencesStatus();
        if (!preferencesStatus.de.isEmpty())
            printError(preferencesStatus.shown());
    });
    // Checked before launch(), so there is nothing to terminate yet.
    if (!app.environmentProblem().isEmpty()) {
        printError(app.environmentProblem());
        return 1;
    }

    // The options set the controls as the settings window would, then Start is pressed.
    SettingsControls controls = app.controls();
    // The controls start as the app's current ones, so an option left out keeps its loaded value.
    // The callsign needs no isSet check because --call is declared as required.
    controls.call = parser.value("call");
    if (parser.isSet("port"))
        controls.port = parser.value("port");
    if (parser.isSet("mode")) {
        const auto mode = receiveMode(parser.value("mode"));
        if (!mode)
            return usageError("run", QStringLiteral("--mode: \"%1\" is not local, unicast or multicast").arg(parser.value("mode")));
        controls.receiveMode = *mode;
    }
    if (parser.isSet("group"))
        controls.multicastGroup = parser.value("group");
    if (parser.isSet("interface"))
        controls.multicastInterface = parser.value("interface");
    // Unlike the other controls, this one is set either way: without --forward, forwarding is off
    // even if the preferences turn it on.
    controls.forwardEnabled = parser.isSet("forward");
    if (parser.isSet("forward"))
        controls.forwardPort = parser.value("forward");
    // Handed over in one piece after all options are read, so a bad --mode leaves the app's
    // controls untouched.
    app.setControls(controls);
    if (parser.isSet("locator"))
        app.setOwnLocatorText(parser.value("locator"));

    app.launch();
    app.start();
    // start() returns nothing that is used here; its outcome is asked for separately, and the
    // reception status holds the reason to print.
    if (!app.lastStartSucceeded()) {
        printError(app.reception().status().shown());
        app.terminate();
        return 1;
    }
    // Started after reception has succeeded, so browsers are not offered a table from a chain that
    // failed to start. A failure here ends the whole run instead of going on without the live
    // view.
    if (web) {
        if (!app.liveView().start(*web)) {
            printError(app.liveView().status().shown());
            app.terminate();
            return 1;
        }
        // The address with its token, for the operator only: standard output may be shared.
        printError(QStringLiteral("Live view: ") + app.liveView().url());
    }

    // Ctrl-C ends the run in order from the first line on: whoever reads the first line may
    // send it at once.
    const QuitOnSignal quitOnSignal;
    const bool json = parser.isSet("json");
    // The terminal is asked anew for each text snapshot, so a resized window is followed at the
    // next tick. The captured references stay valid because the event loop below ends before these
    // locals do.
    const auto print = [&] {
        printLine(json ? jsonSnapshot(app) : textSnapshot(app, OutputTerminal::ofStandardOutput()));
    };
    QTimer everyTick;
    everyTick.setInterval(environment.tick);
    QObject::connect(&everyTick, &QTimer::timeout, print);
    everyTick.start();
    // The timer first fires after a full interval, so this call shows the opening state at once
    // instead of up to a minute later with the longest --tick.
    print();

    // Returns when something quits the application, such as the signal handling set up above. Its
    // exit code is not used: after terminate() the status is 0.
    QCoreApplication::exec();
    app.terminate();
    return 0;
}

} // namespace

QList<ToolCommand> runCommands()
{
    return {
        {.name = "run",
         .group = CommandGroup::chain,
         .summary = "The whole receiving chain without windows, its table printed every second.",
         .description = "Applies the options as the settings window would, presses Start, and prints the status "
                        "lines and the match table every second until interrupted. Options not given keep the "
                        "values of the preferences file. What loading that file dropped, and a save that failed, "
                        "are said on standard error; a file that the window or another run is using is refused "
                        "with status 1. The table fits the terminal's width and is coloured on a terminal unless "
                        "NO_COLOR is set.",
         .options = {{"call", "CALL", "The operator's callsign.", {}, {}, true},
                     {"port", "N", "The UDP port WSJT-X sends to (0: a free one, named in the local status line).", {},
                      "the preferences' port, 2238 at first"},
                     {"locator", "L", "The operator's own locator.", {}, "the preferences' locator"},
                     {"mode", "MODE", "Receive mode: local, unicast or multicast.", {}, "the preferences' mode, local at first",
                      false, ValueKind::choice, {"local", "unicast", "multicast"}},
                     {"group", "G", "The multicast group (multicast mode).", {}, "the preferences' group, 224.0.0.73 at first"},
                     {"interface", "IP", "The interface address for the multicast group.", {},
                      "the preferences' interface, 0.0.0.0 at first"},
                     {"forward", "PORT", "Forward every datagram to GridTracker on 127.0.0.1:PORT.", {}, "no forwarding"},
                     {"feed-host", "H", "The PSK Reporter MQTT host.", {},
                      "the preferences' host, " + MQTT::defaultHost() + " at first"},
                     {"feed-port", "P", "The PSK Reporter MQTT port.", {},
                      "the preferences' port, " + QString::number(MQTT::kPort) + " at first"},
                     {"ca", "FILE",
                      "An extra trusted certificate authority (a PEM file) for a private broker; the system's "
                      "authorities stay trusted.",
                      {}, "the system's only", false, ValueKind::file},
                     {"preferences", "FILE", "The preferences file to use and lock.", {}, "the application's", false,
                      ValueKind::file},
                     {"web", "ADDRESS:PORT",
                      "Serve the live table to browsers at this address (port 0: a free one); the address to "
                      "open, with its access token when the address is not loopback, is said on standard error.",
                      {}, "no live view"},
                     {"json", {}, "One JSON object a second instead of the table."},
                     {"tick", "MS", "The table's refresh and print interval in milliseconds.", "1000", {}, false,
                      ValueKind::text, {}, true}},
         .examples = {"run --call DL1ABC --locator JO62", "run --call DL1ABC --forward 2237 --json",
                      "run --call DL1ABC --web 192.168.1.20:8238"},
         .run = runRun},
    };
}

} // namespace quorvel
