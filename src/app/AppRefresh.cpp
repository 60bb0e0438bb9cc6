// The match table refresh, the live feed's reports and state, and the DXCC alerts.

#include "App.h"

#include "AppTexts.h"
#include "common/Preferences.h"
#include "feed/SpotIntake.h"

#include <chrono>

namespace quorvel {

namespace {

// A logged QSO greys the station's rows for this long while it is still decoded.
constexpr Milliseconds kLoggedQSOLifetime = seconds(95);
// The station's closing messages that follow a logged QSO still count as that QSO.
constexpr Milliseconds kClosingGrace = seconds(45);
constexpr Milliseconds kReceptionWarningAfter = seconds(60);

} // namespace

void App::refresh()
{
    const Timestamp now = m_clock.now();
    m_dailyWorked.expire(now);
    updateMQTTDiagnostics(now);

    std::optional<Key> remembered;
    if (m_selectedRow >= 0 && m_selectedRow < m_keys.size())
        remembered = m_keys.at(m_selectedRow);

    const QList<Key> previous = m_keys;
    m_keys = m_store.rows(now, [this](const Key &key) { return needed(key); });

    bool newAlert = false;
    for (const Key &key : std::as_const(m_keys)) {
        const int need = needed(key);
        if (need >= 1 && !m_dxAlerts.contains(dxAlertID(key, need))) {
            m_dxAlerts.insert(dxAlertID(key, need));
            newAlert = true;
        }
    }
    if (newAlert && dxSoundOn())
        emit alertSound();

    const QHash<Key, Report> &local = m_store.local();
    m_routes.removeIf([&local](const auto &entry) { return !local.contains(entry.key()); });
    m_loggedQSOs.removeIf([&local, now](const auto &entry) {
        return !local.contains(entry.key()) || now - entry.value() > kLoggedQSOLifetime;
    });

    qint64 receiveOnly = 0;
    m_rows.clear();
    m_rows.reserve(m_keys.size());
    for (const Key &key : std::as_const(m_keys)) {
        m_rows.append(makeRow(key, now));
        if (!m_rows.back().remote)
            ++receiveOnly;
    }
    m_count = AppTexts::matchCount(m_keys.size() - receiveOnly, receiveOnly);

    if (m_keys == previous) {
        if (!m_keys.isEmpty())
            emit rowsUpdated();
    } else {
        emit rowsReloaded();
    }

    const int selected = remembered ? int(m_keys.indexOf(*remembered)) : -1;
    m_selectedRow = selected;
    emit selectionChanged(selected);

    if (m_lastDecode && now - *m_lastDecode > kReceptionWarningAfter)
        m_local = AppTexts::noDecodesFor(std::chrono::duration_cast<std::chrono::seconds>(now - *m_lastDecode).count());
    emit statusChanged();
}

void App::selectRow(int row)
{
    m_selectedRow = row >= 0 && row < m_keys.size() ? row : -1;
}

MatchRow App::makeRow(const Key &key, Timestamp now) const
{
    MatchRow row;
    row.key = key;
    row.at = now;
    const Report *local = nullptr;
    if (const auto found = m_store.local().constFind(key); found != m_store.local().cend()) {
        local = &*found;
        row.local = *found;
    }
    const Report *remote = m_store.matchingRemote(key, now);
    if (remote)
        row.remote = *remote;

    row.needed = needed(key);
    row.dx = m_dxcc.resolve(key.call);
    if (!row.dx)
        row.area = m_dxcc.provisionalArea(key.call);
    row.locator = stationLocator(local, remote);
    if (m_ownLocator && row.locator)
        row.distanceKm = m_ownLocator->path(*row.locator).km;
    row.newLocator = row.needed == 0 && row.locator && !m_dxcc.confirmedLocators().contains(row.locator->square());

    const auto pota = m_store.potaHeard().constFind(key);
    const auto sota = m_store.sotaHeard().constFind(key);
    const bool hasPOTA = pota != m_store.potaHeard().cend();
    if (sota != m_store.sotaHeard().cend() && (!hasPOTA || *sota >= *pota))
        row.activity = Activity::sota;
    else if (hasPOTA)
        row.activity = Activity::pota;

    const bool worked = m_dailyWorked.contains(key.call, key.band) || m_dxcc.workedOnBand(key.call, key.band);
    bool finishedQSO = false;
    if (local) {
        if (const auto logged = m_loggedQSOs.constFind(key); logged != m_loggedQSOs.cend()) {
            finishedQSO = *logged >= local->time
                       || (local->addressedToMe && !local->ending.isEmpty() && local->time - *logged <= kClosingGrace);
        }
    }
    row.style = choose(worked, local && local->isCQ, local && local->isPOTA, local && local->addressedToMe, finishedQSO);
    return row;
}

int App::needed(const Key &key) const
{
    return m_dxcc.needed(key.call, key.band);
}

QString App::dxAlertID(const Key &key, int need) const
{
    const auto resolved = m_dxcc.resolve(key.call);
    return key.call + u'|' + key.band + u'|' + QString::number(resolved ? resolved->entity.id : 0) + u'|'
         + QString::number(need);
}

bool App::dxSoundOn() const
{
    const auto sound = m_preferences.value(QStringLiteral("dxSound"));
    return !(sound && sound->typeId() == QMetaType::Bool && !sound->toBool());
}

void App::dxccChanged()
{
    // Stations already listed were seen with the old data: they never sound for the change.
    for (const Key &key : std::as_const(m_keys)) {
        const int need = needed(key);
        if (need >= 1)
            m_dxAlerts.insert(dxAlertID(key, need));
    }
    emit rowsReloaded();
    refresh();
}

void App::readSpot(const std::optional<QJsonObject> &spot)
{
    const Timestamp now = m_clock.now();
    m_spotCounters.countReceived(now);
    const auto accepted = intakeSpot(spot, m_activeCall, now);
    if (accepted) {
        m_spotCounters.countAccepted();
        m_store.setRemote(accepted->key, accepted->report);
        refresh();
    }
    updateMQTTDiagnostics(now);
}

void App::feedStateChanged(const QString &germanState, bool live)
{
    m_netStatus = germanState;
    m_netLive = live;
    emit statusChanged();
    if (!live) {
        m_store.clearRemote();
        refresh();
    }
}

void App::updateMQTTDiagnostics(Timestamp now)
{
    m_diagnostics = m_spotCounters.diagnostics(now);
    emit statusChanged();
}

} // namespace quorvel
