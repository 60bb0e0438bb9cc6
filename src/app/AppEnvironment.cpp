#include "AppEnvironment.h"

#include "common/Preferences.h"

#include <QStandardPaths>

namespace quorvel {

AppEnvironment AppEnvironment::fromPreferences(const Preferences &preferences)
{
    AppEnvironment environment;
    environment.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    environment.feedHost = preferences.text(QStringLiteral("feedHost")).value_or(environment.feedHost);
    environment.ctyHost = preferences.text(QStringLiteral("ctyHost")).value_or(environment.ctyHost);
    environment.extraAuthorities = preferences.texts(QStringLiteral("trustedAuthorityFiles")).value_or(QStringList());
    return environment;
}

} // namespace quorvel
