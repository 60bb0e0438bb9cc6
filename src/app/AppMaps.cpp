#include "App.h"

namespace quorvel {

std::optional<Maidenhead> App::stationLocatorOf(const Key &key) const
{
    const auto local = m_store.local().constFind(key);
    return quorvel::stationLocator(local != m_store.local().cend() ? &*local : nullptr,
                                   m_store.matchingRemote(key, m_clock.now()));
}

} // namespace quorvel
