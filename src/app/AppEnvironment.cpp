/*
 * Builds the environment from the program's defaults, replacing hosts, feed port and extra
 * authorities where the preferences hold a usable value.
 */
#include "AppEnvironment.h"

#include "common/Preferences.h"

#include <QStandardPaths>

namespace quorvel {

AppEnvironment AppEnvironment::fromPreferences(const Preferences &preferences)
{
    AppEnvironment environment;
    environment.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    environment.feedHost = preferences.text(QStringLiteral("feedHost")).value_or(environment.feedHost);
    // Outside 1 to 65535 the default stays; unchecked, 65536 would turn into 0 as a quint16.
    if (const qint64 port = preferences.integer(QStringLiteral("feedPort")); port > 0 && port <= 65535)
        environment.feedPort = quint16(port);
    environment.ctyHost = preferences.text(QStringLiteral("ctyHost")).value_or(environment.ctyHost);
    environment.extraAuthorities = preferences.texts(QStringLiteral("trustedAuthorityFiles")).value_or(QStringList());
    return environment;
}

} // namespace quorvel
