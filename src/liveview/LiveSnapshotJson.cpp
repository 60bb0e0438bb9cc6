/*
 * Serialises a LiveSnapshot into one compact JSON object and frames such JSON as a server-sent
 * event. liveSnapshotJson writes language, page texts, status and rows in turn through a
 * JsonWriter, which appends to a single buffer and remembers only whether the next key needs a
 * comma. The page texts are the exception: they are built as a Qt JSON document once per language
 * and then spliced in as they are. The writer does not check nesting, so its callers must pair the
 * brackets and separate array elements themselves.
 */
#include "LiveSnapshotJson.h"

#include "common/UIStrings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {

// The page's texts in one language. The column titles are the window's (German keys through
// the program's German–English table); the rest belongs to the page.
QJsonObject pageTexts(bool english)
{
    const auto pick = [english](const char16_t *de, const char16_t *en) {
        return english ? QString::fromUtf16(en) : QString::fromUtf16(de);
    };
    // The German text is also the lookup key for the English one, so a title reworded here needs
    // its counterpart in the UIStrings table.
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

// The page's texts of each language, made once.
const QByteArray &pageTextsJson(bool english)
{
    // Both languages are built on the first call, whichever is asked for, and stay unchanged until
    // the program ends. C++ makes this initialisation safe between threads.
    static const QByteArray german = QJsonDocument(pageTexts(false)).toJson(QJsonDocument::Compact);
    static const QByteArray englishTexts = QJsonDocument(pageTexts(true)).toJson(QJsonDocument::Compact);
    return english ? englishTexts : german;
}

// JSON written by hand: every tick serialises every row, and a document tree of objects costs
// several times the text itself.
class JsonWriter final {
public:
    // The reserve only saves reallocations; the buffer grows past it when needed.
    explicit JsonWriter(qsizetype reserve) { m_out.reserve(reserve); }

    // Appends without escaping, so the text must already be valid JSON. The comma flag stays as
    // key left it, ready for the next member.
    JsonWriter &raw(QByteArrayView text)
    {
        m_out += text;
        return *this;
    }
    // Names are not escaped and must be plain literals. The flag is set before the value is
    // written, so the next key in the same object starts with a comma.
    JsonWriter &key(QByteArrayView name)
    {
        if (m_needsComma)
            m_out += ',';
        m_out += '"';
        m_out += name;
        m_out += "\":";
        m_needsComma = true;
        return *this;
    }
    // The first key after an opening bracket takes no comma, hence the cleared flag.
    JsonWriter &open(char bracket)
    {
        m_out += bracket;
        m_needsComma = false;
        return *this;
    }
    // A closed container is a finished value of its parent, so the next key needs a comma even if
    // the container was empty: "rows" gets one after "status" closes.
    JsonWriter &close(char bracket)
    {
        m_out += bracket;
        m_needsComma = true;
        return *this;
    }
    // Separates array elements, which have no key to do it for them.
    JsonWriter &comma()
    {
        m_out += ',';
        m_needsComma = false;
        return *this;
    }
    JsonWriter &text(const QString &value)
    {
        m_out += '"';
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            // Where char is signed, the bytes of non-ASCII characters are negative and would pass
            // for control characters without this cast. As unsigned values they are 0x80 or above
            // and go out unchanged.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                m_out += '\\';
                m_out += c;
            } else if (byte < 0x20) {
                static const char hex[] = "0123456789abcdef";
                m_out += "\\u00";
                m_out += hex[byte >> 4];
                m_out += hex[byte & 0xf];
            } else {
                m_out += c;
            }
        }
        m_out += '"';
        return *this;
    }
    JsonWriter &number(qint64 value)
    {
        m_out += QByteArray::number(value);
        return *this;
    }
    // An absent value keeps its key and is written as null, so every row has the same members.
    JsonWriter &number(const std::optional<int> &value) { return value ? number(*value) : raw("null"); }
    JsonWriter &boolean(bool value) { return raw(value ? "true" : "false"); }

    // Moves the buffer out, so this must be the last call on the writer.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
    bool m_needsComma = false;
};

void writeRow(JsonWriter &json, const LiveRow &row)
{
    json.open('{');
    json.key("call").text(row.call);
    json.key("band").text(row.band);
    json.key("mode").text(row.mode);
    json.key("style").text(row.style);
    json.key("state").text(row.state);
    json.key("you").text(row.you);
    json.key("them").text(row.them);
    json.key("margin").text(row.margin);
    json.key("distance").text(row.distance);
    json.key("continent").text(row.continent);
    json.key("entity").text(row.entity);
    json.key("youSNR").number(row.youSNR);
    json.key("themSNR").number(row.themSNR);
    json.key("marginDB").number(row.marginDB);
    json.key("needed").number(row.needed);
    json.key("newSquare").text(row.newSquare);
    json.key("activity").text(row.activity);
    json.close('}');
}

} // namespace

QByteArray liveSnapshotJson(const LiveSnapshot &snapshot)
{
    // An estimate for the reserve, not a limit: 100 rows reserve 2048 + 32000 = 34048 bytes.
    constexpr qsizetype kRowBytes = 320;
    JsonWriter json(2048 + kRowBytes * snapshot.rows.size());
    json.open('{');
    json.key("lang").text(snapshot.english ? QStringLiteral("en") : QStringLiteral("de"));
    json.key("texts").raw(pageTextsJson(snapshot.english));
    json.key("status").open('{');
    json.key("feed").text(snapshot.feed);
    json.key("feedLive").boolean(snapshot.feedLive);
    json.key("reception").text(snapshot.reception);
    json.key("count").text(snapshot.count);
    json.key("diagnostics").text(snapshot.diagnostics);
    json.key("reportMinutes").number(snapshot.reportMinutes);
    json.close('}');
    json.key("rows").open('[');
    for (qsizetype i = 0; i < snapshot.rows.size(); ++i) {
        // The previous row's closing bracket set the comma flag, but only key reads it, so the
        // separator between rows is written here.
        if (i > 0)
            json.comma();
        writeRow(json, snapshot.rows.at(i));
    }
    json.close(']');
    json.close('}');
    return json.take();
}

QByteArray liveEvent(const QByteArray &json)
{
    // A blank line ends the event and a line break ends its data line, so json must contain no raw
    // line break. The output of liveSnapshotJson meets this: its page texts are compact and the
    // writer escapes control characters.
    return QByteArrayLiteral("data: ") + json + QByteArrayLiteral("\n\n");
}

} // namespace quorvel
