#pragma once

#include "common/PreferencesLock.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace quorvel {

// The preferences file a command works on: --preferences FILE, else the standard one.
QString preferencesFileOption(const QCommandLineParser &parser);
// Locks the file against the window and other runs, which would write their values over ours;
// prints why in both languages and gives nothing when another program holds it.
std::optional<PreferencesLock> lockPreferencesFile(const QString &file);

} // namespace quorvel
