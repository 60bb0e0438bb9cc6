/*
 * Builds the core's services, wires their signals together and carries the run from launch to
 * shutdown. Decodes from the reception and reports from the feed reach the table as refresh
 * requests; each finished refresh then feeds the live view while that is running. A start checks
 * all settings first, then stops the old run, empties the shared station state, opens the UDP
 * input and only at the end starts the feed. The settings live in the preferences, which must
 * outlive this object because it holds them by reference.
 */
#include "App.h"

#include "AppLogging.h"
#include "AppTexts.h"
#include "LiveTable.h"
#include "common/HeapTrim.h"
#include "common/Preferences.h"
#include "radio/CallSign.h"
#include "radio/TextRules.h"

#include <QPointer>

namespace quorvel {

// Names under which the values are stored; after a change here, values saved under the old name
// are no longer found.
const QString App::kOwnLocatorKey = QStringLiteral("ownLocator");
const QString App::kStartOnLaunchKey = QStringLiteral("startOnLaunch");

namespace {

// An unusable list of authorities does not stop the program: the reason goes into problem and the
// default trust is used. On success problem is left untouched, so it stays empty.
TlsTrust loadTrust(const QStringList &files, QString &problem)
{
    auto trust = TlsTrust::withExtraAuthorities(files);
    if (trust)
        return *trust;
    problem = trust.error();
    qCWarning(lcApp) << "Extra certificate authorities not used:" << problem;
    return TlsTrust();
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// m_environmentProblem must stay declared before m_transport, because loadTrust() writes into it,
// and m_environment before everything that reads it, because the parameter has been moved from.
App::App(Preferences &preferences, AppEnvironment environment, const Clock &clock, QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_environment(std::move(environment)),
      m_clock(clock),
      m_transport(loadTrust(m_environment.extraAuthorities, m_environmentProblem)),
      m_stations(preferences, clock.now()),
      m_reception(m_stations, preferences, clock),
      m_feed(m_stations, m_transport, m_environment.feedHost, m_environment.feedPort, m_environment.feedIntervals,
             clock),
      m_dxcc(preferences, m_environment.dataDirectory, clock, m_environment.dxccSources),
      m_ctyUpdate(m_dxcc, preferences, m_transport, m_environment.ctyHost, clock,
                  m_environment.dxccSources.ctyDownload),
      m_wavelog(m_dxcc, preferences, m_transport, m_wavelogKeys, clock),
      m_dxccFacade(m_dxcc, m_ctyUpdate, preferences),
      m_wavelogFacade(m_wavelog),
      m_table(m_stations, m_reception, m_dxcc, m_dxccFacade, preferences, clock),
      // A live page asks again three ticks after its channel broke: 3 s in the program.
      m_liveView(preferences, LiveViewLimits{.pageRetry = 3 * m_environment.tick}),
      m_controls(SettingsControls::fromPreferences(preferences)),
      m_preferencesStatus(preferences.loadNotice())
{
    m_ownLocatorText = preferences.text(kOwnLocatorKey).value_or(QString());
    // A stored text that does not parse gives no locator but stays in the field, so the next
    // start() refuses it with a hint.
    m_ownLocator = Maidenhead::parse(m_ownLocatorText);
    m_table.setOwnLocator(m_ownLocator);

    // The table's refresh is the tick of the whole core: the feed's rates and the reception's
    // quiet warning age with it.
    m_table.onRefresh = [this](Timestamp now) {
        m_feed.updateDiagnostics(now);
        m_reception.checkQuiet(now);
    };
    connect(&m_reception, &Reception::decodesChanged, &m_table, &MatchTable::requestRefresh);
    connect(&m_reception, &Reception::bandReset, &m_table, &MatchTable::refresh);
    connect(&m_feed, &Feed::reportsChanged, &m_table, &MatchTable::requestRefreshForReports);
    connect(&m_feed, &Feed::reportsDropped, &m_table, &MatchTable::refresh);

    m_tick.setInterval(m_environment.tick);
    connect(&m_tick, &QTimer::timeout, &m_table, &MatchTable::refresh);
    m_heapTrim.setInterval(std::chrono::minutes(1));
    connect(&m_heapTrim, &QTimer::timeout, this, &releaseFreeHeapPages);
    connect(&m_table, &MatchTable::refreshed, this, [this] {
        if (m_liveView.running())
            m_liveView.publish(liveSnapshot(*this));
    });
}

App::~App()
{
    // Also runs after an explicit terminate(), so each step there has to bear being repeated.
    terminate();
}

void App::launch()
{
    m_reception.setForwardStatus(UDPForwarder::offText());

    // Every handler holds the core through a guarded pointer: a callback that outlives it does
    // nothing.
    QPointer<App> self(this);
    m_dxcc.onChange = [self] {
        if (!self)
            return;
        self->m_table.dxccChanged();
        emit self->dxccDataChanged();
    };
    m_preferences.onSaveStatus = [self] {
        if (!self)
            return;
        const QString &error = self->m_preferences.saveError();
        if (!error.isEmpty())
            self->m_preferencesStatus = Preferences::saveFailedText(error);
        else if (self->m_preferencesStatus != self->m_preferences.loadNotice())
            self->m_preferencesStatus = Bilingual(); // saved again: the failure no longer holds
        emit self->statusChanged();
    };
    m_tick.start();
    m_heapTrim.start();
    m_ctyUpdate.update(false);
    m_wavelog.start();
    m_table.refresh();
}

void App::terminate()
{
    // The input closes before the receive log is drained, so no datagram arrives behind the flush.
    // The preferences are written last to include whatever the earlier steps changed.
    m_reception.close();
    m_feed.stop();
    m_tick.stop();
    m_heapTrim.stop();
    m_wavelog.stop();
    m_liveView.stop();
    m_reception.flushReceiveLog();
    m_preferences.flush();
}

bool App::saveOwnLocator()
{
    const QString text = trimmed(m_ownLocatorText);
    const std::optional<Maidenhead> locator = Maidenhead::parse(text);
    // Empty text is valid and removes the stored locator. A refused text returns here, leaving the
    // previous locator in force and in the preferences.
    if (!text.isEmpty() && !locator) {
        m_ownLocatorError = AppTexts::enterValidLocator();
        emit controlsChanged();
        return false;
    }
    m_ownLocator = locator;
    m_table.setOwnLocator(locator);
    m_ownLocatorError.reset();
    // The field takes the parsed locator's own spelling, so text and stored value agree.
    m_ownLocatorText = locator ? locator->code() : QString();
    if (locator)
        m_preferences.setText(kOwnLocatorKey, locator->code());
    else
        m_preferences.remove(kOwnLocatorKey);
    emit controlsChanged();
    return true;
}

void App::changeOwnLocator()
{
    // The refresh is done here and not in saveOwnLocator(), because start() also calls that and
    // refreshes after its own reset.
    if (saveOwnLocator())
        m_table.refresh();
}

void App::start()
{
    if (!saveOwnLocator()) {
        m_lastStartSucceeded = false;
        m_reception.showStatus(AppTexts::enterValidLocator());
        return;
    }
    // Stays false through every early return below; only the last line of a complete start sets
    // it.
    m_lastStartSucceeded = false;

    const QString call = upperCased(trimmedView(m_controls.call));
    const std::optional<quint16> port = parsePortText(m_controls.port);
    if (!validCall(call) || !port || (*port == 0 && !m_environment.zeroPortPicksAFreeOne)) {
        m_reception.showStatus(AppTexts::enterValidCallAndPort());
        return;
    }
    const bool forwarding = m_controls.forwardEnabled;
    // Unreadable text becomes 0 and is refused like a typed 0, but only while forwarding is on.
    // With port 2237, a forward port of 2237 is refused too, since it would name the port listened
    // on.
    const quint16 forwardPort = parsePortText(m_controls.forwardPort).value_or(0);
    if (forwarding && (forwardPort == 0 || forwardPort == *port)) {
        m_reception.showStatus(AppTexts::chooseOtherForwardPort());
        return;
    }
    const int mode = m_controls.receiveMode;
    const QString group = trimmed(m_controls.multicastGroup);
    const QString interface = trimmed(m_controls.multicastInterface);

    // Every start is a full restart: tear down and empty all state of the previous run.
    m_feed.stop();
    // The refusals above return before this point, so a run already under way continues after
    // them.
    m_reception.close();
    m_reception.startRun();
    m_stations.routes.clear();
    m_stations.activeCall = call;
    m_controls.call = call;
    emit controlsChanged();
    m_stations.store.clearLocal();
    m_stations.logged.clear();
    m_stations.progress.reset();
    m_stations.store.clearRemote();
    m_stations.history.clear();
    m_table.startRun();
    m_table.refresh();

    // A failure here comes after the teardown: the table is already empty, the feed stays stopped
    // and the connection settings are not saved.
    if (const auto failure =
            m_reception.open(*port, mode, group, interface, forwarding ? std::optional(forwardPort) : std::nullopt)) {
        m_reception.showStatus(UDPInput::openFailureText(*failure));
        return;
    }

    // Only settings that opened the input are stored. The trimmed group and interface go into the
    // copy, while the fields keep what was typed.
    SettingsControls saved = m_controls;
    saved.multicastGroup = group;
    saved.multicastInterface = interface;
    saved.save(m_preferences);
    m_reception.setForwardStatus(forwarding ? UDPForwarder::onText(forwardPort) : UDPForwarder::offText());

    const QString address = mode == UDPInput::kLocal       ? QStringLiteral("127.0.0.1")
                            : mode == UDPInput::kMulticast ? group
                                                           : QStringLiteral("0.0.0.0");
    // Asks for the port actually bound, which differs from the setting when that is 0.
    m_reception.showStatus(AppTexts::waitingForUDP(address, QString::number(m_reception.listeningPort())));
    m_feed.start(call);
    m_lastStartSucceeded = true;
}

bool App::applySettings()
{
    // start() returns nothing, so its outcome is read from the flag it sets.
    start();
    return m_lastStartSucceeded;
}

bool App::startOnLaunch() const
{
    return m_preferences.boolean(kStartOnLaunchKey);
}

void App::setStartOnLaunch(bool on)
{
    m_preferences.setBoolean(kStartOnLaunchKey, on);
}

} // namespace quorvel
