/*
 * Derives everything the program shows or checks about its commands from one list of descriptions:
 * help, the command overview, man markup, bash completion tables and the parsing of the words
 * typed. The text functions only build strings, sharing the label helpers and one wrapping
 * routine, so an option reads the same wherever it appears. parseAndRun checks the words in a
 * fixed order and hands the filled parser to the command's own run function. Mistakes leave
 * through usageError with status 2, before the command has started.
 */
#include "ToolCommand.h"

#include "Json.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kHelpWidth = 79;
constexpr qsizetype kOptionColumn = 26; // where option descriptions start in --help

// There is no default case, so a compiler can warn when a new group has no title here. The empty
// string after the switch only serves values outside the enum.
QString groupTitle(CommandGroup group)
{
    switch (group) {
    case CommandGroup::chain:
        return u"Receiving chain"_s;
    case CommandGroup::radio:
        return u"Radio and texts"_s;
    case CommandGroup::udp:
        return u"UDP"_s;
    case CommandGroup::feed:
        return u"Feed"_s;
    case CommandGroup::dxcc:
        return u"DXCC and logs"_s;
    case CommandGroup::wavelog:
        return u"Wavelog"_s;
    case CommandGroup::bench:
        return u"Benchmarks"_s;
    }
    return {};
}

// The words of text in lines of at most width characters, each after indent blanks; the
// first line goes on after firstColumn characters already written.
QString wrapped(const QString &text, qsizetype indent, qsizetype firstColumn, qsizetype width = kHelpWidth)
{
    // Runs of blanks collapse, as empty parts are skipped. The text should hold no line breaks of
    // its own, because column would not be reset by them.
    QString out;
    qsizetype column = firstColumn;
    bool lineEmpty = true;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word: with width 79 and column 70, a word of 8 characters
        // still fits and one of 9 starts a new line. A word longer than a whole line is written
        // uncut, since an empty line is not broken again.
        if (!lineEmpty && column + 1 + word.size() > width) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += u' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out;
}

// Gives "--port N" for an option with a value and "--fast" for a switch. The synopsis, the help
// and the error for a missing option share this form.
QString optionLabel(const ToolOption &option)
{
    QString label = u"--"_s + option.name;
    if (!option.isSwitch())
        label += u' ' + option.valueName;
    return label;
}

// The dots go inside the brackets: an argument FILE that is both optional and repeated reads
// "[FILE...]".
QString argumentLabel(const ToolArgument &argument)
{
    QString label = argument.name;
    if (argument.repeated)
        label += u"..."_s;
    return argument.optional ? u'[' + label + u']' : label;
}

// The option's value in completion terms: "file", "folder", "choice:a b c" or "text".
QString completionKind(ValueKind kind, const QStringList &choices)
{
    // The words of a choice are joined by blanks, as in "choice:local unicast multicast", so no
    // single word may contain one. Text leaves the switch and shares the final return.
    switch (kind) {
    case ValueKind::file:
        return u"file"_s;
    case ValueKind::folder:
        return u"folder"_s;
    case ValueKind::choice:
        return u"choice:"_s + choices.join(u' ');
    case ValueKind::text:
        break;
    }
    return u"text"_s;
}

// A bash word in single quotes, whatever it holds.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Nothing can be escaped inside bash single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

QString ToolOption::defaultShown() const
{
    // The first match wins: a required option never shows a default, and the parser's real default
    // goes before the descriptive text. With none of these, a switch is "off" and an option with a
    // value is "none".
    if (required)
        return u"required"_s;
    if (!defaultValue.isEmpty())
        return defaultValue;
    if (!defaultText.isEmpty())
        return defaultText;
    return isSwitch() ? u"off"_s : u"none"_s;
}

QString ToolCommand::synopsis() const
{
    // Required options are spelled out and the others shrink to one [OPTIONS], so replay reads
    // "quorvel-tool replay --to HOST:PORT [OPTIONS] FILE". Hidden options alone do not bring up
    // [OPTIONS]. roff() cuts the leading program name off by its length, so both must keep the
    // same prefix.
    QString text = u"quorvel-tool "_s + name;
    bool anyOptional = false;
    for (const ToolOption &option : options) {
        if (option.required)
            text += u' ' + optionLabel(option);
        else if (!option.hidden)
            anyOptional = true;
    }
    if (anyOptional)
        text += u" [OPTIONS]"_s;
    for (const ToolArgument &argument : arguments)
        text += u' ' + argumentLabel(argument);
    return text;
}

QString ToolCommand::help() const
{
    QString text = u"usage: "_s + synopsis() + u"\n\n"_s + wrapped(description, 0, 0) + u'\n';
    auto entry = [&text](const QString &label, const QString &explanation) {
        QString line = u"  "_s + label;
        // Two blanks must remain between label and explanation. With the indent of 2, a label of
        // 22 characters just fits before column 26; one of 23 moves the explanation to the next
        // line.
        if (line.size() + 2 > kOptionColumn)
            line += u'\n' + QString(kOptionColumn, u' ');
        else
            line = line.leftJustified(kOptionColumn);
        // Both branches above end at kOptionColumn, which is why it is passed as the indent and as
        // the first column.
        text += line + wrapped(explanation, kOptionColumn, kOptionColumn) + u'\n';
    };
    if (!arguments.isEmpty()) {
        text += u"\nArguments:\n"_s;
        for (const ToolArgument &argument : arguments)
            entry(argumentLabel(argument), argument.description);
    }
    text += u"\nOptions:\n"_s;
    for (const ToolOption &option : options) {
        if (option.hidden)
            continue;
        entry(optionLabel(option), option.description + u" ("_s
                                       + (option.required ? option.defaultShown() : u"default: "_s + option.defaultShown())
                                       + u')');
    }
    // Listed by hand because parseAndRun adds the help option itself; it is not in options.
    entry(u"-h, --help"_s, u"Print this help and exit."_s);
    if (!examples.isEmpty()) {
        text += u"\nExamples:\n"_s;
        for (const QString &example : examples)
            text += u"  quorvel-tool "_s + example + u'\n';
    }
    return text;
}

QString roffEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Going character by character keeps the backslashes added here from being escaped again. A
    // bare dash may be set as a hyphen, while \- stays the dash a user has to type.
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += u"\\e"_s;
        else if (c == u'-')
            escaped += u"\\-"_s;
        else
            escaped += c;
    }
    // A line that starts with a dot or an apostrophe would be read as a request.
    if (escaped.startsWith(u'.') || escaped.startsWith(u'\''))
        escaped.prepend(u"\\&"_s);
    return escaped;
}

QString ToolCommand::roff() const
{
    // .TP takes the next line as its tag, here the bold synopsis without the program name. The .RS
    // opened here indents the arguments and options below it and must be closed by the .RE added
    // at the return.
    QString text = u".TP\n.B "_s + roffEscaped(synopsis().mid(QStringLiteral("quorvel-tool ").size())) + u'\n'
                 + roffEscaped(description) + u"\n.RS\n"_s;
    for (const ToolArgument &argument : arguments)
        text += u".TP\n.I "_s + roffEscaped(argumentLabel(argument)) + u'\n' + roffEscaped(argument.description) + u'\n';
    for (const ToolOption &option : options) {
        if (option.hidden)
            continue;
        text += u".TP\n"_s;
        // .BI alternates bold and italic between its arguments. The blank that parts name and
        // value sits inside the quotes, giving .BI \-\-port " N", as the macro joins its arguments
        // without one.
        text += option.isSwitch() ? u".B \\-\\-"_s + roffEscaped(option.name)
                                  : u".BI \\-\\-"_s + roffEscaped(option.name) + u" \" "_s
                                        + roffEscaped(option.valueName) + u'"';
        text += u'\n' + roffEscaped(option.description) + u'\n'
              + (option.required ? u"Required."_s : u"Default: "_s + roffEscaped(option.defaultShown()) + u'.') + u'\n';
    }
    if (!examples.isEmpty()) {
        // Between .nf and .fi lines are not filled, so each example keeps its own line.
        text += u".PP\nFor example:\n.nf\n"_s;
        for (const QString &example : examples)
            text += u"quorvel\\-tool "_s + roffEscaped(example) + u'\n';
        text += u".fi\n"_s;
    }
    return text + u".RE\n"_s;
}

int ToolCommand::parseAndRun(const QStringList &args) const
{
    QCommandLineParser parser;
    // -port works like --port, as the commands have always accepted it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ToolOption &option : options) {
        // An empty valueName makes the parser treat the option as a switch. A default given here
        // is returned by value(), while isSet() stays false until the user writes the option;
        // commands rely on that difference.
        QCommandLineOption parsed(option.name, option.description, option.valueName, option.defaultValue);
        parser.addOption(parsed);
    }
    const QCommandLineOption helpOption(QStringList{u"h"_s, u"help"_s}, u"Print this help and exit."_s);
    parser.addOption(helpOption);
    // The parser skips the first word as the program name, so one is put in front. Unlike
    // process(), parse() does not exit on a mistake but returns false, which leaves message and
    // status to usageError.
    if (!parser.parse(QStringList{u"quorvel-tool "_s + name} + args)) {
        QString problem = parser.errorText();
        // The message lands in the middle of a line, so its full stop and capital go: "Unknown
        // option 'x'." becomes "unknown option 'x'". The empty check below protects the access to
        // the first character.
        if (problem.endsWith(u'.'))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem[0].toLower();
        return usageError(name, problem);
    }
    // Help comes before the checks for required words, so that "listen --help" works without
    // --port.
    if (parser.isSet(helpOption)) {
        printLine(help().toUtf8());
        return 0;
    }
    for (const ToolOption &option : options)
        if (option.required && !parser.isSet(option.name))
            return usageError(name, optionLabel(option) + u" is required; usage: "_s + synopsis());

    // An argument that is repeated but not optional still needs one word, and a repeated one lifts
    // the upper limit. For replay, with its single FILE, 0 words are too few and 2 too many.
    const qsizetype given = parser.positionalArguments().size();
    const qsizetype least = std::count_if(arguments.begin(), arguments.end(),
                                          [](const ToolArgument &argument) { return !argument.optional; });
    const bool unbounded = std::any_of(arguments.begin(), arguments.end(),
                                       [](const ToolArgument &argument) { return argument.repeated; });
    if (given < least || (!unbounded && given > arguments.size())) {
        const QString problem = given < least ? u"missing arguments"_s : u"too many arguments"_s;
        return usageError(name, problem + u"; usage: "_s + synopsis());
    }
    // Commands may read their required options and arguments without checking that they are
    // present, as the steps above have settled it. run must be set by then.
    return run(parser);
}

int usageError(const QString &command, const QString &problem)
{
    // For listen the line starts with "quorvel-tool listen: " and ends with "(see quorvel-tool
    // listen --help)". It is written as bytes, so a percent sign in the problem is not taken for a
    // format.
    const QString program = command.isEmpty() ? u"quorvel-tool"_s : u"quorvel-tool "_s + command;
    const QByteArray line = (program + u": "_s + problem + u" (see "_s + program + u" --help)\n"_s).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return 2;
}

QString commandOverview(const QList<ToolCommand> &commands)
{
    QString text = u"usage: quorvel-tool COMMAND [ARGUMENTS]\n"
                   "       quorvel-tool help [COMMAND]\n"
                   "       quorvel-tool --version\n\n"
                   "The receiving chain and the readers of Quorvel without windows. Commands print JSON\n"
                   "lines on standard output and one-line errors on standard error.\n"_s;
    constexpr qsizetype kColumn = 22;
    // Relies on chain being the first group, bench the last and the values between them being
    // consecutive. A group added outside this range would not be listed; one without commands gets
    // no title.
    for (int group = int(CommandGroup::chain); group <= int(CommandGroup::bench); ++group) {
        bool titled = false;
        for (const ToolCommand &command : commands) {
            if (int(command.group) != group)
                continue;
            if (!titled) {
                text += u'\n' + groupTitle(command.group) + u":\n"_s;
                titled = true;
            }
            // The extra blank separates even a long name from its summary. "listen" is filled up
            // to column 22, while a name of 24 characters ends at 27, which is why the real line
            // size is passed as the first column.
            QString line = (u"  "_s + command.name).leftJustified(kColumn - 1) + u' ';
            text += line + wrapped(command.summary, kColumn, line.size()) + u'\n';
        }
    }
    return text + u"\nquorvel-tool help COMMAND, or quorvel-tool COMMAND --help, shows a command's options.\n"_s;
}

QString commandsRoff(const QList<ToolCommand> &commands)
{
    QString text;
    // Walks groups and commands as commandOverview does, so manual page and overview keep the same
    // order.
    for (int group = int(CommandGroup::chain); group <= int(CommandGroup::bench); ++group) {
        bool titled = false;
        for (const ToolCommand &command : commands) {
            if (int(command.group) != group)
                continue;
            if (!titled) {
                text += u".SS "_s + roffEscaped(groupTitle(command.group)) + u'\n';
                titled = true;
            }
            text += command.roff();
        }
    }
    return text;
}

QString completionTables(const QList<ToolCommand> &commands)
{
    QStringList names, benchmarks;
    // declare -g makes the arrays global even when bash evaluates this text inside a function, and
    // -A makes them associative, keyed by command name.
    QString options = u"declare -gA _quorvel_tool_options=(\n"_s;
    QString values = u"declare -gA _quorvel_tool_values=(\n"_s;
    QString arguments = u"declare -gA _quorvel_tool_arguments=(\n"_s;
    for (const ToolCommand &command : commands) {
        // "bench spots" goes into the benchmark list as "spots"; 6 is the length of "bench ". The
        // word bench itself is added once after the loop, and only if there are benchmarks.
        if (command.name.startsWith(u"bench "_s))
            benchmarks += command.name.mid(6);
        else
            names += command.name;
        QStringList words{u"--help"_s, u"-h"_s};
        for (const ToolOption &option : command.options) {
            if (option.hidden)
                continue;
            words += u"--"_s + option.name;
            // The key joins command and option, as in 'listen --mode', because the same option
            // name can mean different things in two commands. Switches get no entry, since no
            // value follows them.
            if (!option.isSwitch())
                values += u"  ["_s + shellQuoted(command.name + u" --"_s + option.name) + u"]="_s
                        + shellQuoted(completionKind(option.kind, option.choices)) + u'\n';
        }
        options += u"  ["_s + shellQuoted(command.name) + u"]="_s + shellQuoted(words.join(u' ')) + u'\n';
        // Only the first argument's kind is recorded, and it has no list of choices to pass on.
        if (!command.arguments.isEmpty())
            arguments += u"  ["_s + shellQuoted(command.name) + u"]="_s
                       + shellQuoted(completionKind(command.arguments.first().kind, {})) + u'\n';
    }
    if (!benchmarks.isEmpty())
        names += u"bench"_s;
    names += u"help"_s;
    return u"_quorvel_tool_commands="_s + shellQuoted(names.join(u' ')) + u"\n_quorvel_tool_benchmarks="_s
         + shellQuoted(benchmarks.join(u' ')) + u'\n' + options + u")\n"_s + values + u")\n"_s + arguments + u")\n"_s;
}

} // namespace quorvel
