#pragma once

#include "CommandSpec.h"

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace quorvel {

// The --own option upper-cased without surrounding blanks; no value when it is not given.
std::optional<QString> ownCallOption(const QCommandLineParser &parser);

// The commands of quorvel-tool, each file contributing its own: their names, help, options and
// the functions that run them.
QList<CommandSpec> runCommands();     // run: the application core without windows
QList<CommandSpec> radioCommands();   // decode, text, locator, band
QList<CommandSpec> udpCommands();     // listen, replay, bench wsjtx-udp
QList<CommandSpec> feedCommands();    // spots, bench spots
QList<CommandSpec> dxccCommands();    // cty, adif, bench adif, bench cty
QList<CommandSpec> wavelogCommands(); // wavelog
QList<CommandSpec> benchCommands();   // bench wsjtx-parse

// decode --log FILE: the datagrams of a receive-log file, each read at its reception time.
int runDecodeLog(const QString &file, const std::optional<QString> &ownCall);

} // namespace quorvel
