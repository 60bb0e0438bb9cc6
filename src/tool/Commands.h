#pragma once

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace quorvel {

// Parses "[--own CALL]" style options; prints the parser's error and gives false on a mistake.
bool parseOptions(QCommandLineParser &parser, const QString &command, const QStringList &args);
// The --own option upper-cased without surrounding blanks; no value when it is not given.
std::optional<QString> ownCallOption(const QCommandLineParser &parser);

// One function per quorvel-tool command; args are the words after the command's name.
// Each returns the process exit status.
int runDecode(const QStringList &args);
int runText(const QStringList &args);
int runLocator(const QStringList &args);
int runBand(const QStringList &args);
int runBenchWsjtxParse(const QStringList &args);
int runListen(const QStringList &args);
int runReplay(const QStringList &args);
int runBenchWsjtxUdp(const QStringList &args);
// DXCC: callsign lookup through a CTY.DAT, ADIF import, and their benchmarks.
int runCty(const QStringList &args);
int runAdif(const QStringList &args);
int runBenchAdif(const QStringList &args);
int runBenchCty(const QStringList &args);
// The PSK Reporter live feed: watch the reports of a call, and the intake benchmark.
int runSpots(const QStringList &args);
int runBenchSpots(const QStringList &args);
// One Wavelog synchronization, printing its status texts and what it read.
int runWavelog(const QStringList &args);
// The application core without windows, printing its status lines and table every second.
int runRun(const QStringList &args);
// decode --log FILE: the datagrams of a receive-log file, each read at its reception time.
int runDecodeLog(const QString &file, const std::optional<QString> &ownCall);

} // namespace quorvel
