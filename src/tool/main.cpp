// quorvel-tool: the command-line companion. JSON lines on standard output, one-line errors on
// standard error; status 2 for a mistake in the command line, 1 when the work itself fails.

#include "Commands.h"
#include "Json.h"
#include "common/BuildVersion.h"

#include <QCoreApplication>

namespace {

using namespace Qt::Literals::StringLiterals;
using quorvel::ToolCommand;

const QList<ToolCommand> &commands()
{
    using namespace quorvel;
    static const QList<ToolCommand> all = runCommands() + radioCommands() + benchCommands()
                                        + QList{listenCommand(), replayCommand(), benchWsjtxUdpCommand()}
                                        + feedCommands()
                                        + QList{ctyCommand(), adifCommand(), benchAdifCommand(), benchCtyCommand()}
                                        + wavelogCommands();
    return all;
}

const ToolCommand *find(const QString &name)
{
    for (const ToolCommand &command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

bool isHelp(const QString &word)
{
    return word == u"--help" || word == u"-h";
}

QString benchmarkList()
{
    QStringList names;
    for (const ToolCommand &command : commands())
        if (command.name.startsWith(u"bench "_s))
            names += command.name.mid(6);
    return names.join(u", "_s);
}

// The command that the first words name: "run", or "bench" and a benchmark's name. Takes the
// name's words off args; null after printing the mistake when they name none.
const ToolCommand *takeCommand(QStringList &args, int *status)
{
    QString name = args.takeFirst();
    if (name == u"bench") {
        if (args.isEmpty() || isHelp(args.first())) {
            *status = args.isEmpty() ? quorvel::usageError(u"bench"_s, u"name a benchmark: "_s + benchmarkList()) : 0;
            if (*status == 0)
                quorvel::printLine(("usage: quorvel-tool bench NAME [ARGUMENTS]\nbenchmarks: " + benchmarkList()
                                    + "\nquorvel-tool help bench NAME shows a benchmark's arguments.")
                                       .toUtf8());
            return nullptr;
        }
        name += u' ' + args.takeFirst();
    }
    const ToolCommand *command = find(name);
    if (!command)
        *status = quorvel::usageError({}, u"no command \""_s + name + u'"');
    return command;
}

// help, help COMMAND; and for the build, the manual page's command section and the completion
// script's tables.
int help(QStringList args)
{
    if (args == QStringList{u"--roff"_s}) {
        quorvel::printLine(quorvel::commandsRoff(commands()).toUtf8());
        return 0;
    }
    if (args == QStringList{u"--bash"_s}) {
        quorvel::printLine(quorvel::completionTables(commands()).toUtf8());
        return 0;
    }
    if (args.isEmpty()) {
        quorvel::printLine(quorvel::commandOverview(commands()).toUtf8());
        return 0;
    }
    if (args == QStringList{u"bench"_s})
        args += u"--help"_s;
    int status = 2;
    const ToolCommand *command = takeCommand(args, &status);
    if (!command)
        return status;
    if (!args.isEmpty())
        return quorvel::usageError(u"help"_s, u"help takes one command"_s);
    quorvel::printLine(command->help().toUtf8());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (quorvel::BuildVersion::printIfAsked("quorvel-tool", argc, argv))
        return 0;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(quorvel::BuildVersion::number());
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return quorvel::usageError({}, u"no command given"_s);
    if (args.size() == 1 && isHelp(args.first()))
        return help({});
    if (args.first() == u"help")
        return help(args.mid(1));

    int status = 2;
    const ToolCommand *command = takeCommand(args, &status);
    return command ? command->parseAndRun(args) : status;
}
