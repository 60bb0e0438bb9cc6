#pragma once

#include "radio/Expected.h"

#include <QByteArrayView>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace quorvel {

// One row of the entity list shipped with the program: a DXCC entity with its number (the one
// ADIF's DXCC field and LoTW use), the CTY.DAT primary prefix that joins it with the country
// file, a display name, its continent and its flag picture.
struct DXEntity final {
    qint64 id = 0;
    QString prefix;
    QString name;
    QString continent;
    QString asset;                      // flag picture relative to the resource folder; may be empty
    std::optional<QList<double>> crop;  // x, y, width, height of the part to show

    // The crop as a rectangle from the picture's top-left corner; only a list of exactly four
    // numbers is a crop, any other length is ignored.
    std::optional<QRectF> cropRect() const;

    // A JSON array of objects with the keys "id" (integer), "prefix", "name", "continent",
    // "asset" (texts) and the optional "crop" (array of numbers). A missing key or a value of
    // another JSON type fails the whole list, with the reason.
    static Expected<QList<DXEntity>, QString> listFromJson(QByteArrayView json);

    friend bool operator==(const DXEntity &, const DXEntity &) = default;
};

// A resolved callsign: its entity and the continent it is on. The continent travels apart
// because CTY.DAT may give a single call or prefix a continent of its own.
struct DXResult final {
    DXEntity entity;
    QString continent;

    friend bool operator==(const DXResult &, const DXResult &) = default;
};

// A CTY.DAT area whose entity has no row in the entity list.
struct ProvisionalArea final {
    QString prefix;
    QString name;
    QString continent;

    friend bool operator==(const ProvisionalArea &, const ProvisionalArea &) = default;
};

} // namespace quorvel
