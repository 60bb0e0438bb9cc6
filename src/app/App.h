#pragma once

#include "AppEnvironment.h"
#include "Feed.h"
#include "MatchTable.h"
#include "Reception.h"
#include "SettingsControls.h"
#include "Stations.h"
#include "common/Clock.h"
#include "common/UIStrings.h"
#include "dxcc/CTYUpdate.h"
#include "dxcc/DXCC.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/KeychainKeyStore.h"
#include "dxcc/Wavelog.h"
#include "dxcc/WavelogSync.h"
#include "liveview/LiveView.h"
#include "radio/Maidenhead.h"
#include "web/WebTransport.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace quorvel {

class Preferences;

// The composition root of the core: owns the services (the stations of the run, the
// reception, the live feed, the match table, DXCC and Wavelog), wires them, and runs the
// station settings and Start. The windows and quorvel-tool talk to the facades it gives out:
// reception(), feed() and table(); App itself keeps the call, the own locator and the
// connection settings. Main thread only.
class App final : public QObject {
    Q_OBJECT
public:
    static const QString kOwnLocatorKey;
    static const QString kStartOnLaunchKey;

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

    Reception &reception() { return m_reception; }
    const Reception &reception() const { return m_reception; }
    Feed &feed() { return m_feed; }
    const Feed &feed() const { return m_feed; }
    MatchTable &table() { return m_table; }
    const MatchTable &table() const { return m_table; }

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
    const QString &activeCall() const { return m_stations.activeCall; }
    // Whether the program starts receiving as soon as its window opens.
    bool startOnLaunch() const;
    void setStartOnLaunch(bool on);

    // What the operator must know about the settings file: what loading it dropped and where the
    // original is kept, or that a save failed (until a later one succeeds). Empty otherwise.
    const Bilingual &preferencesStatus() const { return m_preferencesStatus; }

    const Clock &clock() const { return m_clock; }
    const WebTransport &transport() const { return m_transport; }
    // The DXCC data and the Wavelog synchronization, as the windows use them.
    DXCC &dxcc() { return m_dxccFacade; }
    const DXCC &dxcc() const { return m_dxccFacade; }
    Wavelog &wavelog() { return m_wavelogFacade; }
    // The table in a browser: started by the desktop's setting or by quorvel-tool run --web; it
    // takes a snapshot after every refresh while it runs.
    LiveView &liveView() { return m_liveView; }

signals:
    void statusChanged();   // the preferences line
    void controlsChanged(); // start or the own locator normalised a field's text
    void dxccDataChanged(); // the DXCC store changed (after the table took the change)

private:
    Preferences &m_preferences;
    const AppEnvironment m_environment;
    const Clock &m_clock;
    QString m_environmentProblem;

    WebTransport m_transport;
    Stations m_stations;
    Reception m_reception;
    Feed m_feed;
    DXCCStore m_dxcc;
    CTYUpdate m_ctyUpdate;
    KeychainKeyStore m_wavelogKeys;
    WavelogSync m_wavelog;
    DXCC m_dxccFacade;
    Wavelog m_wavelogFacade;
    MatchTable m_table;
    LiveView m_liveView;
    QTimer m_tick;
    QTimer m_heapTrim;

    SettingsControls m_controls;
    QString m_ownLocatorText;
    std::optional<Maidenhead> m_ownLocator;
    std::optional<Bilingual> m_ownLocatorError;
    bool m_lastStartSucceeded = false;
    Bilingual m_preferencesStatus;
};

} // namespace quorvel
