/*
 * Builds the wording for the match table from fixed phrases and the values passed in. Phrases come
 * either through UIStrings::text, which is given the German text alone, or through dxText, which
 * is given the German and the English one. The functions keep no state and choose the language at
 * each call, so a caller that stores a result must ask again after a language change.
 */
#include "MatchTableTexts.h"

#include "common/UIStrings.h"

namespace quorvel::MatchTableTexts {

QString newEntity()
{
    return dxText(QStringLiteral("Neues DXCC-Gebiet"), QStringLiteral("New DXCC entity"));
}

QString newBand()
{
    return dxText(QStringLiteral("Auf diesem Band neu"), QStringLiteral("New on this band"));
}

QString newLocator(const QString &square)
{
    // Only the phrase is translated; the separator and the square are the same in both languages.
    return UIStrings::text(QStringLiteral("Neuer Locator")) + QStringLiteral(" · ") + square;
}

QString activity(Activity activity)
{
    // No default case, so a compiler can warn when a new Activity value isn't handled. No activity
    // leaves the switch and yields a null string.
    switch (activity) {
    case Activity::sota:
        return dxText(QStringLiteral("In den letzten 5 Minuten CQ SOTA gerufen"),
                      QStringLiteral("Called CQ SOTA in the last 5 minutes"));
    case Activity::pota:
        return dxText(QStringLiteral("In den letzten 5 Minuten CQ POTA gerufen"),
                      QStringLiteral("Called CQ POTA in the last 5 minutes"));
    case Activity::none:
        break;
    }
    return QString();
}

QString activityMark(Activity activity)
{
    switch (activity) {
    case Activity::sota:
        // The second code point is the variation selector that asks for the coloured emoji form
        // instead of a plain text glyph.
        return QStringLiteral("\u26F0\uFE0F");
    case Activity::pota:
        // This character lies beyond 16 bits and takes two QChars, so the length of a mark isn't
        // its number of visible signs.
        return QStringLiteral("\U0001F332");
    case Activity::none:
        break;
    }
    return QString();
}

QString lastMessageCQ()
{
    return UIStrings::text(QStringLiteral("Letzte empfangene Nachricht dieser Station: CQ"));
}

QString openMap(const QString &what)
{
    return dxText(QStringLiteral("Karte öffnen"), QStringLiteral("Open map")) + QStringLiteral(" · ") + what;
}

QString copyCall(const QString &call)
{
    return UIStrings::text(QStringLiteral("Rufzeichen kopieren")) + QStringLiteral(": ") + call;
}

QString callStation(const QString &call)
{
    // The warning is part of the text because the click can start a transmission.
    return UIStrings::text(QStringLiteral("Station anrufen")) + QStringLiteral(": ") + call + QStringLiteral(" · ")
         + UIStrings::text(QStringLiteral("Kann TX starten"));
}

QString callbook(const QString &site)
{
    // The site stands in the middle of the German phrase and at the end of the English one, so
    // each language needs its own assembly.
    return dxText(QStringLiteral("Auf ") + site + QStringLiteral(" öffnen"), QStringLiteral("Open on ") + site);
}

QString markWorked(const QString &call, const QString &band)
{
    return dxText(QStringLiteral("Für heute als gearbeitet markieren"), QStringLiteral("Mark as worked today"))
         + QStringLiteral(" · ") + call + QStringLiteral(" · ") + band;
}

QString callingFilter()
{
    return UIStrings::text(QStringLiteral("Ruf-Filter"));
}

QString noActivity()
{
    return dxText(QStringLiteral("Kein POTA/SOTA"), QStringLiteral("No POTA/SOTA"));
}

QString marginHeader()
{
    // By this wording, FT8 reports of −15 dB and −10 dB leave a margin of 6 dB: the weaker −15
    // lies 6 above −21.
    return dxText(QStringLiteral("Reserve der schwächeren Richtung über der Dekodiergrenze (FT8 −21 dB, FT4 −17 dB)"),
                  QStringLiteral("The weaker direction's margin above the decoding limit (FT8 −21 dB, FT4 −17 dB)"));
}

QString showColumns()
{
    return dxText(QStringLiteral("Spalten"), QStringLiteral("Columns"));
}

QString sortOrder(const QString &columnTitle, bool ascending)
{
    // Without a title the direction is ignored, as recency has only one wording.
    if (columnTitle.isEmpty())
        return dxText(QStringLiteral("Sortiert nach Aktualität, neueste zuerst"),
                      QStringLiteral("Sorted by recency, newest first"));
    // The closing quotation mark belongs to the direction's text, since the marks differ by
    // language. "Margin" with ascending false gives: Sorted by “Margin”, descending.
    return dxText(QStringLiteral("Sortiert nach „") + columnTitle + (ascending ? QStringLiteral("“, aufsteigend")
                                                                               : QStringLiteral("“, absteigend")),
                  QStringLiteral("Sorted by “") + columnTitle + (ascending ? QStringLiteral("”, ascending")
                                                                           : QStringLiteral("”, descending")));
}

} // namespace quorvel::MatchTableTexts
