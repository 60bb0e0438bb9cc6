#pragma once

#include "dxcc/DXCCStore.h"
#include "dxcc/DXEntity.h"
#include "matching/Key.h"
#include "matching/Needed.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace quorvel {

// What the DXCC data says about a callsign: its entity, or else the CTY.DAT area it lies in.
// The core computes it once per call and shares it with every row of the station until the
// DXCC data changes.
struct StationDX final {
    std::optional<DXResult> dx;
    std::optional<ProvisionalArea> area;

    qint64 entityID() const { return dx ? dx->entity.id : 0; }
};

// One DXCC alert: a station on a band, its entity and how new it is. An alert sounds once per
// such combination in a run.
struct DXAlert final {
    QString call;
    QString band;
    qint64 entity = 0;
    Needed need = Needed::none;

    // The identifier "call|band|entity|need".
    QString identifier() const;
    // A 64-bit digest of the identifier. The set of alerts already sounded only grows while the
    // program runs, by every new station that calls us on a flooded port too; it keeps these
    // eight bytes per alert instead of the texts.
    quint64 digest() const;

    friend bool operator==(const DXAlert &, const DXAlert &) = default;
};

} // namespace quorvel
