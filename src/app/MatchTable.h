#pragma once

#include "BandReporters.h"
#include "DecodeRoute.h"
#include "MatchRow.h"
#include "NewOneNotices.h"
#include "PathCache.h"
#include "ReachMap.h"
#include "StationDX.h"
#include "StationDXCache.h"
#include "StationDetail.h"
#include "common/Clock.h"
#include "common/UIStrings.h"
#include "matching/BandReach.h"
#include "matching/CallingFilter.h"
#include "matching/LoggedQSOs.h"
#include "matching/MatchSort.h"
#include "matching/TableView.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class DXCC;
class DXCCStore;
class DailyWorkedLog;
class MatchStore;
class StationHistory;
class Preferences;
class Reception;
struct Stations;

// What a double-click in the table landed on: the station itself, or a control of its row
// (the flag, the distance, the worked button) that acts on single clicks.
enum class DoubleClickTarget { station, singleClickControl };

// The match table: which stations are listed and in what order (view, calling filter, report
// age, sort), their rows as of the latest refresh with their DXCC facts and alerts, the
// selection, and acting on a station (calling it through WSJT-X, copying its call, marking it
// worked). Every setting is saved by the operation that changes it. The main window, the
// settings window, the maps and quorvel-tool read it; App refreshes it every second. Main thread
// only.
class MatchTable final : public QObject {
    Q_OBJECT
public:
    // dxccSettings: whether a new DXCC alert sounds is the DXCC window's switch.
    MatchTable(Stations &stations, Reception &reception, const DXCCStore &dxcc, const DXCC &dxccSettings,
               Preferences &preferences, const Clock &clock, QObject *parent = nullptr);

    // Which stations the table lists: both ways, or one side only.
    TableView view() const { return m_view; }
    void setView(TableView view);
    CallingFilter callingFilter() const;
    void setCallingFilter(CallingFilter filter);
    // How old a reception report may be to make a match.
    std::chrono::minutes reportAge() const;
    void setReportAge(std::chrono::minutes age); // clamped to 1..10 minutes
    TableSort sort() const;
    void setSort(TableSort sort);
    // Stations without a report that are listed anyway: a new country, a new band, an activator.
    bool showNewCountryWithoutReport() const;
    bool showNewBandWithoutReport() const;
    void setShowDXCCWithoutReport(bool newCountry, bool newBand);
    bool showPOTASOTAWithoutReport() const;
    void setShowPOTASOTAWithoutReport(bool show);
    // Calling through WSJT-X; off, a double-click copies the call.
    bool replyEnabled() const { return m_replyEnabled; }
    void setReplyEnabled(bool on);
    // Desktop notifications for a two-way match that is a new country, and for a new band.
    bool notifyNewCountry() const { return m_notifyNewCountry; }
    bool notifyNewBand() const { return m_notifyNewBand; }
    void setNotify(bool newCountry, bool newBand);
    // The sound of a new DXCC alert.
    bool alertSoundOn() const;

    // The listed stations and their rows, as of the latest refresh: a snapshot for any reader.
    const QList<Key> &keys() const { return m_keys; }
    const QList<MatchRow> &rows() const { return m_rows; }
    // The rows that the latest update of the same listing made anew; every other row differs
    // from before at most in its refresh moment, so only its ages can read differently. Empty
    // when the latest refresh made every row anew.
    const std::optional<QList<qsizetype>> &remadeRows() const { return m_remadeRows; }
    // Whether the latest update of the same listing moved any age shown in whole seconds; when
    // it did not, the rows it did not make anew read exactly as before.
    bool agesMoved() const { return m_agesMoved; }
    const Bilingual &countLine() const { return m_count; }
    // Per band, the stations that reported us within the report age, as of the latest refresh.
    const QList<BandReach> &bandReach() const { return m_bandReach; }
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int row); // the view's selection (−1 for none)

    void refresh();
    // A refresh at the end of the current event-loop turn: a burst of datagrams or reports
    // that arrive together (the decodes of one period) costs one refresh, not one each.
    void requestRefresh();
    // The same for reception reports just filed. While nothing but reports changed since the
    // last refresh and no listed station can have come or gone, the listed rows stay: only the
    // rows of the reported stations are made anew, the others move on to the moment, and what
    // follows every report (the band counts, the status lines) is brought up to date.
    void requestRefreshForReports();
    bool refreshPending() const { return m_refreshPending; }
    // The DXCC data changed: forget the cached facts; listed stations do not sound for it.
    void dxccChanged();
    void setOwnLocator(const std::optional<Maidenhead> &locator)
    {
        m_paths.setOwn(locator);
        m_stable.reset(); // the distances change with the next refresh, whatever asks for it
    }
    // Forgets the click and the band counts of the previous run.
    void startRun();

    // Acting on a station.
    void firstClick(int row);
    void doubleClick(DoubleClickTarget target);
    void callRowStation(const Key &key); // the row's call button: only while calling is on
    void callStation(const Key &key);
    void copy(const Key &key);
    void markWorked(const Key &key);

    // The detail pane's facts of a listed station (a row of the latest refresh).
    StationDetail stationDetail(const MatchRow &row) const;
    // The stations that reported us on a band within the report age, now, the farthest first.
    QList<BandReporter> bandReporters(const QString &band) const;
    // For the maps: the station's locator at this moment (its decode's, or a finer one of a
    // reception report within the report age).
    std::optional<Maidenhead> stationLocatorOf(const Key &key) const;
    // Who reported us at this moment on the query's band and mode, for the reach map.
    Reach reach(const ReachQuery &query) const;

    // Read-only views of the run's stations, for quorvel-tool and the checks.
    const MatchStore &store() const;
    const QHash<Key, DecodeRoute> &routes() const;
    const StationHistory &history() const;
    const LoggedQSOs &loggedQSOs() const;
    const DailyWorkedLog &dailyWorked() const;

    // Called at the start of every refresh with its moment, before the rows are made.
    std::function<void(Timestamp now)> onRefresh;

signals:
    void rowsReloaded();            // the list of rows changed: reload the whole table
    void rowsUpdated();             // the same rows: reload the time-dependent cells and colours
    void selectionChanged(int row); // −1: nothing selected
    void alertSound();              // a new DXCC alert
    void clipboardText(const QString &text);
    void refreshed();               // the rows and the count line are up to date
    void newOne(const quorvel::NewOneNotice &notice); // a desktop notification is due

private:
    // What a row is made of, looked up in the store and the side tables at a refresh: a row
    // whose inputs did not change since it was made is kept, only its moment moves on.
    struct RowInputs {
        std::optional<Report> local;
        std::optional<Report> remote; // within the report age
        Needed needed = Needed::none;
        bool worked = false;
        const StationDX *dx = nullptr;
        std::optional<Timestamp> pota;
        std::optional<Timestamp> sota;
        bool finishedQSO = false;
        std::optional<Maidenhead> own;

        friend bool operator==(const RowInputs &, const RowInputs &) = default;
    };
    struct BuiltRow {
        RowInputs inputs;
        MatchRow row;
        quint64 refresh = 0; // the last refresh that listed it
    };
    RowInputs rowInputs(const Key &key, Timestamp now, const StationDXCache::BandDX &band,
                        const StationDX *dx) const;
    MatchRow makeRow(const Key &key, Timestamp now, const RowInputs &inputs,
                     std::shared_ptr<const StationDX> dx) const;
    // The row of the key at now: the kept one when its inputs are the same, else a new one.
    const MatchRow &row(const Key &key, Timestamp now, const StationDXCache::BandDX &band,
                        std::shared_ptr<const StationDX> dx);
    void countRows(qint64 receiveOnly);
    void queueRefresh();
    void pruneHistory(Timestamp now);
    void updateBandReach(Timestamp now);
    // The first moment at which the listed stations can change without a new decode: a decode
    // or report gets too old, a new day begins.
    Timestamp listingStableUntil(Timestamp now) const;
    // The first moment at which an age shown in whole seconds moves on.
    Timestamp agesStableUntil(Timestamp now) const;
    // The refresh for reports only, while the listing stands; false when it cannot stand for
    // them (a reported station comes into the table, or the order follows the reports).
    bool refreshReportedRows(Timestamp now);

    Stations &m_stations;
    Reception &m_reception;
    const DXCCStore &m_dxcc;
    const DXCC &m_dxccSettings;
    Preferences &m_preferences;
    const Clock &m_clock;
    StationDXCache m_dx;
    PathCache m_paths;
    QHash<Key, BuiltRow> m_built;
    quint64 m_refreshes = 0;

    TableView m_view = TableView::bothWays;
    bool m_replyEnabled = false;
    bool m_notifyNewCountry = true;
    bool m_notifyNewBand = false;

    QList<Key> m_keys;
    QHash<Key, qsizetype> m_rowOfKey; // where each key of m_keys is listed
    QList<MatchRow> m_rows;
    std::optional<QList<qsizetype>> m_remadeRows;
    bool m_agesMoved = true;
    Bilingual m_count;
    QList<BandReach> m_bandReach;
    std::optional<Timestamp> m_historyPruned;
    int m_selectedRow = -1;
    std::optional<Key> m_firstClickedKey;
    bool m_refreshPending = false;
    bool m_anyChangePending = false; // a refresh was asked for by more than reception reports
    struct StableRows {
        Timestamp from;
        Timestamp until;     // of the listing
        Timestamp agesUntil; // of the rows' ages
        quint64 storeChanges = 0;
    };
    std::optional<StableRows> m_stable; // since the latest full refresh
    QSet<quint64> m_dxAlerts; // digests of the alerts sounded; only grows while the program runs
    NewOneNotices m_notices;
};

} // namespace quorvel
