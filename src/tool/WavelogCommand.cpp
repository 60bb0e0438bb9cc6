// quorvel-tool wavelog: one Wavelog synchronization from a terminal, so an operator can check
// the server address, the profile ids and the key before relying on the automatic runs.

#include "Commands.h"
#include "Json.h"
#include "PreferencesFile.h"
#include "app/AppEnvironment.h"
#include "common/Clock.h"
#include "common/Preferences.h"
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

int runWavelog(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"url", "The https address of the Wavelog installation.", "URL"});
    parser.addOption({"profiles", "Station profile ids, separated by commas.", "IDS"});
    parser.addOption({"key-stdin", "Read the API key from standard input and save it to the keychain first."});
    parser.addOption({"full", "Download the whole log, not only what is new."});
    parser.addOption({"ca", "An extra trusted certificate authority (PEM file).", "FILE"});
    parser.addOption({"preferences", "The preferences file (default: the application's).", "FILE"});
    if (!parseOptions(parser, "wavelog", args))
        return 2;
    if (!parser.isSet("url") || !parser.isSet("profiles")) {
        printError("usage: quorvel-tool wavelog --url URL --profiles IDS [--key-stdin] [--full] [--ca FILE] "
                   "[--preferences FILE]");
        return 2;
    }
    QString key;
    if (parser.isSet("key-stdin")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            printError(u"cannot read standard input: "_s + input.errorString());
            return 2;
        }
        key = QString::fromUtf8(input.readAll());
        if (key.trimmed().isEmpty()) {
            printError(u"--key-stdin: standard input holds no key"_s);
            return 2;
        }
    }

    const QString preferencesFile = preferencesFileOption(parser);
    const auto lock = lockPreferencesFile(preferencesFile);
    if (!lock)
        return 1;
    Preferences preferences(preferencesFile);
    UIStrings::attach(&preferences);
    AppEnvironment environment = AppEnvironment::fromPreferences(preferences);
    environment.extraAuthorities += parser.values("ca");
    const auto trust = TlsTrust::withExtraAuthorities(environment.extraAuthorities);
    if (!trust) {
        printError(trust.error());
        return 1;
    }
    WebTransport transport(*trust);
    DXCCStore store(preferences, transport, environment.dataDirectory, environment.ctyHost, SystemClock::instance());
    KeychainKeyStore keys;
    WavelogSync wavelog(store, preferences, transport, keys, SystemClock::instance());

    int exitCode = 1;
    const auto status = [](const QString &text) { printLine(JsonObject().add("status", text).line()); };
    wavelog.onStatus = status;
    wavelog.onFinished = [&](const WavelogRun &run) {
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
        if (!saved.saved) {
            printError(saved.status.shown());
            QCoreApplication::exit(1);
            return;
        }
        status(saved.status.shown());
        wavelog.sync(parser.isSet("full"));
    });
    key.clear();
    return QCoreApplication::exec() == 0 ? exitCode : 1;
}

} // namespace quorvel
