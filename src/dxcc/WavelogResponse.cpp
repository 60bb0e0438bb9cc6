#include "WavelogResponse.h"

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
    // A page may be tens of megabytes: the body goes as soon as the document holds it, and the
    // document as soon as the ADIF text is out of it, so no more than two of them live at once.
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    body = QByteArray();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return WavelogError::response;
    std::optional<qint64> count, lastID;
    QJsonValue adif;
    {
        const QJsonObject answer = document.object();
        count = nonNegative(answer.value(u"exported_qsos"_s));
        lastID = nonNegative(answer.value(u"lastfetchedid"_s));
        adif = answer.value(u"adif"_s);
    }
    if (!count || !lastID)
        return WavelogError::response;
    WavelogResponse response{adif.isString() ? adif.toString() : QString(), *count, *lastID};
    adif = QJsonValue();
    document = QJsonDocument();
    // Line breaks are no part of a marker, and the marker is ASCII: counting it without regard
    // to case needs no upper-cased copy of the page.
    if (QStringView(response.adif).count(u"<EOR>", Qt::CaseInsensitive) != response.count)
        return WavelogError::response;
    return response;
}

} // namespace quorvel
