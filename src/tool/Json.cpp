/*
 * Serialises values to JSON text at once and joins the pieces with commas, then writes finished
 * lines to the standard streams.
 */
#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace quorvel {

// JSON has no NaN or infinity, so they become null. Whole numbers below 1e15 print without a
// fraction or exponent, 3.0 as 3, and fit qint64 exactly. Others get 17 digits, enough to read
// back the same double.
JsonValue::JsonValue(double value)
{
    if (!std::isfinite(value))
        m_text = "null";
    else if (value == std::floor(value) && std::fabs(value) < 1e15)
        m_text = QByteArray::number(qint64(value));
    else
        m_text = QByteArray::number(value, 'g', 17);
}

JsonValue::JsonValue(const QString &value)
{
    // QJsonDocument escapes exactly as JSON requires; wrap the string in an array to reuse it.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the brackets: ["a"] has five bytes, and the middle three are the quoted string.
    m_text = array.mid(1, array.size() - 2);
}

JsonValue JsonValue::raw(QByteArray json)
{
    JsonValue v;
    v.m_text = std::move(json);
    return v;
}

JsonValue JsonValue::fromQt(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return raw(array.mid(1, array.size() - 2));
}

JsonObject &JsonObject::add(const QString &key, const JsonValue &value)
{
    // An empty body means this is the first field, which takes no comma.
    if (!m_body.isEmpty())
        m_body += ',';
    m_body += JsonValue(key).text();
    m_body += ':';
    m_body += value.text();
    return *this;
}

JsonArray &JsonArray::append(const JsonValue &value)
{
    if (!m_body.isEmpty())
        m_body += ',';
    m_body += value.text();
    return *this;
}

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    if (!line.endsWith('\n'))
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &message)
{
    const QByteArray text = message.toUtf8();
    std::fprintf(stderr, "quorvel-tool: %s\n", text.constData());
    std::fflush(stderr);
}

} // namespace quorvel
