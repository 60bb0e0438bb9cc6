/*
 * Builds the Wavelog status and save messages as German and English pairs, German first. Each
 * function returns a new value and keeps no state, so the caller picks the language when showing
 * it. Texts with a number get number and noun from counted() and splice the de and en halves into
 * their own sentence.
 */
#include "WavelogTexts.h"

namespace quorvel::WavelogTexts {

using namespace Qt::Literals::StringLiterals;

Bilingual saveConnectionFirst()
{
    return {u"Bitte Wavelog-Adresse, Stationsprofil und API-Schlüssel speichern."_s,
            u"Please save Wavelog URL, station profile and API key."_s};
}

Bilingual downloading()
{
    return {u"Wavelog: lade Logdaten …"_s, u"Wavelog: downloading log data …"_s};
}

Bilingual progress(qint64 total)
{
    // The two pairs are singular and plural, each German then English; both are needed although
    // the languages share the word here.
    const Bilingual read = counted(total, {u"QSO"_s, u"QSO"_s}, {u"QSOs"_s, u"QSOs"_s});
    return {u"Wavelog: "_s + read.de + u" gelesen …"_s, u"Wavelog: "_s + read.en + u" read …"_s};
}

Bilingual summary(qint64 total, qint64 newWorked, qint64 newConfirmations, const QString &when)
{
    const Bilingual t = counted(total, {u"QSO"_s, u"QSO"_s}, {u"QSOs"_s, u"QSOs"_s});
    // Adjective and noun are passed together because German inflects both: "neues Rufzeichen/Band"
    // becomes "neue Rufzeichen/Bänder".
    const Bilingual w = counted(newWorked, {u"neues Rufzeichen/Band"_s, u"new call/band"_s},
                                {u"neue Rufzeichen/Bänder"_s, u"new calls/bands"_s});
    const Bilingual c = counted(newConfirmations, {u"neue Bestätigung"_s, u"new confirmation"_s},
                                {u"neue Bestätigungen"_s, u"new confirmations"_s});
    // The moment goes unchanged into both languages, so it must arrive already formatted.
    return {u"Wavelog: "_s + t.de + u" gelesen, "_s + w.de + u", "_s + c.de + u" · "_s + when,
            u"Wavelog: "_s + t.en + u" read, "_s + w.en + u", "_s + c.en + u" · "_s + when};
}

Bilingual downloadFailed()
{
    // Adjacent literals are joined before the suffix applies, so this is one German string.
    return {u"Wavelog-Abruf fehlgeschlagen. Adresse, Schlüssel und Profil prüfen. Bereits importierte Daten bleiben "
            u"erhalten."_s,
            u"Wavelog download failed. Check URL, key and profile. Previously imported data retained."_s};
}

Bilingual invalidADIF()
{
    return {u"Wavelog lieferte ungültiges ADIF. Vorhandene Daten bleiben erhalten."_s,
            u"Wavelog returned invalid ADIF. Existing data retained."_s};
}

Bilingual downloadInProgress()
{
    return {u"Abruf läuft. Bitte warten."_s, u"Download in progress. Please wait."_s};
}

Bilingual saveFailed()
{
    return {u"Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und Schlüsselbundzugriff prüfen."_s,
            u"Save failed. Check HTTPS URL, numeric profile IDs and Keychain access."_s};
}

Bilingual connectionSaved()
{
    return {u"Verbindung gespeichert."_s, u"Connection saved."_s};
}

Bilingual enterAPIKey()
{
    return {u"Bitte API-Schlüssel eingeben."_s, u"Please enter an API key."_s};
}

} // namespace quorvel::WavelogTexts
