#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace quorvel {

// The sections of the command overview, in the order it lists them.
enum class CommandGroup { chain, radio, udp, feed, dxcc, wavelog, bench };

// What the value of an option or a positional argument is, so that shell completion offers
// file names, folder names or a fixed set of words.
enum class ValueKind { text, file, folder, choice };

struct ToolOption {
    QString name;        // the long name, without dashes
    QString valueName;   // e.g. "PORT"; empty for a switch
    QString description; // one sentence
    // The parser's default value; empty when the option has none.
    QString defaultValue = {};
    // What happens when the option is not given, where that is no single value ("the
    // application's file"); switches default to "off".
    QString defaultText = {};
    bool required = false;
    ValueKind kind = ValueKind::text;
    QStringList choices = {}; // the words a choice value takes
    // Parsed like any other, but in no help, manual page or completion: for tests that scale
    // the command's clock.
    bool hidden = false;

    bool isSwitch() const { return valueName.isEmpty(); }
    // "2238", "off", "required", or the defaultText.
    QString defaultShown() const;
};

struct ToolArgument {
    QString name; // e.g. "FILE"
    QString description;
    ValueKind kind = ValueKind::text;
    bool optional = false;
    bool repeated = false; // any number from here on
};

class ToolCommand final {
public:
    using Run = int (*)(const QCommandLineParser &parser);

    QString name = {}; // "run", or "bench spots" for a benchmark
    CommandGroup group = CommandGroup::radio;
    QString summary = {};     // one line for the overview
    QString description = {}; // a few sentences for the command's help and its manual page
    QList<ToolArgument> arguments = {};
    QList<ToolOption> options = {};
    QStringList examples = {}; // command lines, without the program name
    Run run = nullptr;

    // "quorvel-tool run --call CALL [OPTIONS]": the required options and the arguments.
    QString synopsis() const;
    // The text --help prints: synopsis, description, every option with its default, examples.
    QString help() const;
    // The command's entry in the manual page, in man(7) markup.
    QString roff() const;

    // Parses the words after the command's name and runs the command. --help or -h prints the
    // help (status 0); a mistake in the words prints one line on standard error (status 2).
    int parseAndRun(const QStringList &args) const;
};

// A usage mistake of a command (name empty: of the program as a whole): one line on standard
// error pointing to the help. Gives the exit status 2.
int usageError(const QString &command, const QString &problem);

// The program's own help: every command, grouped, with its summary.
QString commandOverview(const QList<ToolCommand> &commands);
// The manual page's COMMANDS section, in man(7) markup.
QString commandsRoff(const QList<ToolCommand> &commands);
// Bash assignments describing every command, option and argument for the completion script.
QString completionTables(const QList<ToolCommand> &commands);
// Text set in man(7) markup as it reads: backslashes and dashes escaped, no control lines.
QString roffEscaped(const QString &text);

} // namespace quorvel
