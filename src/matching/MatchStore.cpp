#include "MatchStore.h"

#include "TextOrder.h"
#include "TwoWayMargin.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

Timestamp timeOf(const Report &report) { return report.time; }
Timestamp timeOf(Timestamp time) { return time; }

// Keeps the entries at most lifetime old and at most kFutureTolerance ahead of now.
template <class T>
void pruneMap(QHash<Key, T> &map, Timestamp now, Milliseconds lifetime)
{
    for (auto it = map.begin(); it != map.end();) {
        const Timestamp t = timeOf(it.value());
        if (now - t > lifetime || t - now > MatchStore::kFutureTolerance)
            it = map.erase(it);
        else
            ++it;
    }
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
    if (report.isPOTA)
        keepLatest(m_potaHeard, key, report.time);
    if (report.isSOTA)
        keepLatest(m_sotaHeard, key, report.time);

    const auto old = m_local.constFind(key);
    if (old == m_local.cend()) {
        m_local.insert(key, report);
        return;
    }
    if (old->time >= report.time)
        return;

    Report stored = report;
    if (!stored.locator && report.time - old->time <= kLocatorCarryOver)
        stored.locator = old->locator;
    m_local.insert(key, std::move(stored));
}

void MatchStore::setRemote(const Key &key, const Report &report)
{
    const auto old = m_remote.constFind(key);
    if (old != m_remote.cend() && old->time >= report.time)
        return;
    m_remote.insert(key, report);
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
    pruneMap(m_local, now, kLocalLifetime);
    // Fixed rather than the report window, so that a longer window chosen later can use the
    // reports already received.
    pruneMap(m_remote, now, kRemoteLifetime);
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
