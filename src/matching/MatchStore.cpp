#include "MatchStore.h"

#include "TextOrder.h"
#include "TwoWayMargin.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

// Keeps the entries at most lifetime old and at most kFutureTolerance ahead of now. For the
// activator maps, which hold only the few stations that called CQ POTA or SOTA.
void pruneMap(QHash<Key, Timestamp> &map, Timestamp now, Milliseconds lifetime)
{
    map.removeIf([now, lifetime](const auto &entry) {
        const Timestamp t = entry.value();
        return now - t > lifetime || t - now > MatchStore::kFutureTolerance;
    });
}

void keepLatest(QHash<Key, Timestamp> &heard, const Key &key, Timestamp time)
{
    const auto it = heard.find(key);
    if (it == heard.end())
        heard.insert(key, time);
    else if (*it < time)
        *it = time;
}

bool keyLess(const Key &a, const Key &b)
{
    if (codePointLess(a.call, b.call))
        return true;
    if (codePointLess(b.call, a.call))
        return false;
    if (codePointLess(a.band, b.band))
        return true;
    if (codePointLess(b.band, a.band))
        return false;
    return codePointLess(a.mode, b.mode);
}

// A listed station with what the comparator needs, looked up once instead of per comparison.
struct Candidate {
    const Key *key;
    Timestamp time;         // of the local decode; of the report where there is none
    std::optional<int> snr; // the value the sort order looks at: an SNR or the two-way margin
};

} // namespace

void MatchStore::setLocal(const Key &key, const Report &report)
{
    ++m_changesOfDecoded;
    if (report.isPOTA)
        keepLatest(m_potaHeard, key, report.time);
    if (report.isSOTA)
        keepLatest(m_sotaHeard, key, report.time);

    const auto old = m_local.constFind(key);
    if (old == m_local.cend()) {
        m_local.insert(key, report);
        m_localAges.insert(key, report.time);
        return;
    }
    if (old->time >= report.time)
        return;

    m_localAges.move(key, old->time, report.time);
    Report stored = report;
    if (!stored.locator && report.time - old->time <= kLocatorCarryOver)
        stored.locator = old->locator;
    m_local.insert(key, std::move(stored));
}

void MatchStore::setRemote(const Key &key, const Report &report)
{
    const auto old = m_remote.constFind(key);
    if (old == m_remote.cend()) {
        m_remote.insert(key, report);
        m_remoteAges.insert(key, report.time);
        m_reach.added(key, report.time);
    } else if (old->time < report.time) {
        m_remoteAges.move(key, old->time, report.time);
        m_reach.moved(key, old->time, report.time);
        m_remote.insert(key, report);
    } else {
        return;
    }
    if (m_local.contains(key))
        m_reportedDecoded.append(key);
}

void MatchStore::removeLocal(const Key &key)
{
    ++m_changesOfDecoded;
    const auto old = m_local.constFind(key);
    if (old == m_local.cend())
        return;
    m_localAges.remove(key, old->time);
    m_local.erase(old);
}

void MatchStore::clearLocal()
{
    ++m_changesOfDecoded;
    m_local.clear();
    m_localAges.clear();
}

void MatchStore::clearRemote()
{
    ++m_changesOfDecoded;
    m_remote.clear();
    m_remoteAges.clear();
    m_reach.clear();
}

QList<BandReach> MatchStore::bandReach(Timestamp now)
{
    return m_reach.at(now, m_remoteWindow, kFutureTolerance, m_remote);
}

const Report *MatchStore::matchingRemote(const Key &key, Timestamp now) const
{
    const auto it = m_remote.constFind(key);
    if (it == m_remote.cend() || now - it->time > m_remoteWindow)
        return nullptr;
    return &*it;
}

void MatchStore::prune(Timestamp now)
{
    ++m_changesOfDecoded;
    for (const Key &key : m_localAges.expire(now, kLocalLifetime, kFutureTolerance))
        m_local.remove(key);
    // Fixed rather than the report window, so that a longer window chosen later can use the
    // reports already received.
    for (const Key &key : m_remoteAges.expire(now, kRemoteLifetime, kFutureTolerance)) {
        if (const auto it = m_remote.constFind(key); it != m_remote.cend()) {
            m_reach.removed(key, it->time);
            m_remote.erase(it);
        }
    }
    pruneMap(m_potaHeard, now, kActivatorLifetime);
    pruneMap(m_sotaHeard, now, kActivatorLifetime);
}

bool MatchStore::isShown(const Key &key, const Report &local, Timestamp now, const NeedOf &needed) const
{
    if (local.addressedToMe)
        return true;
    if (!includes(m_callingFilter, local))
        return false;
    if (m_showPOTASOTAWithoutRemote && (m_potaHeard.contains(key) || m_sotaHeard.contains(key)))
        return true;
    const Needed need = needed ? needed(key) : Needed::none;
    if (m_showNewCountryWithoutRemote && need == Needed::newCountry)
        return true;
    if (m_showNewBandWithoutRemote && need == Needed::newBand)
        return true;
    return matchingRemote(key, now) != nullptr;
}

QList<Key> MatchStore::rows(Timestamp now, const NeedOf &needed, TableView view)
{
    prune(now);
    m_reportedDecoded.clear();

    std::vector<Candidate> shown;
    if (view == TableView::onlyTheyHear) {
        shown.reserve(std::size_t(m_remote.size()));
        for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
            if (now - it->time > m_remoteWindow || m_local.contains(it.key()))
                continue;
            // Without a decode, only the report's own SNR can order these stations.
            const std::optional<int> snr = m_sort == MatchSort::them ? it->snr : std::nullopt;
            shown.push_back(Candidate{&it.key(), it->time, snr});
        }
    } else {
        shown.reserve(std::size_t(m_local.size()));
        for (auto it = m_local.cbegin(); it != m_local.cend(); ++it) {
            if (view == TableView::onlyYouHear) {
                if (matchingRemote(it.key(), now) || !(it->addressedToMe || includes(m_callingFilter, *it)))
                    continue;
            } else if (!isShown(it.key(), it.value(), now, needed)) {
                continue;
            }
            Candidate candidate{&it.key(), it->time, std::nullopt};
            if (m_sort == MatchSort::you) {
                candidate.snr = it->snr;
            } else if (m_sort == MatchSort::them && view == TableView::bothWays) {
                // Any kept reception report counts here, also one older than the report window.
                if (const auto remote = m_remote.constFind(it.key()); remote != m_remote.cend())
                    candidate.snr = remote->snr;
            } else if (m_sort == MatchSort::margin) {
                // Only a report within the window, as the margin column shows it.
                if (const Report *remote = matchingRemote(it.key(), now))
                    candidate.snr = TwoWayMargin::margin(it.key().mode, it->snr, remote->snr);
            }
            shown.push_back(candidate);
        }
    }

    const bool bySnr = m_sort != MatchSort::recent;
    const bool ascending = m_ascending;
    std::sort(shown.begin(), shown.end(), [bySnr, ascending](const Candidate &a, const Candidate &b) {
        if (bySnr) {
            if (a.snr && b.snr && *a.snr != *b.snr)
                return ascending ? *a.snr < *b.snr : *a.snr > *b.snr;
            // A station without SNR goes last in either direction.
            if (a.snr.has_value() != b.snr.has_value())
                return a.snr.has_value();
        }
        if (a.time != b.time)
            return a.time > b.time;
        return keyLess(*a.key, *b.key);
    });

    QList<Key> keys;
    keys.reserve(qsizetype(shown.size()));
    for (const Candidate &candidate : shown)
        keys.append(*candidate.key);
    return keys;
}

} // namespace quorvel
