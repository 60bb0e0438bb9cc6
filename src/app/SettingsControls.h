#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorvel {

class Preferences;

// The values of the connection settings as the operator typed or chose them. They take effect
// only when Start reads them; Start also stores them after a successful start.
struct SettingsControls final {
    QString call = {};
    QString port = QStringLiteral("2238");
    bool forwardEnabled = false;
    QString forwardPort = QStringLiteral("2237");
    int receiveMode = 0; // 0 this computer only, 1 network (unicast), 2 multicast
    QString multicastGroup = QStringLiteral("224.0.0.73");
    QString multicastInterface = QStringLiteral("0.0.0.0");

    // The stored values, with the defaults for missing keys; a stored receive mode is clamped
    // to 0..2.
    static SettingsControls fromPreferences(const Preferences &preferences);
    // Stores every value as it stands; Start calls it once the chain is open, with the values
    // trimmed and normalised.
    void save(Preferences &preferences) const;

    friend bool operator==(const SettingsControls &, const SettingsControls &) = default;
};

// A port as typed, read unchanged (no trimming): digits, optionally after one "+" or "-" sign,
// at most 65535. Zero parses; callers refuse it.
std::optional<quint16> parsePortText(QStringView text);

// The manual band menu: "Band automatisch" first, then the thirteen bands of the band plan.
const QStringList &manualBandTitles();

} // namespace quorvel
