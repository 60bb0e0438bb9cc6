#include "WavelogResponse.h"

#include "LargeJsonString.h"
#include "radio/TextRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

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

} // namespace

Expected<WavelogResponse, WavelogError> WavelogResponse::read(QByteArray body)
{
    // A page may be tens of megabytes, nearly all of it the ADIF string. It is decoded straight
    // from the body, which then goes, and only the small rest is left to the JSON reader; a body
    // that is not plainly such an answer is read whole, the body going as soon as the document
    // holds it.
    QString adifText;
    std::optional<QJsonDocument> document;
    QJsonParseError error;
    if (std::optional<LargeJsonString> split = LargeJsonString::split(body, "adif")) {
        body = QByteArray();
        adifText = std::move(split->value);
        document = QJsonDocument::fromJson(split->rest, &error);
    } else {
        document = QJsonDocument::fromJson(body, &error);
        body = QByteArray();
    }
    if (error.error != QJsonParseError::NoError || !document->isObject())
        return WavelogError::response;
    std::optional<qint64> count, lastID;
    {
        const QJsonObject answer = document->object();
        count = nonNegative(answer.value(u"exported_qsos"_s));
        lastID = nonNegative(answer.value(u"lastfetchedid"_s));
        if (adifText.isEmpty()) {
            const QJsonValue adif = answer.value(u"adif"_s);
            if (adif.isString())
                adifText = adif.toString();
        }
    }
    document.reset();
    if (!count || !lastID)
        return WavelogError::response;
    WavelogResponse response{std::move(adifText), *count, *lastID};
    // Line breaks are no part of a marker, and the marker is ASCII: counting it without regard
    // to case needs no upper-cased copy of the page.
    if (QStringView(response.adif).count(u"<EOR>", Qt::CaseInsensitive) != response.count)
        return WavelogError::response;
    return response;
}

} // namespace quorvel
