// The match table refresh, the live feed's reports and state, and the DXCC alerts.

#include "App.h"

#include "AppTexts.h"
#include "FeedHint.h"
#include "common/Preferences.h"
#include "feed/SpotIntake.h"
#include "matching/TwoWayMargin.h"

#include <QVarLengthArray>

#include <chrono>

namespace quorvel {

namespace {

// A logged QSO greys the station's rows for this long while it is still decoded.
constexpr Milliseconds kLoggedQSOLifetime = seconds(95);
// The station's closing messages that follow a logged QSO still count as that QSO.
constexpr Milliseconds kClosingGrace = seconds(45);
constexpr Milliseconds kReceptionWarningAfter = seconds(60);

} // namespace

// Merges requests: forty decodes handled before the event loop runs again lead to one refresh. The
// queued call is tied to this object and is dropped if the object is destroyed first.
void App::requestRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh may have run in the meantime and cleared the flag; the queued call
            // then has nothing left to do.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

// Rebuilds keys, alerts, rows, counts and selection from the store, in that order, since each step
// reads the results of earlier ones.
void App::refresh()
{
    // Cleared at the start, so a request made by a slot during this refresh queues another one
    // instead of being lost.
    m_refreshPending = false;
    const Timestamp now = m_clock.now();
    m_dailyWorked.expire(now);
    updateMQTTDiagnostics(now);
    // Refreshes come many times a second while reports pour in; the history ages by the second.
    if (!m_historyPruned || now - *m_historyPruned >= seconds(1) || now < *m_historyPruned) {
        // Also runs when the clock was set back; otherwise pruning would pause until the time
        // passed the old mark again.
        m_history.prune(now);
        m_historyPruned = now;
    }

    std::optional<Key> remembered;
    // The selection is remembered by key, not by row number, because the new list may order the
    // stations differently.
    if (m_selectedRow >= 0 && m_selectedRow < m_keys.size())
        remembered = m_keys.at(m_selectedRow);

    const QList<Key> previous = m_keys;
    m_keys = m_store.rows(now, [this](const Key &key) { return needed(key); }, m_view);
    // A station we cannot hear is no contact to be had: no alert for it.
    const bool alerts = m_view != TableView::onlyTheyHear;

    bool newAlert = false;
    // Holds one entry per key, in the order of m_keys. BandDX is copied because a reference into
    // its cache may not survive the next insert or a clear.
    QVarLengthArray<std::pair<BandDX, std::shared_ptr<const StationDX>>, 64> dx;
    dx.reserve(m_keys.size());
    for (const Key &key : std::as_const(m_keys)) {
        BandDX &band = bandDX(key);
        dx.append({band, stationDX(key.call)});
        // The cached flag lets each key raise its alert once. The sound depends on m_dxAlerts
        // growing, so an alert it already holds stays silent, and several new ones in one refresh
        // give a single sound.
        if (alerts && band.needed >= 1 && !band.alerted) {
            const qsizetype known = m_dxAlerts.size();
            m_dxAlerts.insert(DXAlert{key.call, key.band, dx.back().second->entityID(), band.needed});
            newAlert = newAlert || m_dxAlerts.size() > known;
            band.alerted = true;
        }
    }
    if (newAlert && dxSoundOn())
        emit alertSound();

    const QHash<Key, Report> &local = m_store.local();
    // Routes and logged QSOs go when their station has left the local reports. This happens before
    // the rows are built, so makeRow sees no expired QSO mark.
    m_routes.removeIf([&local](const auto &entry) { return !local.contains(entry.key()); });
    m_loggedQSOs.removeIf([&local, now](const auto &entry) {
        return !local.contains(entry.key()) || now - entry.value() > kLoggedQSOLifetime;
    });

    qint64 receiveOnly = 0;
    m_rows.clear();
    m_rows.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        // Moves the station facts out of dx, so they must not be read from there after this loop.
        m_rows.append(makeRow(m_keys[i], now, dx[i].first, std::move(dx[i].second)));
        if (!m_rows.back().remote)
            ++receiveOnly;
    }
    for (const NewOneNotice &notice : m_notices.due(m_rows, now, m_notifyNewCountry, m_notifyNewBand))
        emit newOne(notice);
    switch (m_view) {
    case TableView::bothWays:
        // With 12 rows of which 5 have no remote report, the text gets 7 matches and 5
        // receive-only stations.
        m_count = AppTexts::matchCount(m_keys.size() - receiveOnly, receiveOnly);
        break;
    case TableView::onlyTheyHear:
        m_count = AppTexts::onlyTheyHearCount(m_keys.size());
        break;
    case TableView::onlyYouHear:
        m_count = AppTexts::onlyYouHearCount(m_keys.size());
        break;
    }
    // The counts follow the tick: a burst of reports between two ticks changes them only when it
    // adds stations, which the size of the map tells.
    const BandReachInputs inputs{now, m_store.remote().size(), m_store.remoteWindow()};
    if (!m_bandReachInputs || inputs.changesCountsOf(*m_bandReachInputs)) {
        m_bandReach = quorvel::bandReach(m_store.remote(), now, m_store.remoteWindow(), MatchStore::kFutureTolerance);
        m_bandReachInputs = inputs;
    }

    // The same keys in the same order mean only the contents changed, so an update is enough. Two
    // empty lists in a row emit neither signal.
    if (m_keys == previous) {
        if (!m_keys.isEmpty())
            emit rowsUpdated();
    } else {
        emit rowsReloaded();
    }

    // Gives -1 when the selected station is no longer listed. The signal follows the row signals,
    // so the number refers to the new rows.
    const int selected = remembered ? int(m_keys.indexOf(*remembered)) : -1;
    m_selectedRow = selected;
    emit selectionChanged(selected);

    // Without any decode so far there is no time to count from, and the local line keeps its text.
    if (m_lastDecode && now - *m_lastDecode > kReceptionWarningAfter)
        m_local = AppTexts::noDecodesFor(std::chrono::duration_cast<std::chrono::seconds>(now - *m_lastDecode).count());
    emit statusChanged();
    emit refreshed();
}

QList<BandReporter> App::bandReporters(const QString &band) const
{
    return quorvel::bandReporters(m_store.remote(), band, m_clock.now(), m_store.remoteWindow(),
                                  MatchStore::kFutureTolerance, m_ownLocator,
                                  [this](const QString &call) { return stationDX(call); });
}

void App::selectRow(int row)
{
    // Any row outside the current list means no selection, stored as -1.
    m_selectedRow = row >= 0 && row < m_keys.size() ? row : -1;
}

// Combines what we heard, what the station reported and the DXCC facts for one key. Either report
// may be missing; the fields that depend on it then keep their defaults.
MatchRow App::makeRow(const Key &key, Timestamp now, const BandDX &band, std::shared_ptr<const StationDX> dx) const
{
    MatchRow row;
    row.key = key;
    row.at = now;
    const Report *local = nullptr;
    if (const auto found = m_store.local().constFind(key); found != m_store.local().cend()) {
        local = &*found;
        row.local = *found;
    } else {
        row.heard = false;
    }
    const Report *remote = m_store.matchingRemote(key, now);
    if (remote) {
        row.remote = *remote;
        // The margin compares both directions, so it needs a local and a remote report.
        if (local)
            row.margin = TwoWayMargin::margin(key.mode, local->snr, remote->snr);
    }

    row.needed = band.needed;
    row.dx = std::move(dx);
    row.locator = stationLocator(local, remote);
    if (m_ownLocator && row.locator)
        row.distanceKm = m_ownLocator->path(*row.locator).km;
    // A new locator is marked only when nothing else about the station is needed, and it is
    // compared by square, not by full locator.
    row.newLocator = row.needed == 0 && row.locator && !m_dxcc.confirmedLocators().contains(row.locator->square());

    // Most rows have no activator mark and no logged QSO: skip the look-ups then.
    const QHash<Key, Timestamp> &potaHeard = m_store.potaHeard();
    const QHash<Key, Timestamp> &sotaHeard = m_store.sotaHeard();
    const auto pota = potaHeard.isEmpty() ? potaHeard.cend() : potaHeard.constFind(key);
    const auto sota = sotaHeard.isEmpty() ? sotaHeard.cend() : sotaHeard.constFind(key);
    const bool hasPOTA = pota != potaHeard.cend();
    // With both marks the later one wins, and a tie goes to SOTA: POTA at 18:00 and SOTA at 18:05
    // shows SOTA.
    if (sota != sotaHeard.cend() && (!hasPOTA || *sota >= *pota))
        row.activity = Activity::sota;
    else if (hasPOTA)
        row.activity = Activity::pota;

    const bool worked = band.worked || m_dailyWorked.contains(key.call, key.band);
    bool finishedQSO = false;
    if (local && !m_loggedQSOs.isEmpty()) {
        if (const auto logged = m_loggedQSOs.constFind(key); logged != m_loggedQSOs.cend()) {
            // For a QSO logged at 20:00:30, a decode from 20:00:15 is finished. A closing message
            // to us at 20:01:00 is 30 s later and still belongs to it; one at 20:01:30 is 60 s
            // later and does not. A CQ at 20:01:00 has no ending to us and counts as new activity.
            finishedQSO = *logged >= local->time
                       || (local->addressedToMe && !local->ending.isEmpty() && local->time - *logged <= kClosingGrace);
        }
    }
    row.style = choose(worked, local && local->isCQ, local && local->isPOTA, local && local->addressedToMe, finishedQSO);
    return row;
}

namespace {

// Stations come and go all evening; the caches start over beyond this many.
constexpr qsizetype kDXCacheLimit = 20000;

} // namespace

// Looks each call up once and caches the result, even when nothing was found. Rows share ownership
// of the facts, so clearing the cache does not pull them away from a row in use.
std::shared_ptr<const StationDX> App::stationDX(const QString &call) const
{
    auto cached = m_dxByCall.constFind(call);
    if (cached == m_dxByCall.cend()) {
        if (m_dxByCall.size() >= kDXCacheLimit)
            m_dxByCall.clear();
        StationDX facts{m_dxcc.resolve(call), std::nullopt};
        // The provisional area is only asked for when the call resolves to no entity.
        if (!facts.dx)
            facts.area = m_dxcc.provisionalArea(call);
        cached = m_dxByCall.insert(call, std::make_shared<const StationDX>(std::move(facts)));
    }
    return *cached;
}

// Returns a reference so that callers can set the alerted flag in the cache. It holds only until
// the next insert or clear of m_dxByBand, so don't keep it across another call.
App::BandDX &App::bandDX(const Key &key) const
{
    auto cached = m_dxByBand.find(key);
    if (cached == m_dxByBand.end()) {
        if (m_dxByBand.size() >= kDXCacheLimit)
            m_dxByBand.clear();
        cached = m_dxByBand.insert(key, BandDX{m_dxcc.needed(key.call, key.band), m_dxcc.workedOnBand(key.call, key.band)});
    }
    return *cached;
}


StationDetail App::stationDetail(const MatchRow &row) const
{
    StationDetail detail;
    detail.row = row;
    if (m_ownLocator && row.locator) {
        detail.shortPath = m_ownLocator->path(*row.locator);
        detail.longPath = longPathOf(*detail.shortPath);
    }
    if (const StationHistory::Track *track = m_history.track(row.key))
        detail.history = *track;
    const qint64 entity = row.dx ? row.dx->entityID() : 0;
    // Without an entity there are no band lists to fill; the paths and the history are already
    // set.
    if (entity == 0)
        return detail;

    // Built on first use and kept until dxccChanged resets it, since it resolves every worked
    // call.
    if (!m_workedBandsByEntity) {
        QHash<qint64, QSet<QString>> bands;
        for (const QString &pair : m_dxcc.worked()) {
            const qsizetype bar = pair.indexOf(u'|');
            // Entries read as call, bar, band; one without a bar or with an empty call is skipped.
            if (bar <= 0)
                continue;
            if (const auto dx = m_dxcc.resolve(QStringView(pair).left(bar)))
                bands[dx->entity.id].insert(pair.mid(bar + 1));
        }
        m_workedBandsByEntity = std::move(bands);
    }
    // Worked bands are looked up by entity, confirmed ones by a text of entity number, bar and
    // band. Walking the store's band list gives both results the same order.
    const QSet<QString> worked = m_workedBandsByEntity->value(entity);
    const QString prefix = QString::number(entity) + u'|';
    for (const QString &band : DXCCStore::bands()) {
        if (worked.contains(band))
            detail.workedBands.append(band);
        if (m_dxcc.confirmed().contains(prefix + band))
            detail.confirmedBands.append(band);
    }
    return detail;
}

bool App::dxSoundOn() const
{
    return m_dxccFacade.alertSound();
}

// The caches must go first, so that the loop below asks the new data. Marking the listed stations
// before refresh keeps it from alerting for them.
void App::dxccChanged()
{
    m_dxByCall.clear();
    m_dxByBand.clear();
    m_workedBandsByEntity.reset();
    // Stations already listed were seen with the old data: they never sound for the change, nor
    // are they announced on the desktop.
    m_notices.markNotified(m_rows, m_clock.now());
    for (const Key &key : std::as_const(m_keys)) {
        BandDX &band = bandDX(key);
        if (band.needed >= 1) {
            m_dxAlerts.insert(DXAlert{key.call, key.band, stationDX(key.call)->entityID(), band.needed});
            band.alerted = true;
        }
    }
    // With unchanged keys refresh only signals an update, so the reload is announced here.
    emit rowsReloaded();
    refresh();
    emit dxccDataChanged();
}

// Counts every payload, then stores only those intakeSpot accepts for the active call. The table
// refresh is queued, while the diagnostics are updated at once, for refused payloads too.
void App::readSpot(QByteArrayView payload)
{
    const Timestamp now = m_clock.now();
    m_spotCounters.countReceived(now);
    const auto accepted = intakeSpot(payload, m_activeCall, now);
    if (accepted) {
        m_spotCounters.countAccepted();
        m_lastReport = now;
        m_store.setRemote(accepted->key, accepted->report);
        // A report without a signal value still makes a match but adds no point to the history.
        if (accepted->report.snr)
            m_history.addReported(accepted->key, accepted->report.time, *accepted->report.snr);
        requestRefresh();
    }
    updateMQTTDiagnostics(now);
}

void App::feedStateChanged(const QString &germanState, bool live)
{
    m_netStatus = germanState;
    m_netLive = live;
    // Repeated live states keep the first time, so the hint measures from the start of the
    // connection.
    if (!live)
        m_feedLiveSince.reset();
    else if (!m_feedLiveSince)
        m_feedLiveSince = m_clock.now();
    emit statusChanged();
    if (!live) {
        // Reports are dropped once the feed is not live, and the table is rebuilt at once so no
        // row keeps showing them.
        m_store.clearRemote();
        refresh();
    }
}

void App::updateMQTTDiagnostics(Timestamp now)
{
    m_diagnostics = m_spotCounters.diagnostics(now);
    m_feedHintShown = FeedHint::due(m_feedLiveSince, m_lastReport, now);
    // The hint is appended to freshly built text, so repeated calls don't pile it up.
    if (m_feedHintShown) {
        const Bilingual hint = FeedHint::text();
        m_diagnostics.de += u'\n' + hint.de;
        m_diagnostics.en += u'\n' + hint.en;
    }
    emit statusChanged();
}

} // namespace quorvel
