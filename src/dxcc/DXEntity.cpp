/*
 * Turns the JSON entity list into DXEntity rows and gives a row's crop as a rectangle.
 * listFromJson goes through the array in order and stops at the first bad row, so the caller gets
 * either the full list or a reason, never part of a list. The length of a crop is not checked
 * during reading; cropRect judges it when asked.
 */
#include "DXEntity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Integers beyond 2^53 are not held exactly by a JSON number.
constexpr double kLargestExactInteger = 9007199254740992.0;

std::optional<QString> requiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QRectF> DXEntity::cropRect() const
{
    if (!crop || crop->size() != 4)
        return std::nullopt;
    return QRectF((*crop)[0], (*crop)[1], (*crop)[2], (*crop)[3]);
}

Expected<QList<DXEntity>, QString> DXEntity::listFromJson(QByteArrayView json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return u"not JSON: "_s + parseError.errorString();
    if (!document.isArray())
        return u"not a JSON array"_s;

    const QJsonArray array = document.array();
    QList<DXEntity> entities;
    entities.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The position in a reason counts from zero: a bad third row is reported as "entity 2:
        // ...".
        const auto failure = [i](const QString &what) { return u"entity %1: "_s.arg(i) + what; };
        if (!array[i].isObject())
            return failure(u"not an object"_s);
        const QJsonObject object = array[i].toObject();

        DXEntity entity;
        const QJsonValue id = object.value("id"_L1);
        const double number = id.toDouble();
        if (!id.isDouble() || std::trunc(number) != number || std::abs(number) > kLargestExactInteger)
            return failure(u"\"id\" is not an integer"_s);
        entity.id = qint64(number);

        const std::pair<const char *, QString *> texts[] = {
            {"prefix", &entity.prefix}, {"name", &entity.name}, {"continent", &entity.continent}, {"asset", &entity.asset}};
        // Only the JSON type is tested, so an empty text passes.
        for (const auto &[key, field] : texts) {
            const auto text = requiredText(object, QString::fromLatin1(key));
            if (!text)
                return failure(u"\"%1\" is not a text"_s.arg(QLatin1StringView(key)));
            *field = *text;
        }

        const QJsonValue crop = object.value("crop"_L1);
        // A missing or null crop leaves the field unset, while [] is kept as an empty list.
        if (crop.isArray()) {
            QList<double> numbers;
            for (const QJsonValue item : crop.toArray()) {
                if (!item.isDouble())
                    return failure(u"\"crop\" holds something other than numbers"_s);
                numbers.append(item.toDouble());
            }
            entity.crop = std::move(numbers);
        } else if (!crop.isUndefined() && !crop.isNull()) {
            return failure(u"\"crop\" is not an array"_s);
        }
        entities.append(std::move(entity));
    }
    return entities;
}

} // namespace quorvel
