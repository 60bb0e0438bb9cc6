#pragma once

#include <QStringList>

namespace quorvel {

// One function per quorvel-tool command; args are the words after the command's name.
// Each returns the process exit status.
int runDecode(const QStringList &args);
int runText(const QStringList &args);
int runLocator(const QStringList &args);
int runBand(const QStringList &args);
int runBenchWsjtxParse(const QStringList &args);

} // namespace quorvel
