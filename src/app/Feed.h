#pragma once

#include "common/Clock.h"
#include "common/UIStrings.h"
#include "feed/FeedState.h"
#include "feed/MQTT.h"
#include "feed/SpotCounters.h"

#include <QByteArrayView>
#include <QObject>

#include <optional>

namespace quorvel {

struct Stations;

// The live feed of reception reports: the MQTT client, the intake that files the reports of
// the active call into the stations, the counters and the quiet-feed hint. The main window
// reads its state and diagnostics; App starts it with every start. Main thread only.
class Feed final : public QObject {
    Q_OBJECT
public:
    Feed(Stations &stations, WebTransport &transport, const QString &host, quint16 port, MQTTIntervals intervals,
         const Clock &clock, QObject *parent = nullptr);

    // Connects for the active call; stop() also forgets the counters and the live time.
    void start(const QString &call);
    void stop();

    FeedState state() const { return m_state; }
    bool live() const { return feedStateIsLive(m_state); }
    // The counters, and below them the hint when no report came for ten minutes.
    const Bilingual &diagnostics() const { return m_diagnostics; }
    bool hintShown() const { return m_hintShown; }
    const SpotCounters &counters() const { return m_counters; }

    // A message of the feed: counted, and filed when it is a report of the active call.
    void readSpot(QByteArrayView payload);
    // The client's state changed; leaving the live state drops every report.
    void stateChanged(FeedState state);
    // The tick: the counters' rates and the hint at this moment.
    void updateDiagnostics(Timestamp now);

signals:
    void statusChanged();
    void reportsChanged(); // a report was filed: the table is due
    void reportsDropped(); // the feed went down and took its reports: refresh now

private:
    Stations &m_stations;
    const Clock &m_clock;
    MQTT m_mqtt;
    FeedState m_state = FeedState::NotStarted;
    Bilingual m_diagnostics;
    bool m_hintShown = false;
    SpotCounters m_counters;
    std::optional<Timestamp> m_liveSince;  // while the feed is live
    std::optional<Timestamp> m_lastReport; // the newest accepted report of our call
};

} // namespace quorvel
