/*
 * Connects the MQTT client to the shared station data. Payloads are counted, checked for the
 * active call and stored as remote reports with their history; state changes decide whether those
 * reports may stay. Signals tell the owner when reports arrived, were dropped or the status text
 * changed. The stations and the clock are held by reference and must outlive this object.
 */
#include "Feed.h"

#include "FeedHint.h"
#include "Stations.h"
#include "feed/SpotIntake.h"

#include <QPointer>

namespace quorvel {

Feed::Feed(Stations &stations, WebTransport &transport, const QString &host, quint16 port, MQTTIntervals intervals,
           const Clock &clock, QObject *parent)
    : QObject(parent), m_stations(stations), m_clock(clock), m_mqtt(transport, host, port, intervals, clock)
{
    // Guarded: a callback that outlives the feed does nothing.
    QPointer<Feed> self(this);
    m_mqtt.onSpot = [self](QByteArrayView payload) {
        if (self)
            self->readSpot(payload);
    };
    m_mqtt.onState = [self](FeedState state) {
        if (self)
            self->stateChanged(state);
    };
}

void Feed::start(const QString &call)
{
    m_mqtt.start(call);
}

void Feed::stop()
{
    // Stopped first, so a state reported while stopping is overwritten by NotStarted.
    m_mqtt.stop();
    m_state = FeedState::NotStarted;
    m_counters.reset();
    m_liveSince.reset();
    m_lastReport.reset();
    emit statusChanged();
}

void Feed::readSpot(QByteArrayView payload)
{
    const Timestamp now = m_clock.now();
    m_counters.countReceived(now);
    const auto accepted = intakeSpot(payload, m_stations.activeCall, now);
    if (accepted) {
        m_counters.countAccepted();
        m_lastReport = now;
        m_stations.store.setRemote(accepted->key, accepted->report);
        if (accepted->report.snr)
            m_stations.history.addReported(accepted->key, accepted->report.time, *accepted->report.snr);
        emit reportsChanged();
    }
    updateDiagnostics(now);
}

void Feed::stateChanged(FeedState state)
{
    m_state = state;
    const bool isLive = live();
    // A repeated live state keeps the first time, from which the hint is measured.
    if (!isLive)
        m_liveSince.reset();
    else if (!m_liveSince)
        m_liveSince = m_clock.now();
    emit statusChanged();
    if (!isLive) {
        // The store is emptied before the signal, so a slot that rebuilds its rows no longer finds
        // the old reports.
        m_stations.store.clearRemote();
        emit reportsDropped();
    }
}

void Feed::updateDiagnostics(Timestamp now)
{
    Bilingual diagnostics = m_counters.diagnostics(now);
    m_hintShown = FeedHint::due(m_liveSince, m_lastReport, now);
    if (m_hintShown) {
        const Bilingual hint = FeedHint::text();
        diagnostics.de += u'\n' + hint.de;
        diagnostics.en += u'\n' + hint.en;
    }
    // Every report and every refresh asks; the line changes with a report and with the seconds.
    if (diagnostics == m_diagnostics)
        return;
    m_diagnostics = std::move(diagnostics);
    emit statusChanged();
}

} // namespace quorvel
