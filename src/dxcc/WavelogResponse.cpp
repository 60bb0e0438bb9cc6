#include "WavelogResponse.h"

#include "radio/TextRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A count or id as a JSON number or a string of decimal digits; nothing for other values and
// for negative ones.
std::optional<qint64> nonNegative(const QJsonValue &value)
{
    if (value.isDouble()) {
        const qint64 number = value.toInteger(-1); // -1 also for fractions and huge numbers
        return number >= 0 ? std::optional<qint64>(number) : std::nullopt;
    }
    if (value.isString()) {
        if (const auto number = parseUnsigned(value.toString(), quint64(std::numeric_limits<qint64>::max())))
            return qint64(*number);
    }
    return std::nullopt;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

qint64 endOfRecordMarkers(const QString &adif)
{
    QString text = adif;
    for (QChar &c : text)
        if (isLineBreak(c))
            c = u' ';
    return upperCased(text).count(u"<EOR>"_s);
}

} // namespace

Expected<WavelogResponse, WavelogError> WavelogResponse::read(QByteArrayView body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return WavelogError::response;
    const QJsonObject answer = document.object();
    const auto count = nonNegative(answer.value(u"exported_qsos"_s));
    const auto lastID = nonNegative(answer.value(u"lastfetchedid"_s));
    if (!count || !lastID)
        return WavelogError::response;
    const QJsonValue adif = answer.value(u"adif"_s);
    WavelogResponse response{adif.isString() ? adif.toString() : QString(), *count, *lastID};
    if (endOfRecordMarkers(response.adif) != response.count)
        return WavelogError::response;
    return response;
}

} // namespace quorvel
