// The match table's settings and its refresh: the listed stations, their rows and alerts.

#include "MatchTable.h"

#include "AppTexts.h"
#include "Stations.h"
#include "common/Preferences.h"
#include "dxcc/DXCC.h"
#include "dxcc/DXCCStore.h"
#include "matching/TwoWayMargin.h"

#include <QVarLengthArray>

namespace quorvel {

namespace {

// The settings are stored under these names; changing one makes a value saved earlier unreachable,
// and its default applies again.
const QString kReplyKey = QStringLiteral("enableReply");
const QString kCallingFilterKey = QStringLiteral("callingFilter");
const QString kNewCountryWithoutReportKey = QStringLiteral("alwaysShowNewCountry");
const QString kNewBandWithoutReportKey = QStringLiteral("alwaysShowNewBand");
const QString kPOTASOTAWithoutReportKey = QStringLiteral("alwaysShowPOTA");
const QString kSortColumnKey = QStringLiteral("sortColumn");
const QString kSortAscendingKey = QStringLiteral("sortAscending");
const QString kNotifyNewCountryKey = QStringLiteral("notifyNewCountry");
const QString kNotifyNewBandKey = QStringLiteral("notifyNewBand");
const QString kViewKey = QStringLiteral("tableView");
const QString kReportAgeKey = QStringLiteral("remoteMinutes");

// A logged QSO greys the station's rows for this long while it is still decoded.
constexpr Milliseconds kLoggedQSOLifetime = seconds(95);
// The station's closing messages that follow a logged QSO still count as that QSO.
constexpr Milliseconds kClosingGrace = seconds(45);

// The report age in minutes: 5 when missing or not an integer, clamped to 1..10.
int reportMinutes(const Preferences &preferences)
{
    const auto stored = preferences.value(kReportAgeKey);
    if (!stored || stored->typeId() != QMetaType::LongLong)
        return 5;
    return int(std::clamp<qint64>(stored->toLongLong(), 1, 10));
}

// A stored boolean, or the default when the key is missing or holds another type.
bool storedBoolean(const Preferences &preferences, const QString &key, bool missing)
{
    const auto stored = preferences.value(key);
    return stored && stored->typeId() == QMetaType::Bool ? stored->toBool() : missing;
}

// The moment the row's decode or report is too old to keep the row as it is.
Timestamp tooOldAt(const MatchRow &row, Milliseconds reportAge)
{
    // The earlier of the two limits wins. The extra millisecond keeps a row standing exactly at
    // its limit, since callers test now < until: a report of 10:00:00.000 with a 5 minute age
    // gives 10:05:00.001.
    Timestamp until = Timestamp::max();
    if (row.heard)
        until = row.local.time + MatchStore::kLocalLifetime + Milliseconds(1);
    if (row.remote)
        until = std::min(until, row.remote->time + reportAge + Milliseconds(1));
    return until;
}

} // namespace

MatchTable::MatchTable(Stations &stations, Reception &reception, const DXCCStore &dxcc,
                       const DXCC &dxccSettings, Preferences &preferences, const Clock &clock, QObject *parent)
    : QObject(parent),
      m_stations(stations),
      m_reception(reception),
      m_dxcc(dxcc),
      m_dxccSettings(dxccSettings),
      m_preferences(preferences),
      m_clock(clock),
      m_dx(dxcc),
      m_count(AppTexts::matchCount(0, 0))
{
    // The filter, window and sort settings live in the shared MatchStore, not in this object.
    // Unknown stored raw values fall back to the defaults given here. No refresh runs, so the
    // table stays empty until the first one is requested.
    MatchStore &store = m_stations.store;
    m_replyEnabled = preferences.boolean(kReplyKey);
    store.setRemoteWindow(seconds(60 * reportMinutes(preferences)));
    store.setCallingFilter(
        callingFilterFromRawValue(preferences.integer(kCallingFilterKey)).value_or(CallingFilter::all));
    store.setShowNewCountryWithoutRemote(preferences.boolean(kNewCountryWithoutReportKey));
    store.setShowNewBandWithoutRemote(preferences.boolean(kNewBandWithoutReportKey));
    store.setShowPOTASOTAWithoutRemote(preferences.boolean(kPOTASOTAWithoutReportKey));
    store.setSort(matchSortFromRawValue(preferences.text(kSortColumnKey).value_or(QString())).value_or(MatchSort::recent));
    store.setAscending(preferences.boolean(kSortAscendingKey));
    m_notifyNewCountry = storedBoolean(preferences, kNotifyNewCountryKey, true);
    m_notifyNewBand = storedBoolean(preferences, kNotifyNewBandKey, false);
    m_view = tableViewFromRawValue(preferences.integer(kViewKey)).value_or(TableView::bothWays);
}

void MatchTable::setView(TableView view)
{
    // Like the other setters that affect the listing, this applies the value, stores it and
    // refreshes synchronously, so the rows already fit the new setting when it returns.
    m_view = view;
    m_preferences.setInteger(kViewKey, rawValue(m_view));
    refresh();
}

CallingFilter MatchTable::callingFilter() const
{
    return m_stations.store.callingFilter();
}

void MatchTable::setCallingFilter(CallingFilter filter)
{
    m_stations.store.setCallingFilter(filter);
    m_preferences.setInteger(kCallingFilterKey, rawValue(filter));
    refresh();
}

std::chrono::minutes MatchTable::reportAge() const
{
    return std::chrono::duration_cast<std::chrono::minutes>(m_stations.store.remoteWindow());
}

void MatchTable::setReportAge(std::chrono::minutes age)
{
    // The clamped value is both applied and stored: 0 becomes 1 and 90 becomes 10. Clamping before
    // the cast also keeps a huge count from overflowing the int.
    const int minutes = int(std::clamp<qint64>(age.count(), 1, 10));
    m_stations.store.setRemoteWindow(seconds(60 * minutes));
    m_preferences.setInteger(kReportAgeKey, minutes);
    refresh();
}

TableSort MatchTable::sort() const
{
    const MatchStore &store = m_stations.store;
    return {store.sort(), store.ascending() ? SortDirection::ascending : SortDirection::descending};
}

void MatchTable::setSort(TableSort sort)
{
    MatchStore &store = m_stations.store;
    store.setSort(sort.column);
    // The recent order leaves the direction as it was. That is why the values saved below are read
    // back from the store rather than taken from the argument.
    if (sort.column != MatchSort::recent)
        store.setAscending(sort.ascending());
    m_preferences.setText(kSortColumnKey, rawValue(store.sort()));
    m_preferences.setBoolean(kSortAscendingKey, store.ascending());
    refresh();
}

bool MatchTable::showNewCountryWithoutReport() const
{
    return m_stations.store.showNewCountryWithoutRemote();
}

bool MatchTable::showNewBandWithoutReport() const
{
    return m_stations.store.showNewBandWithoutRemote();
}

void MatchTable::setShowDXCCWithoutReport(bool newCountry, bool newBand)
{
    m_stations.store.setShowNewCountryWithoutRemote(newCountry);
    m_stations.store.setShowNewBandWithoutRemote(newBand);
    m_preferences.setBoolean(kNewCountryWithoutReportKey, newCountry);
    m_preferences.setBoolean(kNewBandWithoutReportKey, newBand);
    refresh();
}

bool MatchTable::showPOTASOTAWithoutReport() const
{
    return m_stations.store.showPOTASOTAWithoutRemote();
}

void MatchTable::setShowPOTASOTAWithoutReport(bool show)
{
    m_stations.store.setShowPOTASOTAWithoutRemote(show);
    m_preferences.setBoolean(kPOTASOTAWithoutReportKey, show);
    refresh();
}

void MatchTable::setReplyEnabled(bool on)
{
    // No refresh is needed, as no row value is computed from this setting.
    m_replyEnabled = on;
    m_preferences.setBoolean(kReplyKey, on);
}

void MatchTable::setNotify(bool newCountry, bool newBand)
{
    // The new choice takes effect when the next refresh asks m_notices what is due.
    m_notifyNewCountry = newCountry;
    m_notifyNewBand = newBand;
    m_preferences.setBoolean(kNotifyNewCountryKey, newCountry);
    m_preferences.setBoolean(kNotifyNewBandKey, newBand);
}

bool MatchTable::alertSoundOn() const
{
    return m_dxccSettings.alertSound();
}

void MatchTable::startRun()
{
    // Without built rows the next refresh computes each row anew, and without m_stable the next
    // queued refresh cannot take the short path through refreshReportedRows().
    m_built.clear();
    m_stable.reset();
    m_firstClickedKey.reset();
}

void MatchTable::requestRefresh()
{
    // The flag forces the queued call into a full refresh(), because the change may affect which
    // stations are listed or their order.
    m_anyChangePending = true;
    queueRefresh();
}

void MatchTable::requestRefreshForReports()
{
    // m_anyChangePending is left alone, so an earlier request for a full refresh that is still
    // queued keeps its effect.
    queueRefresh();
}

void MatchTable::queueRefresh()
{
    // Requests made before the event loop runs again collapse into one queued call.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh() in the meantime has cleared the flag and done the work already.
            if (!m_refreshPending)
                return;
            const Timestamp now = m_clock.now();
            // The keys and their order may be kept only if nothing but reports changed, the view
            // lists both directions, the decodes have the same change count and now lies within
            // the recorded span. The test against from catches a clock that was set back.
            const bool listingStands = !m_anyChangePending && m_view == TableView::bothWays && m_stable
                                    && m_stable->storeChanges == m_stations.store.changesOfDecoded()
                                    && now >= m_stable->from && now < m_stable->until;
            // refreshReportedRows() returns false before changing anything, so the full refresh
            // can simply take over.
            if (!listingStands || !refreshReportedRows(now))
                refresh();
        },
        Qt::QueuedConnection);
}

// Rebuilds just the rows whose stations have a new report and keeps m_keys and the order. m_stable
// must be set and still hold, which the queued call has checked. Returns false when a new report
// could change the listing itself.
bool MatchTable::refreshReportedRows(Timestamp now)
{
    MatchStore &store = m_stations.store;
    // The you and recent orders look at the decodes only; the them and margin orders at the reports.
    const bool orderFollowsReports = store.sort() == MatchSort::them || store.sort() == MatchSort::margin;
    QVarLengthArray<qsizetype, 16> reportedRows;
    for (const Key &key : store.reportedDecoded()) {
        // A reported station that is not listed may now have to enter the table, and under the
        // them or margin order a report may move its row.
        const auto listed = m_rowOfKey.constFind(key);
        if (listed == m_rowOfKey.cend() || orderFollowsReports)
            return false;
        if (!reportedRows.contains(*listed))
            reportedRows.append(*listed);
    }
    // Taken only once the short path is certain, so a false return leaves the reported keys in
    // place.
    store.takeReportedDecoded();

    m_refreshPending = false;
    if (onRefresh)
        onRefresh(now);
    pruneHistory(now);
    // Without remade rows there is still work to do once a displayed age has reached its next
    // second.
    if (reportedRows.isEmpty() && now < m_stable->agesUntil) {
        // Nothing a listed row shows has changed.
        updateBandReach(now);
        emit refreshed();
        return true;
    }

    // Must be read before agesUntil is replaced further down.
    m_agesMoved = now >= m_stable->agesUntil;
    // Untouched rows move to the same moment too, so that ages across the table count from one
    // now.
    for (MatchRow &listed : m_rows)
        listed.at = now;
    m_remadeRows = QList<qsizetype>(reportedRows.cbegin(), reportedRows.cend());
    QList<MatchRow> remade;
    for (const qsizetype i : reportedRows) {
        const Key &key = m_keys.at(i);
        // row() updates the copy in m_built as well, so the next full refresh compares against
        // current inputs.
        m_rows[i] = row(key, now, m_dx.band(key), m_dx.station(key.call));
        remade.append(m_rows.at(i));
        // The limit only shrinks here, even if a fresher report would allow a later one. Ending
        // the span too early merely costs one full refresh.
        m_stable->until = std::min(m_stable->until, tooOldAt(m_rows.at(i), store.remoteWindow()));
    }
    m_stable->agesUntil = agesStableUntil(now);
    if (!remade.isEmpty()) {
        for (const NewOneNotice &notice : m_notices.due(remade, now, m_notifyNewCountry, m_notifyNewBand))
            emit newOne(notice);
        // A first report turns a receive-only row into a two-way one, so the split is counted
        // again over the whole table.
        countRows(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const MatchRow &r) { return !r.remote; }));
    }
    updateBandReach(now);
    emit rowsUpdated();
    emit selectionChanged(m_selectedRow);
    emit refreshed();
    return true;
}

void MatchTable::pruneHistory(Timestamp now)
{
    // Refreshes come many times a second while reports pour in; the history ages by the second.
    if (!m_historyPruned || now - *m_historyPruned >= seconds(1) || now < *m_historyPruned) {
        // Also reached when the clock was set back; otherwise pruning would pause until it had
        // caught up with the last run.
        m_stations.history.prune(now);
        m_historyPruned = now;
    }
}

void MatchTable::updateBandReach(Timestamp now)
{
    m_bandReach = m_stations.store.bandReach(now);
}

Timestamp MatchTable::listingStableUntil(Timestamp now) const
{
    // Logged QSOs and activator marks age on their own: the listing never stands while there are any.
    const MatchStore &store = m_stations.store;
    // Returning now makes the next test of now < until fail, which forces a full refresh.
    if (!m_stations.logged.isEmpty() || !store.potaHeard().isEmpty() || !store.sotaHeard().isEmpty())
        return now;
    // The daily worked log and the notices begin a new day at midnight UTC.
    constexpr qint64 kMillisPerDay = 86'400'000;
    const qint64 millis = millisSinceEpoch(now);
    // Division truncates toward zero. 90,000,000 ms gives 1, plus 1 is day 2 and so midnight at
    // 172,800,000 ms; for -1 ms the quotient 0 is already the coming midnight.
    const qint64 nextDay = millis >= 0 ? millis / kMillisPerDay + 1 : millis / kMillisPerDay;
    Timestamp until = timestampFromMillis(nextDay * kMillisPerDay);
    for (const MatchRow &row : m_rows)
        until = std::min(until, tooOldAt(row, store.remoteWindow()));
    return until;
}

Timestamp MatchTable::agesStableUntil(Timestamp now) const
{
    // With no rows the limit stays at the maximum, as there is no age to move on.
    Timestamp until = Timestamp::max();
    const auto nextSecond = [&until, now](Timestamp time) {
        const qint64 age = (now - time).count();
        // An age of 2,300 ms shows as 2 s and changes at time + 3,000 ms. A time still ahead of
        // now shows 0 and is looked at again when it is reached.
        until = std::min(until, age >= 0 ? time + Milliseconds((age / 1000 + 1) * 1000) : time);
    };
    for (const MatchRow &row : m_rows) {
        if (row.heard)
            nextSecond(row.local.time);
        if (row.remote)
            nextSecond(row.remote->time);
    }
    return until;
}

void MatchTable::refresh()
{
    // Both flags are cleared before the hook and the signals run, so a request made from within
    // them queues a new refresh instead of being swallowed.
    m_refreshPending = false;
    m_anyChangePending = false;
    const Timestamp now = m_clock.now();
    // The hook runs before the keys are read, so what it changes in the stations counts in this
    // refresh.
    if (onRefresh)
        onRefresh(now);
    m_stations.worked.expire(now);
    pruneHistory(now);

    // The selection is remembered by key, because a new order or a dropped station makes the old
    // row number point elsewhere.
    std::optional<Key> remembered;
    if (m_selectedRow >= 0 && m_selectedRow < m_keys.size())
        remembered = m_keys.at(m_selectedRow);

    MatchStore &store = m_stations.store;
    const QList<Key> previous = m_keys;
    m_keys = store.rows(now, [this](const Key &key) { return m_dx.band(key).needed; }, m_view);
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        m_rowOfKey.insert(m_keys.at(i), i);
    // A station we cannot hear is no contact to be had: no alert for it.
    const bool alerts = m_view != TableView::onlyTheyHear;

    bool newAlert = false;
    // The look-ups are made once per key and kept by position; the row loop below must therefore
    // walk m_keys in the same order.
    QVarLengthArray<std::pair<StationDXCache::BandDX, std::shared_ptr<const StationDX>>, 64> dx;
    dx.reserve(m_keys.size());
    for (const Key &key : std::as_const(m_keys)) {
        // A reference, because alerted has to stay set in the cache; the copy appended to dx lives
        // only for this refresh.
        StationDXCache::BandDX &band = m_dx.band(key);
        dx.append({band, m_dx.station(key.call)});
        if (alerts && band.needed != Needed::none && !band.alerted) {
            // The size grows only for a digest not seen before, so the same call, band, entity and
            // need does not sound again even after m_dx was cleared and alerted was lost.
            const qsizetype known = m_dxAlerts.size();
            m_dxAlerts.insert(DXAlert{key.call, key.band, dx.back().second->entityID(), band.needed}.digest());
            newAlert = newAlert || m_dxAlerts.size() > known;
            band.alerted = true;
        }
    }
    // One sound per refresh, however many stations are new. With the sound off they are still
    // marked, so switching it on later does not sound for them.
    if (newAlert && alertSoundOn())
        emit alertSound();

    const QHash<Key, Report> &local = store.local();
    m_stations.routes.removeIf([&local](const auto &entry) { return !local.contains(entry.key()); });
    // Expired entries must go before the rows are built, as rowInputs() would still treat them as
    // logged. An entry exactly 95 s old stays, one of 95.001 s goes.
    m_stations.logged.removeIf([&local, now](const auto &entry) {
        return !local.contains(entry.key()) || now - entry.value() > kLoggedQSOLifetime;
    });

    qint64 receiveOnly = 0;
    // Raised before the rows are built: row() stamps each row it hands out with this number, and
    // the clean-up of m_built drops those with an older stamp.
    ++m_refreshes;
    // An unset list stands for a rebuild of the whole table, unlike the row numbers left by
    // refreshReportedRows().
    m_remadeRows.reset();
    m_agesMoved = true;
    m_rows.clear();
    m_rows.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        // Each dx pointer is moved out once; its slot is not to be used after this.
        m_rows.append(row(m_keys[i], now, dx[i].first, std::move(dx[i].second)));
        if (!m_rows.back().remote)
            ++receiveOnly;
    }
    // The kept rows of stations that left the table go once they outnumber the listed ones.
    if (m_built.size() > 2 * m_keys.size() + 64)
        m_built.removeIf([this](const auto &entry) { return entry.value().refresh != m_refreshes; });
    for (const NewOneNotice &notice : m_notices.due(m_rows, now, m_notifyNewCountry, m_notifyNewBand))
        emit newOne(notice);
    countRows(receiveOnly);
    updateBandReach(now);
    // Recorded only after m_rows is filled, because both limits are computed from the rows.
    m_stable = StableRows{now, listingStableUntil(now), agesStableUntil(now), store.changesOfDecoded()};

    // The same keys in the same order need only new contents; any other outcome is a reload. If
    // the table was and stays empty, neither signal is sent.
    if (m_keys == previous) {
        if (!m_keys.isEmpty())
            emit rowsUpdated();
    } else {
        emit rowsReloaded();
    }

    // indexOf() gives -1 when the remembered station left the table, which clears the selection.
    const int selected = remembered ? int(m_keys.indexOf(*remembered)) : -1;
    m_selectedRow = selected;
    emit selectionChanged(selected);
    emit refreshed();
}

void MatchTable::countRows(qint64 receiveOnly)
{
    // receiveOnly matters only in the view of both directions: 12 rows with 5 receive-only are
    // counted as 7 and 5.
    switch (m_view) {
    case TableView::bothWays:
        m_count = AppTexts::matchCount(m_keys.size() - receiveOnly, receiveOnly);
        break;
    case TableView::onlyTheyHear:
        m_count = AppTexts::onlyTheyHearCount(m_keys.size());
        break;
    case TableView::onlyYouHear:
        m_count = AppTexts::onlyYouHearCount(m_keys.size());
        break;
    }
}

void MatchTable::selectRow(int row)
{
    // An invalid row clears the selection. No signal is sent from here; selectionChanged() follows
    // with a refresh.
    m_selectedRow = row >= 0 && row < m_keys.size() ? row : -1;
}

MatchTable::RowInputs MatchTable::rowInputs(const Key &key, Timestamp now, const StationDXCache::BandDX &band,
                                            const StationDX *dx) const
{
    // Collects what makeRow() depends on, so that row() can compare it with the previous inputs.
    // Anything new that makeRow() uses must be added here or clear m_built when it changes, or
    // else old rows would be shown again.
    const MatchStore &store = m_stations.store;
    RowInputs inputs;
    if (const auto found = store.local().constFind(key); found != store.local().cend())
        inputs.local = *found;
    if (const Report *remote = store.matchingRemote(key, now))
        inputs.remote = *remote;
    inputs.needed = band.needed;
    inputs.worked = band.worked || m_stations.worked.contains(key.call, key.band);
    // Kept as a plain pointer for comparison. The built row shares ownership of the same object,
    // so its address cannot be reused for another station meanwhile.
    inputs.dx = dx;
    // Most rows have no activator mark and no logged QSO: skip the look-ups then.
    const QHash<Key, Timestamp> &potaHeard = store.potaHeard();
    const QHash<Key, Timestamp> &sotaHeard = store.sotaHeard();
    if (const auto pota = potaHeard.isEmpty() ? potaHeard.cend() : potaHeard.constFind(key); pota != potaHeard.cend())
        inputs.pota = *pota;
    if (const auto sota = sotaHeard.isEmpty() ? sotaHeard.cend() : sotaHeard.constFind(key); sota != sotaHeard.cend())
        inputs.sota = *sota;
    const LoggedQSOs &logged = m_stations.logged;
    if (inputs.local && !logged.isEmpty()) {
        if (const auto found = logged.constFind(key); found != logged.cend()) {
            const Report &local = *inputs.local;
            // For a QSO logged at 12:00:00, a decode of 11:59:45 belongs to it, and so does an
            // RR73 to us at 12:00:30. The same message at 12:00:50 is past the grace, and a CQ at
            // 12:00:30 counts as new activity.
            inputs.finishedQSO = *found >= local.time
                              || (local.addressedToMe && !local.ending.isEmpty() && local.time - *found <= kClosingGrace);
        }
    }
    // The own position is part of the inputs because the distance depends on it: moving it
    // rebuilds the row.
    inputs.own = m_paths.own();
    return inputs;
}

MatchRow MatchTable::makeRow(const Key &key, Timestamp now, const RowInputs &inputs,
                             std::shared_ptr<const StationDX> dx) const
{
    MatchRow row;
    row.key = key;
    row.at = now;
    const Report *local = inputs.local ? &*inputs.local : nullptr;
    const Report *remote = inputs.remote ? &*inputs.remote : nullptr;
    if (local)
        row.local = *local;
    else
        row.heard = false;
    if (remote) {
        row.remote = *remote;
        // Without a decode of ours there is no second SNR, so the margin stays unset.
        if (local)
            row.margin = TwoWayMargin::margin(key.mode, local->snr, remote->snr);
    }

    row.needed = inputs.needed;
    row.dx = std::move(dx);
    row.locator = stationLocator(local, remote);
    if (row.locator) {
        if (const auto path = m_paths.path(*row.locator))
            row.distanceKm = path->km;
    }
    // A needed entity or band takes precedence, so a row is not marked for its square as well. The
    // confirmed locators are not among the inputs; dxccChanged() clears m_built for their sake.
    row.newLocator = row.needed == Needed::none && row.locator && !m_dxcc.confirmedLocators().contains(row.locator->square());

    if (inputs.sota && (!inputs.pota || *inputs.sota >= *inputs.pota))
        row.activity = Activity::sota;
    else if (inputs.pota)
        row.activity = Activity::pota;

    // Each flag is tested behind local, so an unheard station counts as neither calling CQ nor
    // addressing us.
    row.style = choose(inputs.worked, local && local->isCQ, local && local->isPOTA, local && local->addressedToMe,
                       inputs.finishedQSO);
    return row;
}

// Returns the row from m_built, rebuilding it only if its inputs changed. The reference points
// into the hash and may not survive the next insertion, so callers copy the row at once.
const MatchRow &MatchTable::row(const Key &key, Timestamp now, const StationDXCache::BandDX &band,
                                std::shared_ptr<const StationDX> dx)
{
    RowInputs inputs = rowInputs(key, now, band, dx.get());
    auto built = m_built.find(key);
    if (built == m_built.end()) {
        MatchRow made = makeRow(key, now, inputs, std::move(dx));
        built = m_built.insert(key, BuiltRow{std::move(inputs), std::move(made), m_refreshes});
    } else if (!(built->inputs == inputs)) {
        // The row is made before the inputs are moved into the entry, as makeRow() still reads
        // them.
        built->row = makeRow(key, now, inputs, std::move(dx));
        built->inputs = std::move(inputs);
    } else {
        // With equal inputs the moment of the refresh is the one field left to update.
        built->row.at = now;
    }
    built->refresh = m_refreshes;
    return built->row;
}

void MatchTable::dxccChanged()
{
    // Cleared first, so that the look-ups below already work with the new data.
    m_dx.clear();
    m_built.clear(); // the confirmed locators may have changed
    // Stations already listed were seen with the old data: they never sound for the change, nor
    // are they announced on the desktop.
    m_notices.markNotified(m_rows, m_clock.now());
    for (const Key &key : std::as_const(m_keys)) {
        StationDXCache::BandDX &band = m_dx.band(key);
        if (band.needed != Needed::none) {
            // Marking the digest and the band before refresh() runs is what keeps it from sounding
            // for stations already listed.
            m_dxAlerts.insert(DXAlert{key.call, key.band, m_dx.station(key.call)->entityID(), band.needed}.digest());
            band.alerted = true;
        }
    }
    // refresh() would send only rowsUpdated() if the keys came out the same, so the reload is
    // announced here.
    emit rowsReloaded();
    refresh();
}

} // namespace quorvel
