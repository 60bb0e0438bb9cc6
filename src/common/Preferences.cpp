#include "Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace quorvel {

Q_LOGGING_CATEGORY(lcPreferences, "quorvel.common.preferences")

namespace {

// On disk: {"format": "quorvel-preferences", "version": 1, "values": {key: tagged value}}, and
// each value is an object with one member that names its kind, because JSON alone cannot tell
// a date from a text or an integer from a real.
const QString kFormat = QStringLiteral("quorvel-preferences");
constexpr int kVersion = 1;

QVariant dateVariant(Timestamp t)
{
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(t), Qt::UTC);
}

// The file is written by hand rather than through QJsonDocument: a store that holds a log's
// worked stations has a few hundred thousand texts, and every change rewrites the file.
void appendJsonString(QByteArray &out, const QString &text)
{
    // Nearly every stored text (calls, bands, squares) is printable ASCII that needs no escape:
    // it is copied straight in.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    bool plain = true;
    for (qsizetype i = 0; i < size && plain; ++i)
        plain = units[i] >= 0x20 && units[i] < 0x7F && units[i] != u'"' && units[i] != u'\\';
    if (plain) {
        const qsizetype at = out.size();
        out.resize(at + size + 2);
        char *p = out.data() + at;
        *p++ = '"';
        for (qsizetype i = 0; i < size; ++i)
            *p++ = char(units[i]);
        *p = '"';
        return;
    }

    out += '"';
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
        Q_UNREACHABLE(); // the setters store no other kind
    }
}

QByteArray encodeDocument(const QVariantMap &values)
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

std::optional<QVariant> decode(const QJsonValue &tagged)
{
    const QJsonObject object = tagged.toObject();
    if (!tagged.isObject() || object.size() != 1)
        return std::nullopt;
    const QString kind = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (kind == u"boolean" && v.isBool())
        return QVariant(v.toBool());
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
        QStringList list;
        for (const QJsonValue item : v.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return QVariant(list);
    }
    if (kind == u"dictionary" && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const auto member = decode(it.value());
            if (!member)
                return std::nullopt;
            map.insert(it.key(), *member);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

bool isKind(const QVariant &v, QMetaType::Type type)
{
    return v.typeId() == type;
}

} // namespace

Preferences::Preferences(QString file) : m_file(std::move(file))
{
    load();
}

QString Preferences::standardFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

void Preferences::load()
{
    QFile file(m_file);
    if (!file.exists())
        return;

    QString problem;
    QVariantMap values;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        file.close();
        const QJsonObject root = document.object();
        if (parseError.error != QJsonParseError::NoError)
            problem = parseError.errorString();
        else if (!document.isObject() || root.value("format").toString() != kFormat
                 || root.value("version").toInt() != kVersion || !root.value("values").isObject())
            problem = QStringLiteral("not a preferences document of this version");
        else {
            const QJsonObject stored = root.value("values").toObject();
            for (auto it = stored.begin(); it != stored.end() && problem.isEmpty(); ++it) {
                if (const auto value = decode(it.value()))
                    values.insert(it.key(), *value);
                else
                    problem = QStringLiteral("unreadable value under \"%1\"").arg(it.key());
            }
        }
    }

    if (problem.isEmpty()) {
        m_values = std::move(values);
        return;
    }

    // Keep the unreadable file for the user to inspect and start with an empty store.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_file + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_file + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (QFile::rename(m_file, aside)) {
        m_setAsideFile = aside;
        qCWarning(lcPreferences) << "Preferences file" << m_file << "could not be read (" << problem
                                 << "); moved to" << aside << "and starting with defaults";
    } else {
        m_writable = false;
        qCCritical(lcPreferences) << "Preferences file" << m_file << "could not be read (" << problem
                                  << ") nor set aside; changes are kept for this run only";
    }
}

std::optional<QString> Preferences::text(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QString))
        return std::nullopt;
    return it->toString();
}

bool Preferences::boolean(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.cend() && isKind(*it, QMetaType::Bool) && it->toBool();
}

qint64 Preferences::integer(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.cend() && isKind(*it, QMetaType::LongLong) ? it->toLongLong() : 0;
}

std::optional<QVariant> Preferences::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

std::optional<Timestamp> Preferences::date(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QDateTime))
        return std::nullopt;
    return timestampFromMillis(it->toDateTime().toMSecsSinceEpoch());
}

std::optional<QStringList> Preferences::texts(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QStringList))
        return std::nullopt;
    return it->toStringList();
}

std::optional<QVariantMap> Preferences::dictionary(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !isKind(*it, QMetaType::QVariantMap))
        return std::nullopt;
    return it->toMap();
}

void Preferences::setText(const QString &key, const QString &value) { put(key, QVariant(value)); }
void Preferences::setBoolean(const QString &key, bool value) { put(key, QVariant(value)); }
void Preferences::setInteger(const QString &key, qint64 value) { put(key, QVariant(value)); }
void Preferences::setReal(const QString &key, double value)
{
    // JSON has no infinity or NaN; storing one would make the whole file unreadable.
    if (!std::isfinite(value)) {
        qCWarning(lcPreferences) << "Not storing the non-finite number" << value << "under" << key;
        return;
    }
    put(key, QVariant(value));
}
void Preferences::setDate(const QString &key, Timestamp value) { put(key, dateVariant(value)); }
void Preferences::setTexts(const QString &key, const QStringList &value) { put(key, QVariant(value)); }

void Preferences::setDictionary(const QString &key, const QVariantMap &value)
{
    // Normalise members to the kinds the file can hold, so a value reads back as written.
    QVariantMap normalised;
    for (auto it = value.begin(); it != value.end(); ++it) {
        QVariant member = it.value();
        switch (member.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
            member = QVariant(member.toLongLong());
            break;
        case QMetaType::Double:
            if (!std::isfinite(member.toDouble())) {
                qCWarning(lcPreferences) << "Dropping dictionary member" << it.key() << "with a non-finite number";
                continue;
            }
            break;
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::QString:
        case QMetaType::QDateTime:
        case QMetaType::QStringList:
        case QMetaType::QVariantMap:
            break;
        default:
            qCWarning(lcPreferences) << "Dropping dictionary member" << it.key() << "of unsupported kind"
                                     << member.typeName();
            continue;
        }
        normalised.insert(it.key(), member);
    }
    put(key, QVariant(normalised));
}

void Preferences::remove(const QString &key)
{
    if (m_values.remove(key) > 0)
        save();
}

void Preferences::put(const QString &key, QVariant value)
{
    m_values.insert(key, std::move(value));
    save();
}

Preferences::Batch::~Batch()
{
    if (--m_preferences.m_batchDepth == 0 && m_preferences.m_unsaved)
        m_preferences.save();
}

void Preferences::save()
{
    if (m_batchDepth > 0) {
        m_unsaved = true;
        return;
    }
    m_unsaved = false;
    if (!m_writable)
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly) && file.write(encodeDocument(m_values)) >= 0 && file.commit()) {
        m_saveError.clear();
        return;
    }
    m_saveError = file.errorString();
    qCWarning(lcPreferences) << "Could not save preferences to" << m_file << ":" << m_saveError;
}

} // namespace quorvel
