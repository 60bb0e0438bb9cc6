/*
 * Builds the status-line texts as German and English pairs. Some functions pass only German text
 * to Bilingual::fromGerman, while those with variable parts assemble both languages here. Texts
 * with a quantity go through counted, which receives the singular pair before the plural pair. The
 * functions keep no state, so callers may use them in any order and store the results.
 */
#include "AppTexts.h"

namespace quorvel::AppTexts {

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

Bilingual waitingForReceptionData()
{
    // Only the German wording is given; the English side is left to fromGerman. Whoever changes
    // such a literal has to check that the English text still comes out right.
    return Bilingual::fromGerman(QStringLiteral("SDR-Control: wartet auf Empfangsdaten"));
}

Bilingual enterValidLocator()
{
    return Bilingual::fromGerman(QStringLiteral("Bitte einen Locator mit 4, 6 oder 8 Zeichen eingeben."));
}

Bilingual enterValidCallAndPort()
{
    // The range shown excludes 0, which is refused as a port just like an empty or unparsable
    // entry.
    return Bilingual::fromGerman(QStringLiteral("Bitte gültiges Rufzeichen und UDP-Port (1–65535) eingeben."));
}

Bilingual chooseOtherForwardPort()
{
    // Both languages are written out here, so a change to the example ports has to be made twice.
    return {QStringLiteral("Für GridTracker einen gültigen anderen Port wählen (z. B. Eingang 2238, Ziel 2237)."),
            QStringLiteral("Choose a different valid GridTracker port (e.g. input 2238, destination 2237).")};
}

Bilingual waitingForUDP(const QString &address, const QString &port)
{
    // Address and port are joined once, so both languages show the same place.
    const QString where = address + u':' + port;
    return {QStringLiteral("Wartet auf UDP-Daten an ") + where, QStringLiteral("Waiting for UDP data at ") + where};
}

Bilingual unreadablePacket()
{
    return Bilingual::fromGerman(QStringLiteral("UDP empfangen, aber kein lesbares WSJT-X-Paket."));
}

Bilingual noFrequencyData()
{
    return Bilingual::fromGerman(
        QStringLiteral("Dekodierungen empfangen. Keine Frequenzdaten: bitte das aktuelle Band einstellen."));
}

Bilingual reception(qint64 total, const QString &band, const QString &mode, bool manualBand)
{
    // Band and mode are inserted untranslated, so one string serves both languages.
    const QString latest = band + u' ' + mode;
    // Only the noun and its number depend on the total; the rest of the sentence is the same for
    // one decode or many.
    const Bilingual decodes = counted(total, {QStringLiteral("Dekodierung"), QStringLiteral("decode")},
                                      {QStringLiteral("Dekodierungen"), QStringLiteral("decodes")});
    // The last part appears only for a manually chosen band, so the user can tell that the band
    // shown was not taken from the radio.
    return {QStringLiteral("Empfang: ") + decodes.de + QStringLiteral(" · zuletzt ") + latest
                + (manualBand ? QStringLiteral(" · Band manuell") : QString()),
            QStringLiteral("Reception: ") + decodes.en + QStringLiteral(" · latest ") + latest
                + (manualBand ? QStringLiteral(" · manual band") : QString())};
}

Bilingual noDecodesFor(qint64 seconds)
{
    const Bilingual span = counted(seconds, {QStringLiteral("Sekunde"), QStringLiteral("second")},
                                   {QStringLiteral("Sekunden"), QStringLiteral("seconds")});
    // The German sentence puts its verbless ending after the time span and the English one ends
    // with it, so each side is assembled separately.
    return {QStringLiteral("Empfang: seit ") + span.de + QStringLiteral(" keine Dekodierung."),
            QStringLiteral("Reception: no decodes for ") + span.en + u'.'};
}

Bilingual matchCount(qint64 matches, qint64 receiveOnly)
{
    Bilingual text = counted(matches, {QStringLiteral("Übereinstimmung"), QStringLiteral("match")},
                             {QStringLiteral("Übereinstimmungen"), QStringLiteral("matches")});
    // Stations without a report are added only when there are some: 7 and 5 give both parts, 7 and
    // 0 only the matches. With no matches the first part stays and shows the zero.
    if (receiveOnly > 0) {
        const Bilingual stations =
            counted(receiveOnly, {QStringLiteral("Station (nur Empfang)"), QStringLiteral("station (receive only)")},
                    {QStringLiteral("Stationen (nur Empfang)"), QStringLiteral("stations (receive only)")});
        text.de += QStringLiteral(" + ") + stations.de;
        text.en += QStringLiteral(" + ") + stations.en;
    }
    return text;
}

Bilingual onlyTheyHearCount(qint64 stations)
{
    // The whole phrase is passed in singular and plural because the verb changes with the number
    // too, as in "hears" and "hear".
    return counted(stations,
                   {QStringLiteral("Station hört dich, die du nicht hörst"),
                    QStringLiteral("station hears you that you do not hear")},
                   {QStringLiteral("Stationen hören dich, die du nicht hörst"),
                    QStringLiteral("stations hear you that you do not hear")});
}

Bilingual onlyYouHearCount(qint64 stations)
{
    return counted(stations,
                   {QStringLiteral("Station hörst du ohne Gegenmeldung"),
                    QStringLiteral("station you hear without a reception report")},
                   {QStringLiteral("Stationen hörst du ohne Gegenmeldung"),
                    QStringLiteral("stations you hear without a reception report")});
}

Bilingual noCurrentDecode()
{
    return {QStringLiteral("Keine aktuelle Originaldekodierung für den Rückbefehl vorhanden."),
            QStringLiteral("No current original decode is available for the reply request.")};
}

Bilingual replySent(const QString &call, const QString &peer)
{
    // The wording claims only that the request was sent, since sending a datagram does not show
    // that the receiver acted on it.
    return {QStringLiteral("Anrufauftrag für ") + call + QStringLiteral(" an ") + peer
                + QStringLiteral(" gesendet; Annahme nicht bestätigt."),
            QStringLiteral("Reply request for ") + call + QStringLiteral(" sent to ") + peer
                + QStringLiteral("; acceptance is not confirmed.")};
}

Bilingual replyFailed(int code)
{
    // The code is shown as a plain number in both languages, without an explanation of the error.
    return {QStringLiteral("Rückbefehl fehlgeschlagen (Fehler ") + number(code) + QStringLiteral(")."),
            QStringLiteral("Reply request failed (error ") + number(code) + QStringLiteral(").")};
}

QString automaticBand()
{
    // Plain German text rather than a pair.
    return QStringLiteral("Band automatisch");
}

} // namespace quorvel::AppTexts
