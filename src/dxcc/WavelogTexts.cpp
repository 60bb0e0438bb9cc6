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
    const QString n = QString::number(total);
    return {u"Wavelog: "_s + n + u" QSOs gelesen …"_s, u"Wavelog: "_s + n + u" QSOs read …"_s};
}

Bilingual summary(qint64 total, qint64 newWorked, qint64 newConfirmations, const QString &when)
{
    const QString t = QString::number(total);
    const QString w = QString::number(newWorked);
    const QString c = QString::number(newConfirmations);
    return {u"Wavelog: "_s + t + u" QSOs gelesen, "_s + w + u" neue Rufzeichen/Bänder, "_s + c
                + u" neue Bestätigungen · "_s + when,
            u"Wavelog: "_s + t + u" QSOs read, "_s + w + u" new calls/bands, "_s + c + u" new confirmations · "_s
                + when};
}

Bilingual downloadFailed()
{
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
