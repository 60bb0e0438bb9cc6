#include "LiveSnapshotJson.h"

#include "common/UIStrings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {

QJsonValue number(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The page's texts in one language. The column titles are the window's (German keys through
// the program's German–English table); the rest belongs to the page.
QJsonObject pageTexts(bool english)
{
    const auto pick = [english](const char16_t *de, const char16_t *en) {
        return english ? QString::fromUtf16(en) : QString::fromUtf16(de);
    };
    const auto title = [english](const char16_t *german) {
        const QString de = QString::fromUtf16(german);
        return english ? UIStrings::englishOf(de) : de;
    };
    return QJsonObject{
        {"title", pick(u"Quorvel – Live-Ansicht", u"Quorvel – live view")},
        {"call", title(u"Station")},
        {"continent", pick(u"Kontinent", u"Continent")},
        {"state", title(u"Ruf")},
        {"band", title(u"Band")},
        {"distance", title(u"Entfernung")},
        {"mode", title(u"Modus")},
        {"you", title(u"Du empfängst ihn")},
        {"them", title(u"Er hört dich")},
        {"margin", pick(u"Reserve", u"Margin")},
        {"reportAge", title(u"Gegenmeldung höchstens")},
        {"minutes", pick(u"Min.", u"min")},
        {"newEntity", pick(u"Neues DXCC-Gebiet", u"New DXCC entity")},
        {"newBand", pick(u"Auf diesem Band neu", u"New on this band")},
        {"newLocator", title(u"Neuer Locator")},
        {"pota", pick(u"In den letzten 5 Minuten CQ POTA gerufen", u"Called CQ POTA in the last 5 minutes")},
        {"sota", pick(u"In den letzten 5 Minuten CQ SOTA gerufen", u"Called CQ SOTA in the last 5 minutes")},
        {"readOnly", pick(u"Nur zum Ansehen", u"View only")},
        {"lost", pick(u"Verbindung zu Quorvel unterbrochen – neuer Versuch läuft …",
                      u"Connection to Quorvel lost – trying again …")},
        {"back", pick(u"Verbindung wieder da", u"Connected again")},
        {"sortBy", pick(u"Sortieren nach", u"Sort by")},
    };
}

QJsonObject rowJson(const LiveRow &row)
{
    return QJsonObject{
        {"call", row.call},
        {"band", row.band},
        {"mode", row.mode},
        {"style", row.style},
        {"state", row.state},
        {"you", row.you},
        {"them", row.them},
        {"margin", row.margin},
        {"distance", row.distance},
        {"continent", row.continent},
        {"entity", row.entity},
        {"youSNR", number(row.youSNR)},
        {"themSNR", number(row.themSNR)},
        {"marginDB", number(row.marginDB)},
        {"needed", row.needed},
        {"newSquare", row.newSquare},
        {"activity", row.activity},
    };
}

} // namespace

QByteArray liveSnapshotJson(const LiveSnapshot &snapshot)
{
    QJsonArray rows;
    for (const LiveRow &row : snapshot.rows)
        rows.append(rowJson(row));
    const QJsonObject status{
        {"feed", snapshot.feed},
        {"feedLive", snapshot.feedLive},
        {"reception", snapshot.reception},
        {"count", snapshot.count},
        {"diagnostics", snapshot.diagnostics},
        {"reportMinutes", snapshot.reportMinutes},
    };
    const QJsonObject root{
        {"lang", snapshot.english ? "en" : "de"},
        {"texts", pageTexts(snapshot.english)},
        {"status", status},
        {"rows", rows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray liveEvent(const QByteArray &json)
{
    return QByteArrayLiteral("data: ") + json + QByteArrayLiteral("\n\n");
}

} // namespace quorvel
