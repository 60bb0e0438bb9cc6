#pragma once

#include "StationDX.h"
#include "matching/Key.h"
#include "matching/Needed.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class DXCCStore;

// The DXCC facts of the stations the table lists, cached until the DXCC data changes: the
// table asks for every listed station every second. Owned by the match table.
class StationDXCache final {
public:
    explicit StationDXCache(const DXCCStore &dxcc) : m_dxcc(dxcc) {}

    // What a station on a band means for the DXCC goals, and whether its alert sounded.
    struct BandDX {
        Needed needed = Needed::none;
        bool worked = false;
        bool alerted = false; // its alert is in the table's alert set already
    };

    std::shared_ptr<const StationDX> station(const QString &call) const;
    BandDX &band(const Key &key) const;
    // Entity → the bands of its worked QSOs.
    const QHash<qint64, QSet<QString>> &workedBandsByEntity() const;
    void clear();

private:
    const DXCCStore &m_dxcc;
    mutable QHash<QString, std::shared_ptr<const StationDX>> m_byCall;
    mutable QHash<Key, BandDX> m_byBand; // by call and band (and mode, which changes nothing)
    // Built on first use.
    mutable std::optional<QHash<qint64, QSet<QString>>> m_workedBandsByEntity;
};

} // namespace quorvel
