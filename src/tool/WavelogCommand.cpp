// quorvel-tool wavelog: one Wavelog synchronization from a terminal, so an operator can check
// the server address, the profile ids and the key before relying on the automatic runs.

#include "Commands.h"
#include "Json.h"
#include "PreferencesFile.h"
#include "app/AppEnvironment.h"
#include "common/Clock.h"
#include "common/Preferences.h"
#include "common/QuitOnSignal.h"
#include "common/UIStrings.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/KeychainKeyStore.h"
#include "dxcc/WavelogSync.h"
#include "web/WebTransport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks input, lock and certificates in turn, each failure returning before the connection is
// touched. The rest is driven by callbacks inside the event loop: saveConnection reports first,
// its success starts sync, and onFinished sets the exit code and ends the loop.
int runWavelog(const QCommandLineParser &parser)
{
    QString key;
    // The key comes through standard input, so it never appears among the process arguments.
    // readAll returns only at end of input, and a blank key is refused as a usage error before the
    // lock is taken.
    if (parser.isSet("key-stdin")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            printError(u"cannot read standard input: "_s + input.errorString());
            return 1;
        }
        key = QString::fromUtf8(input.readAll());
        if (key.trimmed().isEmpty())
            return usageError(u"wavelog"_s, u"--key-stdin: standard input holds no key"_s);
    }

    const QString preferencesFile = preferencesFileOption(parser);
    // Taken before Preferences reads the file and held by this local until the function returns,
    // so the lock covers the reading, the saving and the whole run.
    const auto lock = lockPreferencesFile(preferencesFile);
    if (!lock)
        return 1;
    Preferences preferences(preferencesFile);
    UIStrings::attach(&preferences);
    AppEnvironment environment = AppEnvironment::fromPreferences(preferences);
    // Adds to the authorities the preferences already gave; without --ca the list is unchanged.
    environment.extraAuthorities += parser.values("ca");
    const auto trust = TlsTrust::withExtraAuthorities(environment.extraAuthorities);
    if (!trust) {
        printError(trust.error());
        return 1;
    }
    WebTransport transport(*trust);
    DXCCStore store(preferences, environment.dataDirectory, SystemClock::instance());
    KeychainKeyStore keys;
    // Built last because it works with the store, preferences, transport and key store above;
    // locals are destroyed in reverse order, so it goes before them.
    WavelogSync wavelog(store, preferences, transport, keys, SystemClock::instance());

    // Ctrl-C ends the run where it stands; what a finished page stored stays, the rest is read
    // again next time.
    const QuitOnSignal quitOnSignal;
    // Tells a run that ended by itself from a loop that a signal ended. exitCode starts at 1, so a
    // failed save, which never reaches onFinished, still gives 1.
    bool finished = false;
    int exitCode = 1;
    const auto status = [](const QString &text) { printLine(JsonObject().add("status", text).line()); };
    wavelog.onStatus = status;
    // Captures finished and exitCode by reference, which holds because both outlive the event loop
    // run below.
    wavelog.onFinished = [&](const WavelogRun &run) {
        finished = true;
        // A run that was not configured has no counts to show: it prints only the error and exits
        // with 1. Other failed runs print their counts and then the error.
        if (run.outcome != WavelogRun::Outcome::notConfigured)
            printLine(JsonObject()
                          .add("total", run.total)
                          .add("newWorked", run.newWorked)
                          .add("newConfirmations", run.newConfirmations)
                          .add("cursor", run.cursor)
                          .line());
        exitCode = run.outcome == WavelogRun::Outcome::completed ? 0 : 1;
        if (exitCode != 0)
            printError(wavelog.status());
        QCoreApplication::exit(exitCode);
    };
    // The connection is saved as the DXCC window saves it: a key on standard input first goes to
    // the keychain; without one, a key must be stored for this address and profile set already.
    wavelog.saveConnection(parser.value("url"), parser.value("profiles"), key, [&](const WavelogSaveResult &saved) {
        // Nothing is synchronized unless the save succeeded; the loop is ended here because
        // onFinished will not be called.
        if (!saved.saved) {
            finished = true;
            printError(saved.status.shown());
            QCoreApplication::exit(1);
            return;
        }
        status(saved.status.shown());
        wavelog.sync(parser.isSet("full"));
    });
    // Empties this variable once the key has been handed over, so it does not hold the text
    // through the run.
    key.clear();
    const int loop = QCoreApplication::exec();
    if (!finished)
        return 0; // interrupted
    // Either code can make the run fail: a completed run gives loop 0 and exitCode 0, hence 0; a
    // failed save gives loop 1, hence 1.
    return loop == 0 ? exitCode : 1;
}

} // namespace

// The two options marked true, url and profiles, are required; runWavelog reads their values
// without checking that they were given.
QList<ToolCommand> wavelogCommands()
{
    return {
        {.name = "wavelog",
         .group = CommandGroup::wavelog,
         .summary = "Run one Wavelog synchronization and print what it read.",
         .description = "Saves the Wavelog connection as the DXCC window does and runs one synchronization, printing "
                        "its status texts and the counts of what it read. Without --key-stdin a key must already be "
                        "in the keychain for this address and these profiles.",
         .options = {{"url", "URL", "The https address of the Wavelog installation.", {}, {}, true},
                     {"profiles", "IDS", "Station profile ids, separated by commas.", {}, {}, true},
                     {"key-stdin", {}, "Read the API key from standard input and save it to the keychain first."},
                     {"full", {}, "Download the whole log, not only what is new."},
                     {"ca", "FILE",
                      "An extra trusted certificate authority (a PEM file) for a private server; the system's "
                      "authorities stay trusted.",
                      {}, "the system's only", false, ValueKind::file},
                     {"preferences", "FILE", "The preferences file to use and lock.", {}, "the application's",
                      false, ValueKind::file}},
         .examples = {"wavelog --url https://log.example.org --profiles 1,2 --key-stdin < key.txt",
                      "wavelog --url https://log.example.org --profiles 1 --full"},
         .run = runWavelog},
    };
}

} // namespace quorvel
