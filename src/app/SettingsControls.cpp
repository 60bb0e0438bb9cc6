#include "SettingsControls.h"

#include "AppTexts.h"
#include "common/Preferences.h"
#include "radio/TextRules.h"

#include <algorithm>

namespace quorvel {

SettingsControls SettingsControls::fromPreferences(const Preferences &preferences)
{
    SettingsControls controls;
    controls.call = preferences.text(QStringLiteral("call")).value_or(QString());
    controls.port = preferences.text(QStringLiteral("port")).value_or(controls.port);
    controls.forwardEnabled = preferences.boolean(QStringLiteral("forwardEnabled"));
    controls.forwardPort = preferences.text(QStringLiteral("forwardPort")).value_or(controls.forwardPort);
    controls.receiveMode = int(std::clamp<qint64>(preferences.integer(QStringLiteral("receiveMode")), 0, 2));
    controls.multicastGroup = preferences.text(QStringLiteral("multicastGroup")).value_or(controls.multicastGroup);
    controls.multicastInterface =
        preferences.text(QStringLiteral("multicastInterface")).value_or(controls.multicastInterface);
    return controls;
}

std::optional<quint16> parsePortText(QStringView text)
{
    if (const auto value = parseUnsigned(text, 65535))
        return quint16(*value);
    return std::nullopt;
}

const QStringList &manualBandTitles()
{
    static const QStringList titles{AppTexts::automaticBand(), "160m", "80m", "60m", "40m", "30m", "20m",
                                    "17m", "15m", "12m", "10m", "6m", "4m", "2m"};
    return titles;
}

int remoteMinutesFromPreferences(const Preferences &preferences)
{
    const auto stored = preferences.value(QStringLiteral("remoteMinutes"));
    if (!stored || stored->typeId() != QMetaType::LongLong)
        return 5;
    return int(std::clamp<qint64>(stored->toLongLong(), 1, 10));
}

} // namespace quorvel
