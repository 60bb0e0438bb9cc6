#pragma once

#include "AppEnvironment.h"
#include "DecodeRoute.h"
#include "MatchRow.h"
#include "NewOneNotices.h"
#include "ReachMap.h"
#include "SettingsControls.h"
#include "StationDX.h"
#include "StationDetail.h"
#include "common/Clock.h"
#include "common/UIStrings.h"
#include "dxcc/CTYUpdate.h"
#include "dxcc/DXCC.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/KeychainKeyStore.h"
#include "dxcc/Wavelog.h"
#include "dxcc/WavelogSync.h"
#include "feed/MQTT.h"
#include "feed/SpotCounters.h"
#include "BandReporters.h"
#include "matching/BandReach.h"
#include "matching/DailyWorkedLog.h"
#include "matching/LoggedQSOs.h"
#include "matching/MatchStore.h"
#include "matching/ReceivedQSOProgress.h"
#include "matching/StationHistory.h"
#include "udp/UDPDailyLog.h"
#include "udp/UDPForwarder.h"
#include "udp/UDPInput.h"
#include "web/WebTransport.h"
#include "wsjtx/UDPMessage.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace quorvel {

class Preferences;

// The application core: owns every long-lived component (UDP input, forwarder and receive log,
// the live-feed client, the match store, the DXCC store, the daily worked log, the QSO
// progress) and all per-run state, and runs the receiving chain without any window. The
// windows and quorvel-tool bind to its narrow surface: control values go in, status lines,
// table rows, the alert sound, clipboard text and the selection come out through signals.
// Main thread only.
class App final : public QObject {
    Q_OBJECT
public:
    App(Preferences &preferences, AppEnvironment environment, const Clock &clock = SystemClock::instance(),
        QObject *parent = nullptr);
    ~App() override;

    // What the trust settings could not load (an unreadable extra CA file); empty when fine.
    const QString &environmentProblem() const { return m_environmentProblem; }

    // Installs the handlers, starts the one-second tick, asks for a CTY.DAT update when one is
    // due and starts the Wavelog timer. Nothing is opened or connected until start().
    void launch();
    // Stops the UDP input, the forwarder, the feed, the tick and the Wavelog synchronization,
    // drains the receive log and writes the preferences that are still unsaved.
    void terminate();

    // Connection settings as typed; start() reads them.
    const SettingsControls &controls() const { return m_controls; }
    void setControls(const SettingsControls &controls) { m_controls = controls; }

    // The own-locator field: its text, whether it was refused (with the hint), and the locator.
    const QString &ownLocatorText() const { return m_ownLocatorText; }
    void setOwnLocatorText(const QString &text) { m_ownLocatorText = text; }
    const std::optional<Bilingual> &ownLocatorError() const { return m_ownLocatorError; }
    const std::optional<Maidenhead> &ownLocator() const { return m_ownLocator; }
    bool saveOwnLocator();
    void changeOwnLocator(); // editing ended: save, and refresh when accepted

    // Validates the settings and (re)starts the receiving chain; every start is a full restart.
    void start();
    // start(); true when it succeeded, so the settings window may close.
    bool applySettings();
    bool lastStartSucceeded() const { return m_lastStartSucceeded; }
    const QString &activeCall() const { return m_activeCall; }

    // The table's settings controls.
    bool enableReply() const { return m_enableReply; }
    void changeReplyMode(bool on);
    int fallbackIndex() const { return m_fallbackIndex; }
    std::optional<QString> manualBand() const;
    void changeFallback(int index);
    int reportAgeIndex() const; // minutes − 1
    void changeReportAge(int index);
    void changeCallingFilter(int index);
    void changeAlwaysShowDXCC(bool newCountry, bool newBand);
    void changeAlwaysShowPOTASOTA(bool show);
    // Desktop notifications for a two-way match that is a new country, and for a new band.
    bool notifyNewCountry() const { return m_notifyNewCountry; }
    bool notifyNewBand() const { return m_notifyNewBand; }
    void changeNotify(bool newCountry, bool newBand);
    // The table's first sort descriptor changed: its key ("you", "them" or another column's)
    // and direction, or none.
    void changeSort(const std::optional<QString> &sortKey, bool ascending);
    // Which stations the table lists: both ways, or one side only.
    TableView view() const { return m_view; }
    void changeView(int index);

    // Status lines: both languages are kept, the views show the current one.
    const Bilingual &localStatus() const { return m_local; }
    const Bilingual &forwardStatus() const { return m_forward; }
    const QString &netStatus() const { return m_netStatus; } // German; UIStrings::text shows it
    bool netLive() const { return m_netLive; }
    const Bilingual &countLine() const { return m_count; }
    // The feed counters, and below them the hint when no report came for ten minutes.
    const Bilingual &diagnostics() const { return m_diagnostics; }
    bool feedHintShown() const { return m_feedHintShown; }
    // What the operator must know about the settings file: what loading it dropped and where the
    // original is kept, or that a save failed (until a later one succeeds). Empty otherwise.
    const Bilingual &preferencesStatus() const { return m_preferencesStatus; }
    void showLocal(const QString &de, const std::optional<QString> &en = std::nullopt);
    void showLocal(const Bilingual &text);
    void setForwardStatus(const Bilingual &text);

    // The table: the listed stations and their rows, as of the latest refresh.
    const QList<Key> &keys() const { return m_keys; }
    const QList<MatchRow> &rows() const { return m_rows; }
    int selectedRow() const { return m_selectedRow; }
    // Per band, the stations that reported us within the report age, as of the latest refresh.
    const QList<BandReach> &bandReach() const { return m_bandReach; }
    // The stations that reported us on a band within the report age, now, the farthest first.
    QList<BandReporter> bandReporters(const QString &band) const;
    const Clock &clock() const { return m_clock; }
    void selectRow(int row); // the view's selection (−1 for none)
    void refresh();
    // A refresh at the end of the current event-loop turn: a burst of datagrams or reports
    // that arrive together (the decodes of one period) costs one refresh, not one each.
    void requestRefresh();
    bool refreshPending() const { return m_refreshPending; }

    // Acting on a station.
    void firstClick(int row);
    // The table's double-click; column is the identifier of the clicked column (may be empty).
    void doubleClickStation(const QString &column);
    void callRowStation(const Key &key);
    void callStation(const Key &key);
    void copy(const Key &key);
    void markRowWorked(const Key &key);

    // Datagrams from the UDP input: forwarding first, then the pipeline.
    void receive(const QByteArray &datagram, const UDPPeer &peer);
    void readUDP(const QByteArray &datagram, const UDPPeer &peer);
    // Messages of the live feed, and its state changes.
    void readSpot(QByteArrayView payload);
    void feedStateChanged(const QString &germanState, bool live);

    // Components the views read.
    const MatchStore &store() const { return m_store; }
    // The DXCC data and the Wavelog synchronization, as the windows use them.
    DXCC &dxcc() { return m_dxccFacade; }
    Wavelog &wavelog() { return m_wavelogFacade; }
    const DailyWorkedLog &dailyWorked() const { return m_dailyWorked; }
    UDPDailyLog &udpLog() { return m_udpLog; }
    const UDPInput &udp() const { return m_udp; }
    const SpotCounters &spotCounters() const { return m_spotCounters; }
    const LoggedQSOs &loggedQSOs() const { return m_loggedQSOs; }
    // The last 30 minutes of every station: both SNRs and the last messages decoded.
    const StationHistory &history() const { return m_history; }
    // The detail pane's facts of a listed station (a row of the latest refresh).
    StationDetail stationDetail(const MatchRow &row) const;
    const QHash<Key, DecodeRoute> &routes() const { return m_routes; }
    qint64 totalDecodes() const { return m_total; }
    // For the maps: stationLocator of the station at this moment (its decode's, or a finer one of a
    // reception report within the report age), and the transport that fetches map tiles.
    std::optional<Maidenhead> stationLocatorOf(const Key &key) const;
    const WebTransport &transport() const { return m_transport; }
    // Who reported us at this moment on the query's band and mode, for the reach map: a view of
    // the remote reports computed on each call, with their entities and which are matches.
    Reach reach(const ReachQuery &query) const;
    // The band the operator is on: the manual choice, or the latest Status of WSJT-X.
    const std::optional<QString> &currentBand() const { return m_currentBand; }

signals:
    void statusChanged();          // any status line, or the language
    void controlsChanged();        // start or the own locator normalised a field's text
    void rowsReloaded();           // the list of rows changed: reload the whole table
    void rowsUpdated();            // the same rows: reload the time-dependent cells and colours
    void selectionChanged(int row); // −1: nothing selected
    void alertSound();             // a new DXCC alert
    void clipboardText(const QString &text);
    void datagramRead();           // the pipeline finished with a datagram
    void refreshed();              // the rows and status lines are up to date
    void dxccDataChanged();        // the DXCC store changed (after the table took the change)
    void newOne(const quorvel::NewOneNotice &notice); // a desktop notification is due

private:
    // summary: where the receive-log summary grows, or null while the log is off.
    void statusMessage(const UDPMessage::Status &status, const QString &session, QString *summary);
    bool decodeMessage(const Decode &decode, const UDPPeer &peer, const QString &session, QString *summary);
    bool readLoggedADIF(const QString &text);
    void clearSource(const QString &session);
    void rememberLoggedQSO(const QString &call, const QString &band);
    void dxccChanged();
    // The DXCC facts of a station, cached until the DXCC data changes: the table asks for every
    // listed station every second.
    std::shared_ptr<const StationDX> stationDX(const QString &call) const;
    struct BandDX {
        int needed = 0;
        bool worked = false;
        bool alerted = false; // its alert is in m_dxAlerts already
    };
    BandDX &bandDX(const Key &key) const;
    int needed(const Key &key) const { return bandDX(key).needed; }
    MatchRow makeRow(const Key &key, Timestamp now, const BandDX &band, std::shared_ptr<const StationDX> dx) const;
    void updateMQTTDiagnostics(Timestamp now);
    bool dxSoundOn() const;
    void recordLog(const QByteArray &datagram, const UDPPeer &peer, const QString &summary, Timestamp received);

    Preferences &m_preferences;
    const AppEnvironment m_environment;
    const Clock &m_clock;
    QString m_environmentProblem;

    WebTransport m_transport;
    UDPInput m_udp;
    UDPForwarder m_forwarder;
    UDPDailyLog m_udpLog;
    MQTT m_mqtt;
    MatchStore m_store;
    DXCCStore m_dxcc;
    CTYUpdate m_ctyUpdate;
    KeychainKeyStore m_wavelogKeys;
    WavelogSync m_wavelog;
    DXCC m_dxccFacade;
    Wavelog m_wavelogFacade;
    DailyWorkedLog m_dailyWorked;
    ReceivedQSOProgress m_receivedQSOProgress;
    QTimer m_tick;

    SettingsControls m_controls;
    QString m_ownLocatorText;
    std::optional<Maidenhead> m_ownLocator;
    std::optional<Bilingual> m_ownLocatorError;
    bool m_lastStartSucceeded = false;
    bool m_enableReply = false;
    bool m_notifyNewCountry = true;
    bool m_notifyNewBand = false;
    int m_fallbackIndex = 0;
    TableView m_view = TableView::bothWays;

    Bilingual m_local;
    Bilingual m_forward;
    QString m_netStatus;
    bool m_netLive = false;
    Bilingual m_count;
    Bilingual m_diagnostics;
    bool m_feedHintShown = false;
    Bilingual m_preferencesStatus;

    // Per run: emptied by every start.
    QString m_activeCall;
    QHash<Key, DecodeRoute> m_routes;
    QHash<QString, QString> m_sourceBands; // session → band
    QHash<QString, QString> m_sourceModes; // session → mode as sent in Status
    std::optional<Key> m_firstClickedKey;
    SpotCounters m_spotCounters;
    std::optional<Timestamp> m_feedLiveSince; // while the feed is live
    std::optional<Timestamp> m_lastReport;    // the newest accepted report of our call
    std::optional<QString> m_currentBand;
    QString m_currentMode;
    std::optional<Timestamp> m_lastDecode;
    qint64 m_total = 0;
    LoggedQSOs m_loggedQSOs;
    StationHistory m_history;
    std::optional<Timestamp> m_historyPruned;

    // The table.
    QList<Key> m_keys;
    QList<MatchRow> m_rows;
    QList<BandReach> m_bandReach;
    struct BandReachInputs {
        Timestamp at;
        qsizetype reports = 0;
        Milliseconds window;
        bool changesCountsOf(const BandReachInputs &last) const
        {
            return at - last.at >= seconds(1) || at < last.at || reports != last.reports || window != last.window;
        }
    };
    std::optional<BandReachInputs> m_bandReachInputs;
    int m_selectedRow = -1;
    bool m_refreshPending = false;
    QSet<DXAlert> m_dxAlerts; // only grows while the program runs
    NewOneNotices m_notices;
    mutable QHash<QString, std::shared_ptr<const StationDX>> m_dxByCall;
    mutable QHash<Key, BandDX> m_dxByBand; // by call and band (and mode, which changes nothing)
    // Entity → the bands of its worked QSOs; built on first use, dropped when the DXCC data changes.
    mutable std::optional<QHash<qint64, QSet<QString>>> m_workedBandsByEntity;
};

} // namespace quorvel
