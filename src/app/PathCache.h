#pragma once

#include "radio/Maidenhead.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quorvel {

// Great-circle paths from the operator's locator, computed once per station locator: the
// table asks for the distance of every listed station on every refresh, and the trigonometry
// is the same each time. Emptied when the own locator changes. Owned by the match table.
class PathCache final {
public:
    // No value without an own locator.
    const std::optional<Maidenhead> &own() const { return m_own; }
    // Forgets every path when the locator differs from the current one.
    void setOwn(const std::optional<Maidenhead> &own);

    // The path from the own locator to the station's; no value without an own locator.
    std::optional<GreatCirclePath> path(const Maidenhead &station) const;
    qsizetype size() const { return m_paths.size(); }

private:
    std::optional<Maidenhead> m_own;
    mutable QHash<QString, GreatCirclePath> m_paths; // by the station locator's code
};

} // namespace quorvel
