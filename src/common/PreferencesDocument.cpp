/*
 * Converts the map of settings to the JSON text of the file and back. Encoding appends to one byte
 * array, with appendValue() calling itself for dictionaries; decoding parses with QJsonDocument,
 * checks the envelope and then reads each tagged value. The two directions must agree on the tags,
 * since a kind that only one side knows is lost on the next load. Damage inside the values is
 * counted and skipped, while a wrong envelope refuses the whole document.
 */
#include "PreferencesDocument.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace quorvel {

namespace {

const QString kFormat = QStringLiteral("quorvel-preferences");
// decodePreferences() accepts exactly this number, so raising it makes it refuse files written
// before, unless it learns to read them as well.
constexpr int kVersion = 1;

// The file is written by hand rather than through QJsonDocument: a store that holds a log's
// worked stations has a few hundred thousand texts.
void appendJsonString(QByteArray &out, const QString &text)
{
    // Nearly every stored text (calls, bands, squares) is printable ASCII that needs no escape:
    // it is copied straight in. Read through constData(), never utf16(): the writer thread
    // encodes a shared copy of the same map, and utf16() gives a text of static data (a key made
    // with QStringLiteral) a buffer of its own, rewriting the text that both threads share.
    const QChar *units = text.constData();
    const qsizetype size = text.size();
    bool plain = true;
    for (qsizetype i = 0; i < size && plain; ++i) {
        const char16_t unit = units[i].unicode();
        plain = unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\';
    }
    // The array grows once, by the text and its two quotes, and is then filled in place: "20m"
    // adds 5 bytes. An empty text also counts as plain and gives just the quotes.
    if (plain) {
        const qsizetype at = out.size();
        out.resize(at + size + 2);
        char *p = out.data() + at;
        *p++ = '"';
        for (qsizetype i = 0; i < size; ++i)
            *p++ = char(units[i].unicode());
        *p = '"';
        return;
    }

    out += '"';
    // Works on UTF-8 bytes. Each byte of a multi-byte character is 0x80 or higher, so none can be
    // mistaken for a quote, a backslash or a control character.
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Writes one value with its tag. indent is that of the line the value starts on; items go two
// spaces deeper and the closing brackets return to it.
void appendValue(QByteArray &out, const QVariant &value, const QByteArray &indent)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? "{\"boolean\": true}" : "{\"boolean\": false}";
        return;
    case QMetaType::LongLong:
        out += "{\"integer\": " + QByteArray::number(value.toLongLong()) + '}';
        return;
    case QMetaType::Double:
        // Seventeen significant digits bring the same double back. A whole number such as 2.0 is
        // written as 2, and the tag alone keeps it a real.
        out += "{\"real\": " + QByteArray::number(value.toDouble(), 'g', 17) + '}';
        return;
    case QMetaType::QString:
        out += "{\"text\": ";
        appendJsonString(out, value.toString());
        out += '}';
        return;
    case QMetaType::QDateTime:
        out += "{\"date\": ";
        appendJsonString(out, value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        out += '}';
        return;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        out += "{\"texts\": [";
        const QByteArray itemIndent = indent + "  ";
        for (qsizetype i = 0; i < list.size(); ++i) {
            out += i ? ",\n" : "\n";
            out += itemIndent;
            appendJsonString(out, list[i]);
        }
        out += list.isEmpty() ? "]}" : "\n" + indent + "]}";
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += "{\"dictionary\": {";
        bool first = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += first ? "\n" : ",\n";
            first = false;
            out += indent + "  ";
            appendJsonString(out, it.key());
            out += ": ";
            appendValue(out, it.value(), indent + "  ");
        }
        out += map.isEmpty() ? "}}" : "\n" + indent + "}}";
        return;
    }
    default:
        // Reaching this is undefined behaviour, so a new kind needs a case here and a branch in
        // decodeValue() before a setter may store it.
        Q_UNREACHABLE(); // the setters store no other kind
    }
}

} // namespace

// QVariantMap iterates in key order, so equal values give the same text. With no values the braces
// close on the same line.
QByteArray encodePreferences(const QVariantMap &values)
{
    QByteArray out = "{\n  \"format\": ";
    appendJsonString(out, kFormat);
    out += ",\n  \"version\": " + QByteArray::number(kVersion) + ",\n  \"values\": {";
    bool first = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        appendJsonString(out, it.key());
        out += ": ";
        appendValue(out, it.value(), "    ");
    }
    out += values.isEmpty() ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

namespace {

// One tagged value; nullopt when it does not read at all. Unreadable items of a list and members
// of a dictionary are left out and counted in dropped.
std::optional<QVariant> decodeValue(const QJsonValue &tagged, int &dropped)
{
    // toObject() gives an empty object for anything else, so the call is harmless before the
    // check. Exactly one member is required, as its key is the tag.
    const QJsonObject object = tagged.toObject();
    if (!tagged.isObject() || object.size() != 1)
        return std::nullopt;
    const QString kind = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (kind == u"boolean" && v.isBool())
        return QVariant(v.toBool());
    // toInteger() answers 0 for a number with a fraction, so 2.5 is compared with 0 and refused,
    // while 3 equals 3 and passes.
    if (kind == u"integer" && v.isDouble() && v.toDouble() == double(v.toInteger()))
        return QVariant(qint64(v.toInteger()));
    if (kind == u"real" && v.isDouble())
        return QVariant(v.toDouble());
    if (kind == u"text" && v.isString())
        return QVariant(v.toString());
    if (kind == u"date" && v.isString()) {
        const QDateTime date = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date.toUTC());
    }
    if (kind == u"texts" && v.isArray()) {
        const QJsonArray items = v.toArray();
        QStringList list;
        list.reserve(items.size());
        // Bad items are counted here: ["a", 5, "b"] becomes a, b and adds 1 to dropped. The list
        // itself still counts as read.
        for (const QJsonValue item : items) {
            if (item.isString())
                list.append(item.toString());
            else
                ++dropped;
        }
        return QVariant(list);
    }
    if (kind == u"dictionary" && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            // An unreadable member returns nullopt without counting itself, so the caller adds the
            // 1. Losses deeper inside a member that does read were already added through the
            // shared counter.
            if (const auto member = decodeValue(it.value(), dropped))
                map.insert(it.key(), *member);
            else
                ++dropped;
        }
        return QVariant(map);
    }
    return std::nullopt;
}

} // namespace

DecodedPreferences decodePreferences(const QByteArray &document)
{
    DecodedPreferences decoded;
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    const QJsonObject root = json.object();
    if (parseError.error != QJsonParseError::NoError)
        decoded.problem = parseError.errorString();
    else if (!json.isObject() || root.value("format").toString() != kFormat || root.value("version").toInt() != kVersion
             || !root.value("values").isObject())
        decoded.problem = QStringLiteral("not a preferences document of this version");
    if (!decoded.problem.isEmpty()) {
        // A nonzero count is what makes Preferences::load() keep a copy of the original, so a
        // refused document must not leave it at 0.
        decoded.dropped = 1;
        return decoded;
    }

    const QJsonObject stored = root.value("values").toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (auto value = decodeValue(it.value(), decoded.dropped))
            decoded.values.insert(it.key(), std::move(*value));
        else
            ++decoded.dropped;
    }
    return decoded;
}

} // namespace quorvel
