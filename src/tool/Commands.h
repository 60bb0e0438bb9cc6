#pragma once

#include <QStringList>

#include <optional>

namespace quorvel {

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
// decode --log FILE: the datagrams of a receive-log file, each read at its reception time.
int runDecodeLog(const QString &file, const std::optional<QString> &ownCall);

} // namespace quorvel
