// The command lines as a terminal user meets them: help for every command, one-line mistakes
// with status 2, help of the desktop program without a display, the manual pages and the bash
// completion scripts the package installs.

#include "ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel::test;

namespace {

struct CommandOptions {
    // Words are separated by one blank, as in "bench spots"; words() turns them into separate
    // arguments.
    QString name;
    // Long names without their dashes. The number of entries matters too: the help test compares
    // it with the count of default and required notes.
    QStringList options;
};

// Every command and the options an operator can give it.
const QList<CommandOptions> kCommands{
    {"run", {"call", "port", "locator", "mode", "group", "interface", "forward", "feed-host", "feed-port", "ca",
             "preferences", "web", "json"}},
    {"listen", {"port", "mode", "group", "interface", "own", "log", "forward"}},
    {"decode", {"own", "log"}},
    {"text", {"own"}},
    {"locator", {}},
    {"band", {}},
    {"replay", {"to", "speed", "fast"}},
    {"spots", {"call", "host", "port", "ca"}},
    {"cty", {"file", "stats"}},
    {"adif", {}},
    {"wavelog", {"url", "profiles", "key-stdin", "full", "ca", "preferences"}},
    {"bench wsjtx-parse", {}},
    {"bench wsjtx-udp", {}},
    {"bench spots", {"call"}},
    {"bench adif", {}},
    {"bench cty", {}},
};

// "bench spots" becomes {"bench", "spots"}, which can be put before or after other arguments.
QStringList words(const QString &command)
{
    return command.split(u' ');
}

// An unreadable file gives an empty array, so callers assert that the content is not empty before
// they search it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A man(7) text as its source spells it: "--port" is "\-\-port".
QString roffSpelling(const QString &text)
{
    // QString::replace works in place, hence the copy of the const argument.
    return QString(text).replace(QStringLiteral("-"), QStringLiteral("\\-"));
}

// The lines of a program's standard error, without the empty end.
QList<QByteArray> errorLines(const ToolResult &result)
{
    // "message\n" splits into "message" and an empty piece. Removing the empty pieces leaves a
    // count of lines with text, which the tests compare with 1.
    QList<QByteArray> lines = result.err.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Runs a program to its end and collects its exit code and both outputs. The environment is passed
// in whole, so nothing is inherited beyond what the caller put there.
ToolResult runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // Gives the child end of input at once, so a program that reads standard input does not wait
    // for it.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill(); // our own child, by its handle
        process.waitForFinished(5000);
        return {};
    }
    // The exit code means nothing after a crash, so -1 takes its place and cannot pass for an
    // expected 0 or 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The environment of a login over SSH without X forwarding: no display of any kind.
QProcessEnvironment withoutDisplay()
{
    // QT_QPA_PLATFORM has to go as well: a test run may set it to offscreen, and then Qt would
    // start without a display and hide the case under test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

// Takes the answer to --help as the reference: it is checked against kCommands, then the other
// ways to ask for help must print the same bytes, and the manual page must name the same options.
TEST(ToolHelp, EveryCommandAnswersHelpWithItsOptionsDefaultsAndExamples)
{
    const QString manual = QString::fromUtf8(readFile(QStringLiteral(QUORVEL_DATA_DIR "/quorvel-tool.1")));
    ASSERT_FALSE(manual.isEmpty()) << "the built manual page";
    // The number of listed options is also the expected number of "(default:" and "(required)"
    // notes. The help of run must hold 13 of them and that of locator none, so a new option needs
    // an entry in the table and a note in its help.
    for (const CommandOptions &command : kCommands) {
        SCOPED_TRACE(command.name.toStdString());
        const ToolResult help = runTool(words(command.name) + QStringList{"--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err.constData();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.constData();
        const QString text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.startsWith("usage: quorvel-tool " + command.name)) << text.toStdString();
        for (const QString &option : command.options) {
            // An entry is a line of two blanks, the option, perhaps a placeholder in capitals such
            // as HOST:PORT, and then a blank or a line end. That last part keeps --call from
            // passing as --ca, as run has both.
            const QRegularExpression entry("^  --" + QRegularExpression::escape(option) + "( [A-Z:.]+)?[ \\n]",
                                           QRegularExpression::MultilineOption);
            EXPECT_TRUE(entry.match(text).hasMatch()) << "--" << option.toStdString() << " in\n" << text.toStdString();
        }
        // Each option says its default, or that it is required.
        EXPECT_EQ(text.count("(default:") + text.count("(required)"), command.options.size()) << text.toStdString();
        EXPECT_TRUE(text.contains("\nExamples:\n  quorvel-tool " + command.name)) << text.toStdString();

        // Compares whole outputs, so -h and the help command cannot drift away from --help.
        EXPECT_EQ(runTool(words(command.name) + QStringList{"-h"}).out, help.out);
        const ToolResult helpCommand = runTool(QStringList{"help"} + words(command.name));
        EXPECT_EQ(helpCommand.exitCode, 0);
        EXPECT_EQ(helpCommand.out, help.out);

        // The manual page's entry of the command, up to the end of its option list.
        const qsizetype from = manual.indexOf(".TP\n.B " + roffSpelling(command.name) + u' ');
        // The search starts at the command's own heading, so the first .RE after it closes this
        // entry and not an earlier one.
        const qsizetype to = manual.indexOf(".RE\n", from);
        // Has to stop the test here, because sliced() requires a valid range and either search may
        // have returned -1.
        ASSERT_TRUE(from >= 0 && to > from) << "no entry for the command in the manual page";
        const QString entry = manual.sliced(from, to - from);
        // The option must be followed by a line end or by a blank and a quote, so a longer name
        // with the same start does not count. For feed-host the text looked for begins with
        // \-\-feed\-host.
        for (const QString &option : command.options)
            EXPECT_TRUE(entry.contains("\\-\\-" + roffSpelling(option) + u'\n')
                        || entry.contains("\\-\\-" + roffSpelling(option) + " \""))
                << "--" << option.toStdString() << " in the manual page";
    }
}

// Gives each command in the table an unknown option first, then goes through mistakes of other
// kinds. Standard output must stay empty in the first part, so that a script reading it gets no
// error text as data.
TEST(ToolHelp, AMistakeInTheCommandLineIsOneLineWithStatusTwo)
{
    for (const CommandOptions &command : kCommands) {
        SCOPED_TRACE(command.name.toStdString());
        const ToolResult result = runTool(words(command.name) + QStringList{"--no-such-option"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
        // A failed ASSERT leaves the whole test, so the commands after this one are not tried; the
        // EXPECTs around it let the loop go on.
        ASSERT_EQ(errorLines(result).size(), 1) << result.err.constData();
        EXPECT_TRUE(result.err.contains("no-such-option")) << result.err.constData();
        EXPECT_TRUE(result.err.contains("see quorvel-tool " + command.name.toUtf8() + " --help")) << result.err.constData();
    }

    struct Case {
        const char *name;
        QStringList args;
        const char *says;
    };
    // Each row names a part of the message, not all of it, so the wording around it may change.
    // "replay log.txt" has its argument but lacks --to, while "run --call" ends where the value
    // should follow. Because a single line is expected, the last row must complain of --web and
    // not of the lower-case call.
    const Case cases[] = {
        {"no command", {}, "no command given"},
        {"an unknown command", {"nonsense"}, "no command \"nonsense\""},
        {"help on an unknown command", {"help", "nonsense"}, "no command \"nonsense\""},
        {"bench without a benchmark", {"bench"}, "name a benchmark"},
        {"an unknown benchmark", {"bench", "nonsense"}, "no command \"bench nonsense\""},
        {"a missing required option", {"replay", "log.txt"}, "--to HOST:PORT is required"},
        {"a missing argument", {"band"}, "missing arguments"},
        {"one argument too many", {"locator", "JO62", "JO63", "JO64"}, "too many arguments"},
        {"an option without its value", {"run", "--call"}, "missing value"},
        {"a malformed value", {"listen", "--port", "2238", "--mode", "broadcast"}, "--mode is local"},
        {"a live view at a name", {"run", "--call", "dl1abc", "--web", "localhost:8238"}, "--web: \"localhost:8238\" is not ADDRESS:PORT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult result = runTool(c.args);
        EXPECT_EQ(result.exitCode, 2);
        ASSERT_EQ(errorLines(result).size(), 1) << result.err.constData();
        EXPECT_TRUE(result.err.contains(c.says)) << result.err.constData();
        // Looks at the end of the hint alone, whichever command it points to.
        EXPECT_TRUE(result.err.contains("--help)")) << result.err.constData();
    }
}

// Checks the list of commands as a whole, then that "help" and "-h" print the same text, and last
// the shorter list for bench.
TEST(ToolHelp, TheOverviewListsEveryCommandWithWhatItDoesGrouped)
{
    const ToolResult overview = runTool({"--help"});
    ASSERT_EQ(overview.exitCode, 0);
    const QString text = QString::fromUtf8(overview.out);
    // The line breaks on both sides demand that the heading has a line to itself.
    for (const char *group :
         {"Receiving chain:", "Radio and texts:", "UDP:", "Feed:", "DXCC and logs:", "Wavelog:", "Benchmarks:"})
        EXPECT_TRUE(text.contains(u'\n' + QString::fromUtf8(group) + u'\n')) << group;
    // The pattern ties the name to the start of the line after two blanks. The line for "bench
    // spots" therefore cannot stand in for "spots", and a name without a capitalised summary
    // fails.
    for (const CommandOptions &command : kCommands) {
        // The name, then at least one word of its summary on the same line.
        const QRegularExpression line("^  " + QRegularExpression::escape(command.name) + " +[A-Z]\\w*",
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(text).hasMatch()) << command.name.toStdString() << " in\n" << text.toStdString();
    }
    // The loop above has checked that both headings exist, so this compares their order.
    EXPECT_LT(text.indexOf("Receiving chain:"), text.indexOf("Benchmarks:"));
    EXPECT_EQ(runTool({"help"}).out, overview.out);
    EXPECT_EQ(runTool({"-h"}).out, overview.out);

    for (const QStringList &args : {QStringList{"bench", "--help"}, QStringList{"help", "bench"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult benchmarks = runTool(args);
        EXPECT_EQ(benchmarks.exitCode, 0);
        for (const char *name : {"wsjtx-parse", "wsjtx-udp", "spots", "adif", "cty"})
            EXPECT_TRUE(benchmarks.out.contains(name)) << benchmarks.out.constData();
    }
}

// Starts the desktop program itself. Without a display a Qt GUI application ends with an error as
// it is constructed, so the expected codes can come about only if the options are handled before
// that.
TEST(ProgramHelp, AnsweredWithoutADisplay)
{
    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        // Null in out or err means that the row has nothing to look for in that stream.
        const char *out;
        const char *err;
    };
    // The row with --start first shows that --version is answered even when it is not the first
    // option.
    const Case cases[] = {
        {"--help", {"--help"}, 0, "--preferences FILE", nullptr},
        {"-h", {"-h"}, 0, "--start", nullptr},
        {"--version", {"--version"}, 0, "quorvel " QUORVEL_PROJECT_VERSION, nullptr},
        {"--version after another option", {"--start", "--version"}, 0, "quorvel " QUORVEL_PROJECT_VERSION, nullptr},
        {"an unknown option", {"--bogus"}, 2, nullptr, "quorvel: unknown option 'bogus' (see quorvel --help)"},
        {"a missing value", {"--preferences"}, 2, nullptr, "see quorvel --help"},
        {"a stray argument", {"file.json"}, 2, nullptr, "unexpected argument \"file.json\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult result = runProgram(QStringLiteral(QUORVEL_PROGRAM), c.args, withoutDisplay());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.constData();
        // Help and version texts belong on standard output alone; the block below demands the
        // reverse for mistakes.
        if (c.out) {
            EXPECT_TRUE(result.out.contains(c.out)) << result.out.constData();
            EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
        }
        if (c.err) {
            EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
            ASSERT_EQ(errorLines(result).size(), 1) << result.err.constData();
            EXPECT_TRUE(result.err.contains(c.err)) << result.err.constData();
        }
    }
}

// Reads the options out of the help text, so that the manual page and the completion are compared
// with what the program prints.
TEST(ProgramHelp, TheManualPageAndTheCompletionKnowEveryOptionOfTheHelp)
{
    const ToolResult help = runProgram(QStringLiteral(QUORVEL_PROGRAM), {"--help"}, withoutDisplay());
    ASSERT_EQ(help.exitCode, 0);
    const QString manual = QString::fromUtf8(readFile(QStringLiteral(QUORVEL_DATA_DIR "/quorvel.1")));
    const QString completion = QString::fromUtf8(readFile(QStringLiteral(QUORVEL_DATA_DIR "/completion/quorvel")));
    ASSERT_FALSE(manual.isEmpty());
    ASSERT_FALSE(completion.isEmpty());
    QStringList options;
    // The optional "-h, " sits in a group that does not capture, so captured(1) is the long name
    // on the line for "-h, --help" as well.
    auto found = QRegularExpression("^  (?:-h, )?(--[a-z-]+)", QRegularExpression::MultilineOption)
                     .globalMatch(QString::fromUtf8(help.out));
    while (found.hasNext())
        options += found.next().captured(1);
    // Fixes names and order, and also guards the loop below: if the pattern found nothing, that
    // loop would check nothing.
    EXPECT_EQ(options, (QStringList{"--preferences", "--start", "--version", "--help"}));
    for (const QString &option : options) {
        // --preferences is expected after .BI, the macro that alternates bold and italic, and the
        // other options after .B. The form with .BR is accepted for all of them.
        EXPECT_TRUE(manual.contains(".B" + QString(option == "--preferences" ? "I " : " ") + roffSpelling(option))
                    || manual.contains(".BR " + roffSpelling(option)))
            << option.toStdString() << " in the manual page";
        // The character after the option is a blank inside a word list or the quote that ends one;
        // a longer option with the same start does not match.
        EXPECT_TRUE(completion.contains(option + u' ') || completion.contains(option + u'"'))
            << option.toStdString() << " in the completion";
    }
}

// Runs the installed scripts in a real bash, sets the variables that readline would set, and
// compares what the completion function leaves in COMPREPLY.
TEST(Completion, BashCompletesCommandsOptionsValuesAndFiles)
{
    // The folder becomes bash's working directory, so the file names offered are known. It is
    // removed with its content when the test ends.
    QTemporaryDir folder;
    for (const char *name : {"a.pem", "b.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder beside the two files tells completion of folders from completion of files.
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));

    struct Case {
        const char *name;
        QStringList line; // the words typed so far, the last being completed
        // Must be in sorted order, since the offers are sorted before the comparison.
        QStringList expected;
    };
    const QStringList files{"a.pem", "b.txt", "sub"};
    // An empty last word means that a blank was typed and nothing after it, so all candidates are
    // due. The two --log rows differ on purpose: listen takes a folder and expects "sub", decode
    // takes a file and expects all three names. Folders stay among the files because a path may
    // lead through them.
    const Case cases[] = {
        {"a command", {"quorvel-tool", "ru"}, {"run"}},
        {"commands sharing a start", {"quorvel-tool", "b"}, {"band", "bench"}},
        {"an option", {"quorvel-tool", "run", "--fe"}, {"--feed-host", "--feed-port"}},
        {"a file for --ca", {"quorvel-tool", "run", "--ca", ""}, files},
        {"a file for --ca, begun", {"quorvel-tool", "run", "--ca", "a"}, {"a.pem"}},
        {"the words of --mode", {"quorvel-tool", "listen", "--mode", ""}, {"local", "multicast", "unicast"}},
        {"a folder for --log of listen", {"quorvel-tool", "listen", "--log", ""}, {"sub"}},
        {"a file for --log of decode", {"quorvel-tool", "decode", "--log", ""}, files},
        {"nothing for a callsign", {"quorvel-tool", "run", "--call", ""}, {}},
        {"a file argument", {"quorvel-tool", "replay", ""}, files},
        {"a file argument after an option", {"quorvel-tool", "replay", "--fast", "b"}, {"b.txt"}},
        {"a benchmark", {"quorvel-tool", "bench", "ws"}, {"wsjtx-parse", "wsjtx-udp"}},
        {"a benchmark's option", {"quorvel-tool", "bench", "spots", "--c"}, {"--call"}},
        {"a benchmark's file", {"quorvel-tool", "bench", "adif", "a"}, {"a.pem"}},
        {"the command to help on", {"quorvel-tool", "help", "wa"}, {"wavelog"}},
        {"the program's option", {"quorvel", "--pre"}, {"--preferences"}},
        {"the program's preferences file", {"quorvel", "--preferences", "b"}, {"b.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The program's name is also the name of its script. For {"quorvel-tool", "run", "--fe"}
        // the bash text drops the script path and folder with shift 2, which leaves three words.
        // COMP_CWORD becomes 2 and COMP_POINT 21, the length of the line. The function named by
        // "complete -p" is then called with the command, the current word "--fe" and the previous
        // word "run".
        const QString program = c.line.first();
        // Loaded as bash-completion loads it: sourced from within a function.
        const QString script =
            "load() { source \"$1\"; }; load \"$1\"; cd \"$2\" || exit 3; shift 2\n"
            "function=$(complete -p \"$1\" | sed -E 's/.*-F ([^ ]+).*/\\1/') || exit 4\n"
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
            "\"$function\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
            "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
        QProcess bash;
        // The two --no options keep the user's startup files out. The word "bash" after the script
        // text becomes $0, so the completion file arrives as $1, the folder as $2 and the typed
        // words from $3 on.
        bash.start("bash", QStringList{"--norc", "--noprofile", "-c", script, "bash",
                                       QStringLiteral(QUORVEL_DATA_DIR "/completion/") + program, folder.path()}
                               + c.line);
        ASSERT_TRUE(bash.waitForFinished(10000));
        ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().constData();
        // With an empty COMPREPLY printf still prints one line break. Skipping empty parts turns
        // that into an empty list, as the row for --call expects.
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The order of the offers depends on the script and on the locale of the file name
        // expansion, so it is not part of the check.
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.expected) << bash.readAllStandardError().constData();
    }
}
