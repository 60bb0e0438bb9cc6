#pragma once

#include "ToolCommand.h"

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace quorvel {

// The --own option upper-cased without surrounding blanks; no value when it is not given.
std::optional<QString> ownCallOption(const QCommandLineParser &parser);

// The commands of quorvel-tool, each file contributing its own: their names, help, options and
// the functions that run them.
QList<ToolCommand> runCommands();     // run: the application core without windows
QList<ToolCommand> radioCommands();   // decode, text, locator, band
QList<ToolCommand> feedCommands();    // spots, bench spots
QList<ToolCommand> wavelogCommands(); // wavelog
QList<ToolCommand> benchCommands();   // bench wsjtx-parse
ToolCommand listenCommand();
ToolCommand replayCommand();
ToolCommand benchWsjtxUdpCommand();
ToolCommand ctyCommand();
ToolCommand adifCommand();
ToolCommand benchAdifCommand();
ToolCommand benchCtyCommand();

} // namespace quorvel
