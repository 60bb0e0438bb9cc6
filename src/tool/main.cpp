// quorvel-tool: the command-line companion. JSON lines on standard output, one-line errors on
// standard error with a non-zero exit status.

#include "Commands.h"
#include "Json.h"

#include <QCoreApplication>

#include <functional>
#include <map>

namespace {

using Command = std::function<int(const QStringList &)>;

const std::map<QString, Command> &commands()
{
    using namespace quorvel;
    static const std::map<QString, Command> table{
        {"decode", runDecode},
        {"text", runText},
        {"locator", runLocator},
        {"band", runBand},
        {"listen", runListen},
        {"replay", runReplay},
        {"cty", runCty},
        {"adif", runAdif},
        {"spots", runSpots},
        {"run", runRun},
        {"wavelog", runWavelog},
    };
    return table;
}

const std::map<QString, Command> &benchmarks()
{
    using namespace quorvel;
    static const std::map<QString, Command> table{
        {"wsjtx-parse", runBenchWsjtxParse},
        {"wsjtx-udp", runBenchWsjtxUdp},
        {"adif", runBenchAdif},
        {"cty", runBenchCty},
        {"spots", runBenchSpots},
    };
    return table;
}

int usage()
{
    QString names;
    for (const auto &[name, command] : commands())
        names += u' ' + name;
    for (const auto &[name, command] : benchmarks())
        names += QStringLiteral(" bench ") + name;
    quorvel::printError(QStringLiteral("usage: quorvel-tool COMMAND [ARGS]; commands:") + names);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();

    const QString name = args.takeFirst();
    const std::map<QString, Command> *table = &commands();
    QString key = name;
    if (name == u"bench") {
        if (args.isEmpty())
            return usage();
        table = &benchmarks();
        key = args.takeFirst();
    }
    const auto it = table->find(key);
    if (it == table->end())
        return usage();
    return it->second(args);
}
