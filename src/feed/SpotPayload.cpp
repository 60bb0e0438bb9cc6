#include "SpotPayload.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>

namespace quorvel {

namespace {

// One pass over a payload of the shape the feed sends: an object of members whose values are
// printable-ASCII texts without escapes, plain decimal numbers, true, false or null. It gives
// up (nothing) at the first byte outside that shape and leaves the payload to Qt's parser.
class PlainSpotScanner final {
public:
    explicit PlainSpotScanner(QByteArrayView payload)
        : m_p(payload.data()), m_end(payload.data() + payload.size())
    {
    }

    std::optional<SpotFields> scan()
    {
        SpotFields fields;
        skipBlanks();
        if (!eat('{'))
            return std::nullopt;
        skipBlanks();
        if (!eat('}')) {
            for (;;) {
                const auto key = text();
                skipBlanks();
                if (!key || !eat(':'))
                    return std::nullopt;
                skipBlanks();
                if (!member(fields, *key))
                    return std::nullopt;
                skipBlanks();
                if (eat('}'))
                    break;
                if (!eat(','))
                    return std::nullopt;
                skipBlanks();
            }
        }
        skipBlanks();
        if (m_p != m_end)
            return std::nullopt;
        return fields;
    }

private:
    // The four characters JSON allows between tokens.
    void skipBlanks()
    {
        // The feed writes no blanks at all; the first test settles nearly every call.
        while (m_p != m_end && static_cast<unsigned char>(*m_p) <= ' '
               && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool eat(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A text of printable ASCII without escapes.
    std::optional<QByteArrayView> text()
    {
        if (!eat('"'))
            return std::nullopt;
        const char *begin = m_p;
        for (; m_p != m_end && *m_p != '"'; ++m_p) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c - 0x20u > 0x7Eu - 0x20u || c == '\\')
                return std::nullopt;
        }
        if (m_p == m_end)
            return std::nullopt;
        return QByteArrayView(begin, m_p++);
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)? with at most 18 digits, so the whole part always fits an
    // integer and the value can neither overflow nor underflow. Whole numbers are read as
    // integers first, as Qt's parser does.
    std::optional<double> number()
    {
        const char *begin = m_p;
        const bool negative = eat('-');
        const char *digitsBegin = m_p;
        qint64 whole = 0;
        if (eat('0')) {
            if (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                return std::nullopt;
        } else {
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
                if (m_p - digitsBegin == kMaxDigits)
                    return std::nullopt; // one more digit could overflow: Qt's parser takes it
                whole = whole * 10 + (*m_p++ - '0');
            }
        }
        qsizetype digits = m_p - digitsBegin;
        if (digits == 0)
            return std::nullopt;
        if (m_p != m_end && *m_p == '.') {
            const char *fraction = ++m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == fraction)
                return std::nullopt;
            digits += m_p - fraction;
            if (digits > kMaxDigits)
                return std::nullopt;
            double value = 0;
            const auto [end, error] = std::from_chars(begin, m_p, value);
            if (error != std::errc() || end != m_p)
                return std::nullopt;
            return value;
        }
        if (digits > kMaxDigits)
            return std::nullopt;
        return double(negative ? -whole : whole);
    }

    bool literal(QByteArrayView word)
    {
        if (m_end - m_p < word.size() || QByteArrayView(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // Reads one value and files it when its key is one intake reads; a later member of the
    // same name replaces an earlier one, whatever its type.
    bool member(SpotFields &fields, QByteArrayView key)
    {
        if (m_p == m_end)
            return false;
        std::optional<QByteArrayView> textValue;
        std::optional<double> numberValue;
        if (*m_p == '"') {
            textValue = text();
            if (!textValue)
                return false;
        } else if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) {
            numberValue = number();
            if (!numberValue)
                return false;
        } else if (!literal("true") && !literal("false") && !literal("null")) {
            return false; // objects, arrays and anything malformed
        }

        const auto asText = [&] {
            return textValue ? std::optional(QString::fromLatin1(*textValue)) : std::nullopt;
        };
        // The keys are compared byte by byte: a report has a dozen members, most of them unread.
        const auto is = [&key](const char(&name)[3]) { return key[0] == name[0] && key[1] == name[1]; };
        switch (key.size()) {
        case 1:
            if (key[0] == 'b') {
                fields.b = asText();
            } else if (key[0] == 't') {
                fields.t = numberValue;
            } else if (key[0] == 'f') {
                fields.fNumber = numberValue;
                fields.fText = asText();
            }
            break;
        case 2:
            if (is("sc"))
                fields.sc = asText();
            else if (is("rc"))
                fields.rc = asText();
            else if (is("md"))
                fields.md = asText();
            else if (is("rl"))
                fields.rl = asText();
            else if (is("rp"))
                fields.rp = numberValue;
            break;
        case 4:
            if (key[0] == 't' && key[1] == '_' && key[2] == 't' && key[3] == 'x')
                fields.tTx = numberValue;
            break;
        default:
            break;
        }
        return true;
    }

    static constexpr qsizetype kMaxDigits = 18;
    const char *m_p;
    const char *const m_end;
};

std::optional<QString> textMember(const QJsonObject &spot, QLatin1StringView key)
{
    const QJsonValue value = spot.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> numberMember(const QJsonObject &spot, QLatin1StringView key)
{
    const QJsonValue value = spot.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace

std::optional<SpotFields> scanPlainSpot(QByteArrayView payload)
{
    return PlainSpotScanner(payload).scan();
}

SpotFields spotFields(const QJsonObject &spot)
{
    SpotFields fields;
    fields.sc = textMember(spot, QLatin1StringView("sc"));
    fields.rc = textMember(spot, QLatin1StringView("rc"));
    fields.md = textMember(spot, QLatin1StringView("md"));
    fields.rl = textMember(spot, QLatin1StringView("rl"));
    fields.b = textMember(spot, QLatin1StringView("b"));
    fields.tTx = numberMember(spot, QLatin1StringView("t_tx"));
    fields.t = numberMember(spot, QLatin1StringView("t"));
    fields.rp = numberMember(spot, QLatin1StringView("rp"));
    fields.fNumber = numberMember(spot, QLatin1StringView("f"));
    fields.fText = textMember(spot, QLatin1StringView("f"));
    return fields;
}

std::optional<SpotFields> readSpotPayload(QByteArrayView payload)
{
    if (auto fields = scanPlainSpot(payload))
        return fields;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return spotFields(document.object());
}

} // namespace quorvel
