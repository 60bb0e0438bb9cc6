#pragma once

#include "AgeIndex.h"
#include "BandReachCount.h"
#include "CallingFilter.h"
#include "Key.h"
#include "MatchSort.h"
#include "Needed.h"
#include "Report.h"
#include "TableView.h"

#include "radio/Time.h"

#include <QHash>
#include <QList>

#include <functional>
#include <utility>

namespace quorvel {

// The stations we decode ("local", from the datagram pipeline) and the stations that report
// hearing us ("remote", from spot intake), keyed by station, band and mode, with the settings
// that decide which of them the match table lists and in what order. Owned by the application;
// main thread only, nothing persisted. rows() is the one place where entries age out.
class MatchStore final {
public:
    // What the station on its band would bring for the DXCC goals.
    using NeedOf = std::function<Needed(const Key &)>;

    static constexpr Milliseconds kLocalLifetime = seconds(45);
    static constexpr Milliseconds kRemoteLifetime = seconds(600);
    static constexpr Milliseconds kActivatorLifetime = seconds(300); // potaHeard, sotaHeard
    static constexpr Milliseconds kFutureTolerance = seconds(5);
    // A grid sent with a CQ stays attached to the station's next messages for this long.
    static constexpr Milliseconds kLocatorCarryOver = seconds(45);

    MatchSort sort() const { return m_sort; }
    void setSort(MatchSort sort) { m_sort = sort; }
    // Direction of the you, them and margin orders only; false lists the strongest first.
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }
    CallingFilter callingFilter() const { return m_callingFilter; }
    void setCallingFilter(CallingFilter filter) { m_callingFilter = filter; }
    bool showNewCountryWithoutRemote() const { return m_showNewCountryWithoutRemote; }
    void setShowNewCountryWithoutRemote(bool show) { m_showNewCountryWithoutRemote = show; }
    bool showNewBandWithoutRemote() const { return m_showNewBandWithoutRemote; }
    void setShowNewBandWithoutRemote(bool show) { m_showNewBandWithoutRemote = show; }
    bool showPOTASOTAWithoutRemote() const { return m_showPOTASOTAWithoutRemote; }
    void setShowPOTASOTAWithoutRemote(bool show) { m_showPOTASOTAWithoutRemote = show; }
    // Maximum age of a remote report that makes a match (the operator's report age).
    Milliseconds remoteWindow() const { return m_remoteWindow; }
    void setRemoteWindow(Milliseconds window) { m_remoteWindow = window; }

    const QHash<Key, Report> &local() const { return m_local; }
    const QHash<Key, Report> &remote() const { return m_remote; }
    // When a station was last heard calling CQ POTA / CQ SOTA.
    const QHash<Key, Timestamp> &potaHeard() const { return m_potaHeard; }
    const QHash<Key, Timestamp> &sotaHeard() const { return m_sotaHeard; }

    // Files a decode. An older or equally old report never replaces the stored one, but still
    // moves the station's POTA/SOTA time forward.
    void setLocal(const Key &key, const Report &report);
    // Files a reception report unless the stored one is at least as new.
    void setRemote(const Key &key, const Report &report);
    // Sets the POTA time as it stands, even to an earlier one.
    void setPOTAHeard(const Key &key, Timestamp time)
    {
        m_potaHeard.insert(key, time);
        ++m_changesOfDecoded;
    }
    void removeLocal(const Key &key);
    void clearLocal();
    void clearRemote();
    void clearPOTAHeard()
    {
        m_potaHeard.clear();
        ++m_changesOfDecoded;
    }
    void clearSOTAHeard()
    {
        m_sotaHeard.clear();
        ++m_changesOfDecoded;
    }

    // Counts the changes that can touch a decoded station: decodes filed or removed, activator
    // times, the pruning of rows(). Reception reports do not count: reports of stations without
    // a decode change nothing the table lists in both directions, and the decoded stations whose
    // report changed are named by reportedDecoded().
    quint64 changesOfDecoded() const { return m_changesOfDecoded; }
    // The decoded stations whose reception report was filed since the last rows(), in the order
    // filed (a station may appear more than once).
    const QList<Key> &reportedDecoded() const { return m_reportedDecoded; }
    QList<Key> takeReportedDecoded() { return std::exchange(m_reportedDecoded, {}); }

    // The remote report of the key when it is within the report window at now, else null.
    const Report *matchingRemote(const Key &key, Timestamp now) const;
    // Per band, the stations that reported us within the report window at now (bandReach()),
    // kept up to date as reports arrive and age.
    QList<BandReach> bandReach(Timestamp now);

    // Prunes every map, then returns the stations to list, sorted. needed is asked only for
    // stations that pass the calling filter, do not call us and are not shown as activators.
    // The one-way views list one side only: reports of stations we have not decoded in the last
    // 45 s (newest report first), or decodes (that pass the calling filter or call us) without a
    // report within the report window.
    QList<Key> rows(Timestamp now, const NeedOf &needed = {}, TableView view = TableView::bothWays);

private:
    void prune(Timestamp now);
    bool isShown(const Key &key, const Report &local, Timestamp now, const NeedOf &needed) const;

    MatchSort m_sort = MatchSort::recent;
    bool m_ascending = false;
    CallingFilter m_callingFilter = CallingFilter::all;
    bool m_showNewCountryWithoutRemote = false;
    bool m_showNewBandWithoutRemote = false;
    bool m_showPOTASOTAWithoutRemote = false;
    QHash<Key, Timestamp> m_potaHeard;
    QHash<Key, Timestamp> m_sotaHeard;
    Milliseconds m_remoteWindow = seconds(300);
    QHash<Key, Report> m_local;
    QHash<Key, Report> m_remote;
    // The keys of m_local and m_remote by the time of their report, oldest first.
    AgeIndex m_localAges;
    AgeIndex m_remoteAges;
    BandReachCount m_reach; // of m_remote
    quint64 m_changesOfDecoded = 0;
    QList<Key> m_reportedDecoded;
};

} // namespace quorvel
