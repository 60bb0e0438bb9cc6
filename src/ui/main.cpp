/*
 * Starts the program: reads the command line, takes the lock on the preferences file, builds the
 * application objects and runs the event loop. Each stage can end the program before the next
 * begins, with status 0 after help or version, 2 after a command line mistake and 1 when the lock
 * is refused. The objects in main() are built in order of dependence, preferences before app
 * before desktop, and are destroyed in reverse.
 */
#include "Desktop.h"
#include "app/App.h"
#include "app/AppEnvironment.h"
#include "common/BuildVersion.h"
#include "common/Preferences.h"
#include "common/PreferencesLock.h"
#include "common/QuitOnSignal.h"
#include "common/UIStrings.h"
#ifdef QUORVEL_TEST_HOOKS
#include "TestHook.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>
#include <optional>
#include <variant>

namespace {

using namespace Qt::Literals::StringLiterals;

// Options that QApplication reads and removes itself (-platform offscreen, -style Fusion, …):
// accepted here so that they reach it.
struct QtOption {
    const char *name;
    // True when the next word belongs to the option. Otherwise "-style Fusion" would leave
    // "Fusion" as a positional argument, which readCommandLine() refuses.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true}, {"qwindowtitle", true}, {"title", true},
    {"qwindowicon", true}, {"icon", true}, {"display", true}, {"name", true},
    {"style", true}, {"stylesheet", true}, {"session", true}, {"qmljsdebugger", true},
    {"reverse", false}, {"widgetcount", false}, {"nograb", false}, {"dograb", false}, {"sync", false},
};

constexpr const char *kHelp =
    "usage: quorvel [--preferences FILE] [--start] [Qt options]\n"
    "       quorvel --version\n"
    "\n"
    "Which of the stations you decode right now can also hear you? Quorvel reads the decodes\n"
    "of WSJT-X over UDP, follows the PSK Reporter reports of your call and lists the stations\n"
    "found on both sides. Nothing is received until you press Start.\n"
    "\n"
    "Options:\n"
    "  --preferences FILE  Use this preferences file, one per station or contest\n"
    "                      (default: ~/.config/Quorvel/preferences.json).\n"
    "  --start             Press Start once the window is shown (default: off).\n"
    "  --version           Print the version and exit.\n"
    "  -h, --help          Print this help and exit.\n"
    "\n"
    "Qt's standard options, such as -platform NAME or -style NAME, are accepted as well.\n"
    "\n"
    "Examples:\n"
    "  quorvel --start\n"
    "  quorvel --preferences ~/contest.json\n";

struct StartOptions {
    std::optional<QString> preferencesFile;
    bool start = false;
};

// Reads the command line before any display is opened, so that --help, --version and a
// mistake are answered over SSH and in scripts too. Gives the options, or the exit status
// after printing the help, the version or the mistake.
std::variant<StartOptions, int> readCommandLine(int argc, char *argv[])
{
    // Decoded by hand, because QCoreApplication::arguments() needs an application object and none
    // exists yet. The program name stays in, as parse() expects it first.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words += QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // By default the parser takes the letters after a single dash as separate short options, so
    // "-style" would be read as s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption preferences(u"preferences"_s, {}, u"FILE"_s);
    const QCommandLineOption start(u"start"_s);
    const QCommandLineOption version(u"version"_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    parser.addOptions({preferences, start, version, help});
    // An empty value name makes the option a plain flag. The values are not used here;
    // QApplication reads them from argv later.
    for (const QtOption &option : kQtOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), {},
                                            option.takesValue ? u"VALUE"_s : QString()));
    auto mistake = [](const QString &problem) {
        std::fprintf(stderr, "quorvel: %s (see quorvel --help)\n", problem.toUtf8().constData());
        return 2;
    };
    // Unlike process(), parse() reports a mistake by its result instead of ending the program, so
    // the message and the status stay under control here.
    if (!parser.parse(words)) {
        // Fits the parser's sentence into the program's own line: "Unknown option 'x'." becomes
        // "quorvel: unknown option 'x' (see quorvel --help)".
        QString problem = parser.errorText();
        if (problem.endsWith(u'.'))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem[0].toLower();
        return mistake(problem);
    }
    // Help comes before version and both before the checks on arguments, so "quorvel --help extra"
    // prints the help and returns 0.
    if (parser.isSet(help)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quorvel %s\n", quorvel::BuildVersion::text().toUtf8().constData());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return mistake(u"unexpected argument \""_s + parser.positionalArguments().first() + u'"');
    // An empty value, as in "--preferences=", parses without error, so it has to be caught here.
    if (parser.isSet(preferences) && parser.value(preferences).isEmpty())
        return mistake(u"--preferences needs a file name"_s);
    StartOptions options;
    // Left unset without the option, which lets main() fall back to the standard file.
    if (parser.isSet(preferences))
        options.preferencesFile = parser.value(preferences);
    options.start = parser.isSet(start);
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to run before QApplication is constructed, since that opens the display and removes Qt's
    // own options from argv.
    const auto commandLine = readCommandLine(argc, argv);
    if (const int *status = std::get_if<int>(&commandLine))
        return *status;
    const StartOptions &options = std::get<StartOptions>(commandLine);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(quorvel::BuildVersion::number());
    QApplication::setOrganizationDomain(QStringLiteral("quorvel.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QApplication::setQuitOnLastWindowClosed(true);

    const QString preferencesFile = options.preferencesFile.value_or(quorvel::Preferences::standardFile());
    // One program per preferences file: a second one would write its values over the first's.
    quorvel::Bilingual refusal;
    // Declared ahead of preferences, app and desktop, so it outlives them and the file stays
    // locked until they are destroyed.
    const auto lock = quorvel::PreferencesLock::acquire(preferencesFile, &refusal);
    if (!lock) {
        // No preferences are open yet to choose a language by, so the refusal appears in both.
        const QString both = refusal.de + u'\n' + refusal.en;
        std::fprintf(stderr, "quorvel: %s\n", both.toUtf8().constData());
        const QString platform = QGuiApplication::platformName();
        // On these platforms nobody can see or close a message box, and the modal call would keep
        // the program from returning.
        if (platform != u"offscreen" && platform != u"minimal")
            QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), both);
        return 1;
    }
    quorvel::Preferences preferences(preferencesFile);
    quorvel::UIStrings::attach(&preferences);

    quorvel::AppEnvironment environment = quorvel::AppEnvironment::fromPreferences(preferences);
#ifdef QUORVEL_TEST_HOOKS
    environment.zeroPortPicksAFreeOne = true; // tests bind a free port and read it from the status line
    // Tests shorten the table's tick, as they do for the core in their own process.
    if (const int tick = qEnvironmentVariableIntValue("QUORVEL_TEST_TICK"); tick > 0)
        environment.tick = std::chrono::milliseconds(tick);
#endif
    // The environment is moved away here, so every adjustment to it belongs above this line.
    quorvel::App app(preferences, std::move(environment));
    quorvel::Desktop desktop(app, preferences);
#ifdef QUORVEL_TEST_HOOKS
    const quorvel::TestHook testHook(app, desktop);
#endif
    // A desktop session ending or a terminal's Ctrl-C ends the program as the quit command does.
    const quorvel::QuitOnSignal quitOnSignal;
    desktop.launch(options.start);
    const int status = application.exec();
    // Runs after the event loop has ended but while app and desktop still exist.
    desktop.terminate();
    return status;
}
