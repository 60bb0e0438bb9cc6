#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <concepts>
#include <optional>

namespace quorvel {

// JSON text built in the order the fields are added, so the tool's lines read the way the
// commands document them. A JsonValue is already serialised.
class JsonValue final {
public:
    JsonValue() : m_text("null") {}
    JsonValue(bool value) : m_text(value ? "true" : "false") {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonValue(T value) : m_text(QByteArray::number(value)) {}
    JsonValue(double value);
    JsonValue(const QString &value);
    JsonValue(const char *value) : JsonValue(QString::fromUtf8(value)) {}
    template <class T>
    JsonValue(const std::optional<T> &value) : JsonValue(value ? JsonValue(*value) : JsonValue()) {}

    static JsonValue null() { return {}; }
    static JsonValue raw(QByteArray json);
    static JsonValue fromQt(const QJsonValue &value);

    const QByteArray &text() const { return m_text; }

private:
    QByteArray m_text;
};

class JsonObject final {
public:
    JsonObject &add(const QString &key, const JsonValue &value);
    JsonObject &add(const QString &key, const JsonObject &value) { return add(key, value.value()); }
    JsonValue value() const { return JsonValue::raw('{' + m_body + '}'); }
    QByteArray line() const { return '{' + m_body + "}\n"; }

private:
    QByteArray m_body;
};

class JsonArray final {
public:
    JsonArray &append(const JsonValue &value);
    JsonValue value() const { return JsonValue::raw('[' + m_body + ']'); }

private:
    QByteArray m_body;
};

// Writes one line to standard output and flushes it, so a pipe sees every line at once.
void printLine(const QByteArray &line);
// A one-line message on standard error.
void printError(const QString &message);

} // namespace quorvel
