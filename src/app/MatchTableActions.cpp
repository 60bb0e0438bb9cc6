// Acting on a listed station (calling it through WSJT-X, copying its call, marking it worked),
// and what the detail pane, the band line and the maps ask about the stations.

#include "AppTexts.h"
#include "MatchTable.h"
#include "Reception.h"
#include "Stations.h"
#include "dxcc/DXCCStore.h"

namespace quorvel {

namespace {

// A Reply is only worth sending while WSJT-X still shows the decode it answers.
constexpr Milliseconds kRouteLifetime = seconds(45);

} // namespace

// The click is kept as a station key, not as a row number, because a refresh between the two
// clicks may reorder the rows. A row outside the list, such as −1, forgets the earlier click, so a
// double-click that follows it does nothing.
void MatchTable::firstClick(int row)
{
    if (row >= 0 && row < m_keys.size())
        m_firstClickedKey = m_keys.at(row);
    else
        m_firstClickedKey.reset();
}

void MatchTable::doubleClick(DoubleClickTarget target)
{
    if (target == DoubleClickTarget::singleClickControl)
        return;
    // The station may have left the table since the first click. Nothing happens then, rather than
    // the action falling on whichever station now fills that row.
    if (!m_firstClickedKey || !m_keys.contains(*m_firstClickedKey))
        return;
    if (m_replyEnabled)
        callStation(*m_firstClickedKey);
    else
        copy(*m_firstClickedKey);
}

void MatchTable::callRowStation(const Key &key)
{
    if (m_replyEnabled)
        callStation(key);
}

void MatchTable::callStation(const Key &key)
{
    // Tested here as well as in the callers, because callStation is public and can be reached
    // without them. The status line stays as it is in this case.
    if (!m_replyEnabled || !m_keys.contains(key))
        return;
    const auto route = m_stations.routes.constFind(key);
    // The age runs from the moment the decode arrived here, not from the decode's own time. A
    // route received at 12:00:00 is still used at 12:00:45 and refused after that. The missing
    // route is tested first because the end iterator must not be dereferenced.
    if (route == m_stations.routes.cend() || m_clock.now() - route->received > kRouteLifetime) {
        m_reception.showStatus(AppTexts::noCurrentDecode());
        return;
    }
    // From the listening socket to the port the decode came from, whichever instance that was.
    if (const auto failure = m_reception.send(route->packet, route->peer))
        m_reception.showStatus(AppTexts::replyFailed(failure->code));
    else
        m_reception.showStatus(AppTexts::replySent(key.call, route->peer.identifier()));
}

void MatchTable::copy(const Key &key)
{
    emit clipboardText(key.call);
}

void MatchTable::markWorked(const Key &key)
{
    if (!m_keys.contains(key))
        return;
    // Filed by call and band only, so the key's mode plays no part. The refresh follows at once so
    // that the rows are looked up again with the new entry instead of at the next periodic
    // refresh.
    m_stations.rememberLoggedQSO(key.call, key.band, m_clock.now());
    refresh();
}

StationDetail MatchTable::stationDetail(const MatchRow &row) const
{
    StationDetail detail;
    detail.row = row;
    // The path also needs the own locator; when either locator is missing, both the short and the
    // long path stay empty.
    if (row.locator)
        detail.shortPath = m_paths.path(*row.locator);
    if (detail.shortPath)
        detail.longPath = longPathOf(*detail.shortPath);
    if (const StationHistory::Track *track = m_stations.history.track(row.key))
        detail.history = *track;
    // Zero stands for a station without a DXCC entity. The band lists then stay empty, but the
    // paths and the history filled in above are still returned.
    const qint64 entity = row.dx ? row.dx->entityID() : 0;
    if (entity == 0)
        return detail;

    const QSet<QString> worked = m_dx.workedBandsByEntity().value(entity);
    // Confirmations are looked up as text of entity and band, for example "339|20m" for entity
    // 339. Walking the band list below, not the sets, gives both results the order of that list.
    const QString prefix = QString::number(entity) + u'|';
    for (const QString &band : DXCCStore::bands()) {
        if (worked.contains(band))
            detail.workedBands.append(band);
        if (m_dxcc.confirmed().contains(prefix + band))
            detail.confirmedBands.append(band);
    }
    return detail;
}

QList<BandReporter> MatchTable::bandReporters(const QString &band) const
{
    const MatchStore &store = m_stations.store;
    // The qualified name is needed because the member function hides the free one. The clock is
    // read now, so the answer can be newer than the band counts of the latest refresh.
    return quorvel::bandReporters(store.remote(), band, m_clock.now(), store.remoteWindow(),
                                  MatchStore::kFutureTolerance, m_paths.own(),
                                  [this](const QString &call) { return m_dx.station(call); });
}

std::optional<Maidenhead> MatchTable::stationLocatorOf(const Key &key) const
{
    const MatchStore &store = m_stations.store;
    const auto local = store.local().constFind(key);
    return quorvel::stationLocator(local != store.local().cend() ? &*local : nullptr,
                                   store.matchingRemote(key, m_clock.now()));
}

Reach MatchTable::reach(const ReachQuery &query) const
{
    const MatchStore &store = m_stations.store;
    const Timestamp now = m_clock.now();
    // A call without an entity gets id 0, which reachOf leaves out of its entity count.
    const auto entityOf = [this](const QString &call) {
        const std::shared_ptr<const StationDX> dx = m_dx.station(call);
        return dx->dx ? ReachEntity{dx->dx->entity.id, dx->dx->entity.name} : ReachEntity{};
    };
    // Asks the store and not the listed keys, so the table's view and filters do not change what
    // the map calls two-way. Both halves must hold at the same moment: a decode of ours within its
    // lifetime and a matching report.
    const auto isTwoWay = [&store, now](const Key &key) {
        const auto local = store.local().constFind(key);
        return local != store.local().cend() && now - local->time <= MatchStore::kLocalLifetime
            && store.matchingRemote(key, now) != nullptr;
    };
    return reachOf(store.remote(), now, store.remoteWindow(), MatchStore::kFutureTolerance, query, m_paths.own(),
                   entityOf, isTwoWay);
}

const MatchStore &MatchTable::store() const
{
    return m_stations.store;
}

const QHash<Key, DecodeRoute> &MatchTable::routes() const
{
    return m_stations.routes;
}

const StationHistory &MatchTable::history() const
{
    return m_stations.history;
}

const LoggedQSOs &MatchTable::loggedQSOs() const
{
    return m_stations.logged;
}

const DailyWorkedLog &MatchTable::dailyWorked() const
{
    return m_stations.worked;
}

} // namespace quorvel
