/*
 * Moves the connection settings between the preferences store and a plain value struct, and
 * supplies the port parser and the band menu. Loading starts from a default-built struct, so its
 * member initialisers serve as the fallbacks. Saving writes the fields unchecked; the receive mode
 * is brought into range only on loading.
 */
#include "SettingsControls.h"

#include "AppTexts.h"
#include "common/Preferences.h"
#include "radio/TextRules.h"

#include <algorithm>

namespace quorvel {

namespace {

// Loading and saving share these keys; renaming one orphans the value already stored under it.
const QString kCallKey = QStringLiteral("call");
const QString kPortKey = QStringLiteral("port");
const QString kForwardEnabledKey = QStringLiteral("forwardEnabled");
const QString kForwardPortKey = QStringLiteral("forwardPort");
const QString kReceiveModeKey = QStringLiteral("receiveMode");
const QString kMulticastGroupKey = QStringLiteral("multicastGroup");
const QString kMulticastInterfaceKey = QStringLiteral("multicastInterface");

} // namespace

SettingsControls SettingsControls::fromPreferences(const Preferences &preferences)
{
    SettingsControls controls;
    controls.call = preferences.text(kCallKey).value_or(QString());
    controls.port = preferences.text(kPortKey).value_or(controls.port);
    controls.forwardEnabled = preferences.boolean(kForwardEnabledKey);
    controls.forwardPort = preferences.text(kForwardPortKey).value_or(controls.forwardPort);
    // Clamped while still 64 bits wide, so the narrowing to int cannot wrap: a stored 7 becomes 2,
    // and -1 becomes 0.
    controls.receiveMode = int(std::clamp<qint64>(preferences.integer(kReceiveModeKey), 0, 2));
    controls.multicastGroup = preferences.text(kMulticastGroupKey).value_or(controls.multicastGroup);
    controls.multicastInterface = preferences.text(kMulticastInterfaceKey).value_or(controls.multicastInterface);
    return controls;
}

void SettingsControls::save(Preferences &preferences) const
{
    preferences.setInteger(kReceiveModeKey, receiveMode);
    preferences.setText(kMulticastGroupKey, multicastGroup);
    preferences.setText(kMulticastInterfaceKey, multicastInterface);
    preferences.setBoolean(kForwardEnabledKey, forwardEnabled);
    preferences.setText(kForwardPortKey, forwardPort);
    preferences.setText(kCallKey, call);
    preferences.setText(kPortKey, port);
}

std::optional<quint16> parsePortText(QStringView text)
{
    // The limit makes the cast to 16 bits lossless.
    if (const auto value = parseUnsigned(text, 65535))
        return quint16(*value);
    return std::nullopt;
}

const QStringList &manualBandTitles()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList titles{AppTexts::automaticBand(), "160m", "80m", "60m", "40m", "30m", "20m",
                                    "17m", "15m", "12m", "10m", "6m", "4m", "2m"};
    return titles;
}

} // namespace quorvel
