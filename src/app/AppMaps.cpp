/*
 * Gathers store contents, locator and current time for the map views and hands them to free
 * functions that work out the answer.
 */
#include "App.h"

namespace quorvel {

std::optional<Maidenhead> App::stationLocatorOf(const Key &key) const
{
    const auto local = m_store.local().constFind(key);
    return quorvel::stationLocator(local != m_store.local().cend() ? &*local : nullptr,
                                   m_store.matchingRemote(key, m_clock.now()));
}

Reach App::reach(const ReachQuery &query) const
{
    const Timestamp now = m_clock.now();
    const auto entityOf = [this](const QString &call) {
        const std::shared_ptr<const StationDX> dx = stationDX(call);
        // A call without a known entity gives an empty ReachEntity.
        return dx->dx ? ReachEntity{dx->dx->entity.id, dx->dx->entity.name} : ReachEntity{};
    };
    // Two-way needs both a local decode within its lifetime and a matching remote report, judged
    // at the same moment for every key.
    const auto isTwoWay = [this, now](const Key &key) {
        const auto local = m_store.local().constFind(key);
        return local != m_store.local().cend() && now - local->time <= MatchStore::kLocalLifetime
            && m_store.matchingRemote(key, now) != nullptr;
    };
    return reachOf(m_store.remote(), now, m_store.remoteWindow(), MatchStore::kFutureTolerance, query, m_ownLocator,
                   entityOf, isTwoWay);
}

} // namespace quorvel
