#pragma once

namespace quorvel {

// What working a station on a band would bring for the DXCC goals: nothing new, its entity on a
// new band, or a new country.
enum class Needed { none = 0, newBand = 1, newCountry = 2 };

// The DXCC store's level (0, 1, 2) as a mark; anything above 2 counts as a new country.
constexpr Needed neededFromLevel(int level)
{
    return level >= 2 ? Needed::newCountry : level == 1 ? Needed::newBand : Needed::none;
}

constexpr int rawValue(Needed needed)
{
    return int(needed);
}

} // namespace quorvel
