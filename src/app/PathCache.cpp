#include "PathCache.h"

namespace quorvel {

namespace {

// Locators come and go all evening; the cache starts over beyond this many.
constexpr qsizetype kCacheLimit = 20000;

} // namespace

void PathCache::setOwn(const std::optional<Maidenhead> &own)
{
    if (own == m_own)
        return;
    m_own = own;
    m_paths.clear();
}

std::optional<GreatCirclePath> PathCache::path(const Maidenhead &station) const
{
    if (!m_own)
        return std::nullopt;
    auto cached = m_paths.constFind(station.code());
    if (cached == m_paths.cend()) {
        if (m_paths.size() >= kCacheLimit)
            m_paths.clear();
        cached = m_paths.insert(station.code(), m_own->path(station));
    }
    return *cached;
}

} // namespace quorvel
