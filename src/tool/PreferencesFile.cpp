/*
 * Picks the preferences file from the parsed options and takes its lock; an empty result means the
 * refusal has already been printed, German first, then English.
 */
#include "PreferencesFile.h"

#include "Json.h"
#include "common/Preferences.h"

#include <QCommandLineParser>

namespace quorvel {

QString preferencesFileOption(const QCommandLineParser &parser)
{
    return parser.isSet("preferences") ? parser.value("preferences") : Preferences::standardFile();
}

std::optional<PreferencesLock> lockPreferencesFile(const QString &file)
{
    Bilingual refusal;
    auto lock = PreferencesLock::acquire(file, &refusal);
    if (!lock) {
        printError(refusal.de);
        printError(refusal.en);
    }
    return lock;
}

} // namespace quorvel
