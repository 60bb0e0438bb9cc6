/*
 * Chooses between German and English for the interface. The language is a cached answer: english()
 * fills it from the attached store when it is first needed, setEnglish() and chooseEnglish()
 * overwrite it, and attach() empties it. For English, text() looks the German text up in the
 * table. The texts about the operator's machine are fixed at build time and serve both as German
 * wording and as table keys.
 */
#include "UIStrings.h"

#include "Preferences.h"

#include <optional>

namespace quorvel::UIStrings {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kLanguageKey = QStringLiteral("interfaceLanguage");
const Preferences *g_preferences = nullptr;
// Empty means not decided yet, which is different from false (German): only the empty state makes
// english() read the store.
std::optional<bool> g_english;

// The words for the operator's machine: a Mac on macOS, a computer on Linux and Windows.
struct MachineWords {
    // Each German text is followed by its English form. The initializers below go by position, so
    // both platform branches must keep this order. Plain literal pointers let the whole set be
    // constexpr.
    const char16_t *thisMachineOnly, *thisMachineOnlyEN;
    const char16_t *destinationPort, *destinationPortEN;
    const char16_t *interfaceTip, *interfaceTipEN;
};
#ifdef Q_OS_MACOS
constexpr MachineWords kMachine{
    u"Nur dieser Mac", u"This Mac only",
    u"Zielport auf diesem Mac", u"Destination port on this Mac",
    u"0.0.0.0 = automatisch; sonst lokale IPv4-Adresse dieses Macs",
    u"0.0.0.0 = automatic; otherwise enter this Mac’s local IPv4 address",
};
#else
// Only one branch is compiled, so the table holds the machine texts of the platform it was built
// for and not the other set.
constexpr MachineWords kMachine{
    u"Nur dieser Computer", u"This computer only",
    u"Zielport auf diesem Computer", u"Destination port on this computer",
    u"0.0.0.0 = automatisch; sonst lokale IPv4-Adresse dieses Computers",
    u"0.0.0.0 = automatic; otherwise enter this computer’s local IPv4 address",
};
#endif

} // namespace

bool english()
{
    // With no store attached the answer is German, and it is cached like any other: a later change
    // of the stored value goes unnoticed here until attach() empties the cache.
    if (!g_english)
        g_english = g_preferences && g_preferences->text(kLanguageKey) == u"en"_s;
    return *g_english;
}

void attach(const Preferences *preferences)
{
    // Only the pointer is kept, so the store must stay alive as long as english() may read it, or
    // be replaced by another attach(), for instance with nullptr.
    g_preferences = preferences;
    // Without this, an answer cached before the store was attached, German for lack of one, would
    // stay in force. It also discards an earlier setEnglish().
    g_english.reset();
}

void setEnglish(bool isEnglish)
{
    // A filled cache keeps english() from reading the store, so this choice holds even when none
    // is attached.
    g_english = isEnglish;
}

void chooseEnglish(Preferences &preferences, bool isEnglish)
{
    // The cache is set directly because english() does not look at the store again once it has an
    // answer.
    setEnglish(isEnglish);
    // "en" is the value english() compares with. It goes to the store passed in, which need not be
    // the attached one.
    preferences.setText(kLanguageKey, isEnglish ? u"en"_s : u"de"_s);
}

QString thisMachineOnly()
{
    // German whatever the interface language; text() turns it into the English form, on macOS "Nur
    // dieser Mac" into "This Mac only".
    return QString::fromUtf16(kMachine.thisMachineOnly);
}

QString destinationPortHere()
{
    return QString::fromUtf16(kMachine.destinationPort);
}

QString interfaceAddressTip()
{
    return QString::fromUtf16(kMachine.interfaceTip);
}

const QHash<QString, QString> &translations()
{
    // Built once, on the first call, and then shared, so a reference can be handed out. Lookup is
    // by the exact German text: a word, dash or ellipsis changed in a caller needs the same change
    // in its key here, or the English interface shows German. The machine entries take their keys
    // from the functions above and so match them on each platform.
    static const QHash<QString, QString> table{
        {u"Neues Land"_s, u"New country"_s},
        {u"Neuer Locator"_s, u"New locator"_s},
        {u"Eigener Locator"_s, u"Your locator"_s},
        {u"Entfernung"_s, u"Distance"_s},
        {u"Bitte einen Locator mit 4, 6 oder 8 Zeichen eingeben."_s, u"Enter a 4-, 6- or 8-character locator."_s},
        {u"Neues Band"_s, u"New band"_s},
        {u"Neues Land immer zeigen"_s, u"Always show new countries"_s},
        {u"Neues Band immer zeigen"_s, u"Always show new bands"_s},
        {u"POTA/SOTA immer anzeigen"_s, u"Always show POTA/SOTA"_s},
        {u"Kann TX starten"_s, u"May start TX"_s},
        {u"Einstellungen"_s, u"Settings"_s},
        {u"Einstellungen …"_s, u"Settings …"_s},
        {u"Verbindung und Bedienung"_s, u"Connection and controls"_s},
        {u"Übernehmen und neu verbinden"_s, u"Apply and reconnect"_s},
        {u"Schließen"_s, u"Close"_s},
        {u"Station anrufen"_s, u"Call station"_s},
        {u"UDP-Empfang"_s, u"UDP reception"_s},
        {thisMachineOnly(), QString::fromUtf16(kMachine.thisMachineOnlyEN)},
        {u"Netzwerk (Unicast)"_s, u"Network (unicast)"_s},
        {u"Multicast"_s, u"Multicast"_s},
        {u"Gruppe"_s, u"Group"_s},
        {u"Interface-IP"_s, u"Interface IP"_s},
        {interfaceAddressTip(), QString::fromUtf16(kMachine.interfaceTipEN)},
        {u"Doppelklick ruft an (kann TX starten)"_s, u"Double-click calls station (may start TX)"_s},
        {u"Rufzeichen kopieren"_s, u"Copy callsign"_s},
        {u"WSJT-X: Accept UDP requests aktivieren. SDR-Control-Rückbefehl unbestätigt. Netzwerkeinstellungen mit Starten / neu starten übernehmen."_s, u"WSJT-X: enable Accept UDP requests. SDR-Control reply support is unconfirmed. Apply network changes with Start / restart."_s},
        {u"Ruf-Filter"_s, u"Calling filter"_s},
        {u"Alle"_s, u"All"_s},
        {u"Nur CQ"_s, u"CQ only"_s},
        {u"Nur QSO-Ende"_s, u"QSO ending only"_s},
        {u"CQ oder QSO-Ende"_s, u"CQ or QSO ending"_s},
        {u"An GridTracker weiterleiten"_s, u"Forward to GridTracker"_s},
        {destinationPortHere(), QString::fromUtf16(kMachine.destinationPortEN)},
        {u"Quorvel – direkt aus deinem Empfang"_s, u"Quorvel – live from your receiver"_s},
        {u"Quorvel beenden"_s, u"Quit Quorvel"_s},
        {u"Du hörst sie. Sie hören dich."_s, u"You hear them. They hear you."_s},
        {u"Aktuell bei dir dekodiert · Gültigkeit der Gegenmeldung einstellbar von 1 bis 10 Minuten."_s, u"Locally decoded now · Choose a reception report age from 1 to 10 minutes."_s},
        {u"Rufzeichen"_s, u"Callsign"_s},
        {u"UDP-Port"_s, u"UDP port"_s},
        {u"Starten / neu starten"_s, u"Start / restart"_s},
        {u"Band automatisch"_s, u"Automatic band"_s},
        {u"Ein manuell gewähltes Band hat Vorrang vor den UDP-Frequenzdaten."_s, u"A manually selected band overrides the UDP frequency data."_s},
        {u"Gegenmeldung höchstens"_s, u"Maximum report age"_s},
        {u"alt · wirkt sofort"_s, u"· applies immediately"_s},
        {u"Station"_s, u"Station"_s},
        {u"Ruf"_s, u"Calling"_s},
        {u"Band"_s, u"Band"_s},
        {u"Modus"_s, u"Mode"_s},
        {u"Du empfängst"_s, u"You receive"_s},
        {u"Du empfängst ihn"_s, u"You receive them"_s},
        {u"Hört dich"_s, u"Hears you"_s},
        {u"Er hört dich"_s, u"They hear you"_s},
        {u"SDR-Control → Einstellungen → External Software → UDP Submission: WSJT-X decode message, Ziel 127.0.0.1, Port wie oben (Standard 2238). Empfang gilt für 45 Sekunden. Ruf: CQ (grün), RRR, 73 oder RR73 aus der letzten Nachricht. Doppelklick: kopieren oder anrufen gemäß Schalter. dB-Spaltenkopf: Sortierung wechseln."_s, u"SDR-Control → Settings → External Software → UDP Submission: WSJT-X decode message, destination 127.0.0.1, port as above (default 2238). Local reception expires after 45 seconds. Calling: CQ (green), RRR, 73 or RR73 from the latest message. Double-click copies or calls according to the switch. Click a dB column header to change sorting."_s},
        {u"PSK Reporter: nicht gestartet"_s, u"PSK Reporter: not started"_s},
        {u"PSK Reporter: verbinde …"_s, u"PSK Reporter: connecting …"_s},
        {u"PSK Reporter: live verbunden"_s, u"PSK Reporter: connected live"_s},
        {u"PSK Reporter: unterbrochen – neuer Versuch in 10 s"_s, u"PSK Reporter: disconnected – retrying in 10 s"_s},
        {u"SDR-Control: wartet auf Empfangsdaten"_s, u"SDR-Control: waiting for reception data"_s},
        {u"Letzte empfangene Nachricht dieser Station: CQ"_s, u"Latest received message from this station: CQ"_s},
        {u"Bitte gültiges Rufzeichen und UDP-Port (1–65535) eingeben."_s, u"Please enter a valid callsign and UDP port (1–65535)."_s},
        {u"UDP empfangen, aber kein lesbares WSJT-X-Paket."_s, u"UDP received, but not a readable WSJT-X packet."_s},
        {u"Dekodierungen empfangen. Keine Frequenzdaten: bitte das aktuelle Band einstellen."_s, u"Decodes received without frequency data: please select the current band."_s},
    };
    return table;
}

QString englishOf(const QString &german)
{
    // The German text is also the default value, so a missing pair shows as German rather than as
    // an empty text.
    return translations().value(german, german);
}

QString text(const QString &german)
{
    return english() ? englishOf(german) : german;
}

} // namespace quorvel::UIStrings

namespace quorvel {

Bilingual counted(qint64 count, const Bilingual &one, const Bilingual &many)
{
    // The number brings its own space, so the forms start without one. Zero and negative counts
    // take the plural: 0 with "Station" and "Stationen" gives "0 Stationen".
    const QString number = QString::number(count) + u' ';
    const Bilingual &form = count == 1 ? one : many;
    return {number + form.de, number + form.en};
}

} // namespace quorvel
