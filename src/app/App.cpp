#include "App.h"

#include "AppLogging.h"
#include "AppTexts.h"
#include "common/Preferences.h"
#include "feed/FeedState.h"
#include "radio/CallSign.h"
#include "radio/TextRules.h"

#include <QPointer>

namespace quorvel {

namespace {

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

App::App(Preferences &preferences, AppEnvironment environment, const Clock &clock, QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_environment(std::move(environment)),
      m_clock(clock),
      m_transport(loadTrust(m_environment.extraAuthorities, m_environmentProblem)),
      m_udpLog(&preferences),
      m_mqtt(m_transport, m_environment.feedHost, m_environment.feedPort, m_environment.feedIntervals, clock),
      m_dxcc(preferences, m_environment.dataDirectory, clock, m_environment.dxccSources),
      m_ctyUpdate(m_dxcc, preferences, m_transport, m_environment.ctyHost, clock,
                  m_environment.dxccSources.ctyDownload),
      m_wavelog(m_dxcc, preferences, m_transport, m_wavelogKeys, clock),
      m_dxccFacade(m_dxcc, m_ctyUpdate, preferences),
      m_wavelogFacade(m_wavelog),
      m_dailyWorked(preferences, clock.now()),
      m_controls(SettingsControls::fromPreferences(preferences)),
      m_local(AppTexts::waitingForReceptionData()),
      m_netStatus(feedStateText(FeedState::NotStarted)),
      m_count(AppTexts::matchCount(0, 0)),
      m_preferencesStatus(preferences.loadNotice())
{
    m_ownLocatorText = preferences.text(QStringLiteral("ownLocator")).value_or(QString());
    m_ownLocator = Maidenhead::parse(m_ownLocatorText);

    // The launch reads of the table's settings.
    m_enableReply = preferences.boolean(QStringLiteral("enableReply"));
    m_fallbackIndex = int(std::max<qsizetype>(0, manualBandTitles().indexOf(
                                                     preferences.text(QStringLiteral("fallback")).value_or(QString()))));
    m_currentBand = manualBand();
    m_store.setRemoteWindow(seconds(60 * remoteMinutesFromPreferences(preferences)));
    m_store.setCallingFilter(
        callingFilterFromRawValue(preferences.integer(QStringLiteral("callingFilter"))).value_or(CallingFilter::all));
    m_store.setShowNewCountryWithoutRemote(preferences.boolean(QStringLiteral("alwaysShowNewCountry")));
    m_store.setShowNewBandWithoutRemote(preferences.boolean(QStringLiteral("alwaysShowNewBand")));
    m_store.setShowPOTASOTAWithoutRemote(preferences.boolean(QStringLiteral("alwaysShowPOTA")));
    m_store.setSort(matchSortFromRawValue(preferences.text(QStringLiteral("sortColumn")).value_or(QString()))
                        .value_or(MatchSort::recent));
    m_store.setAscending(preferences.boolean(QStringLiteral("sortAscending")));
    const auto notify = [&preferences](const QString &key, bool missing) {
        const auto stored = preferences.value(key);
        return stored && stored->typeId() == QMetaType::Bool ? stored->toBool() : missing;
    };
    m_notifyNewCountry = notify(QStringLiteral("notifyNewCountry"), true);
    m_notifyNewBand = notify(QStringLiteral("notifyNewBand"), false);
    m_view = tableViewFromRawValue(preferences.integer(QStringLiteral("tableView"))).value_or(TableView::bothWays);

    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &App::refresh);
}

App::~App()
{
    terminate();
}

void App::launch()
{
    setForwardStatus(UDPForwarder::offText());

    // Every handler holds the core through a guarded pointer: a callback that outlives it does
    // nothing.
    QPointer<App> self(this);
    m_udpLog.onError = [self](const QString &) {
        if (self)
            self->showLocal(UDPDailyLog::writeErrorText());
    };
    m_udp.onData = [self](const QByteArray &datagram, const UDPPeer &peer) {
        if (self)
            self->receive(datagram, peer);
    };
    m_mqtt.onSpot = [self](QByteArrayView payload) {
        if (self)
            self->readSpot(payload);
    };
    m_mqtt.onState = [self](const QString &state, bool live) {
        if (self)
            self->feedStateChanged(state, live);
    };
    m_dxcc.onChange = [self] {
        if (self)
            self->dxccChanged();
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
    m_ctyUpdate.update(false);
    m_wavelog.start();
    refresh();
}

void App::terminate()
{
    m_udp.stop();
    m_forwarder.stop();
    m_mqtt.stop();
    m_tick.stop();
    m_wavelog.stop();
    m_udpLog.flush();
    m_preferences.flush();
}

bool App::saveOwnLocator()
{
    const QString text = trimmed(m_ownLocatorText);
    const std::optional<Maidenhead> locator = Maidenhead::parse(text);
    if (!text.isEmpty() && !locator) {
        m_ownLocatorError = AppTexts::enterValidLocator();
        emit controlsChanged();
        return false;
    }
    m_ownLocator = locator;
    m_ownLocatorError.reset();
    m_ownLocatorText = locator ? locator->code() : QString();
    if (locator)
        m_preferences.setText(QStringLiteral("ownLocator"), locator->code());
    else
        m_preferences.remove(QStringLiteral("ownLocator"));
    emit controlsChanged();
    return true;
}

void App::changeOwnLocator()
{
    if (saveOwnLocator())
        refresh();
}

void App::start()
{
    if (!saveOwnLocator()) {
        m_lastStartSucceeded = false;
        showLocal(AppTexts::enterValidLocator());
        return;
    }
    m_lastStartSucceeded = false;

    const QString call = upperCased(trimmedView(m_controls.call));
    const std::optional<quint16> port = parsePortText(m_controls.port);
    if (!validCall(call) || !port || *port == 0) {
        showLocal(AppTexts::enterValidCallAndPort());
        return;
    }
    const bool forwarding = m_controls.forwardEnabled;
    const quint16 forwardPort = parsePortText(m_controls.forwardPort).value_or(0);
    if (forwarding && (forwardPort == 0 || forwardPort == *port)) {
        showLocal(AppTexts::chooseOtherForwardPort());
        return;
    }
    const int mode = m_controls.receiveMode;
    const QString group = trimmed(m_controls.multicastGroup);
    const QString interface = trimmed(m_controls.multicastInterface);

    // Every start is a full restart: tear down and empty all state of the previous run.
    m_mqtt.stop();
    m_netStatus = feedStateText(FeedState::NotStarted);
    m_netLive = false;
    m_udp.stop();
    m_forwarder.stop();
    m_routes.clear();
    m_sourceBands.clear();
    m_sourceModes.clear();
    m_firstClickedKey.reset();
    m_spotCounters.reset();
    m_feedLiveSince.reset();
    m_lastReport.reset();
    m_activeCall = call;
    m_controls.call = call;
    emit controlsChanged();
    m_currentBand.reset();
    m_currentMode.clear();
    m_lastDecode.reset();
    m_total = 0;
    m_store.clearLocal();
    m_loggedQSOs.clear();
    m_receivedQSOProgress.reset();
    m_store.clearRemote();
    m_history.clear();
    m_bandReachInputs.reset();
    emit statusChanged();
    refresh();

    std::optional<SystemError> failure;
    if (forwarding)
        failure = m_forwarder.start(forwardPort);
    if (!failure)
        failure = m_udp.start(*port, mode, group, interface);
    if (failure) {
        m_forwarder.stop();
        showLocal(UDPInput::openFailureText(*failure));
        return;
    }

    m_preferences.setInteger(QStringLiteral("receiveMode"), mode);
    m_preferences.setText(QStringLiteral("multicastGroup"), group);
    m_preferences.setText(QStringLiteral("multicastInterface"), interface);
    m_preferences.setBoolean(QStringLiteral("forwardEnabled"), forwarding);
    m_preferences.setText(QStringLiteral("forwardPort"), m_controls.forwardPort);
    setForwardStatus(forwarding ? UDPForwarder::onText(forwardPort) : UDPForwarder::offText());
    m_preferences.setText(QStringLiteral("call"), call);
    m_preferences.setText(QStringLiteral("port"), m_controls.port);

    const QString address = mode == UDPInput::kLocal       ? QStringLiteral("127.0.0.1")
                            : mode == UDPInput::kMulticast ? group
                                                           : QStringLiteral("0.0.0.0");
    showLocal(AppTexts::waitingForUDP(address, QString::number(*port)));
    m_mqtt.start(m_activeCall);
    m_lastStartSucceeded = true;
}

bool App::applySettings()
{
    start();
    return m_lastStartSucceeded;
}

void App::changeReplyMode(bool on)
{
    m_enableReply = on;
    m_preferences.setBoolean(QStringLiteral("enableReply"), on);
}

std::optional<QString> App::manualBand() const
{
    if (m_fallbackIndex > 0 && m_fallbackIndex < manualBandTitles().size())
        return manualBandTitles().at(m_fallbackIndex);
    return std::nullopt;
}

int App::reportAgeIndex() const
{
    return int(std::chrono::duration_cast<std::chrono::minutes>(m_store.remoteWindow()).count()) - 1;
}

void App::changeReportAge(int index)
{
    const int minutes = std::clamp(index, 0, 9) + 1;
    m_store.setRemoteWindow(seconds(60 * minutes));
    m_preferences.setInteger(QStringLiteral("remoteMinutes"), minutes);
    refresh();
}

void App::changeCallingFilter(int index)
{
    const CallingFilter filter = callingFilterFromRawValue(index).value_or(CallingFilter::all);
    m_store.setCallingFilter(filter);
    m_preferences.setInteger(QStringLiteral("callingFilter"), rawValue(filter));
    refresh();
}

void App::changeAlwaysShowDXCC(bool newCountry, bool newBand)
{
    m_store.setShowNewCountryWithoutRemote(newCountry);
    m_store.setShowNewBandWithoutRemote(newBand);
    m_preferences.setBoolean(QStringLiteral("alwaysShowNewCountry"), newCountry);
    m_preferences.setBoolean(QStringLiteral("alwaysShowNewBand"), newBand);
    refresh();
}

void App::changeNotify(bool newCountry, bool newBand)
{
    m_notifyNewCountry = newCountry;
    m_notifyNewBand = newBand;
    m_preferences.setBoolean(QStringLiteral("notifyNewCountry"), newCountry);
    m_preferences.setBoolean(QStringLiteral("notifyNewBand"), newBand);
}

void App::changeAlwaysShowPOTASOTA(bool show)
{
    m_store.setShowPOTASOTAWithoutRemote(show);
    m_preferences.setBoolean(QStringLiteral("alwaysShowPOTA"), show);
    refresh();
}

void App::changeSort(const std::optional<QString> &sortKey, bool ascending)
{
    const std::optional<MatchSort> sort = sortKey ? matchSortFromRawValue(*sortKey) : std::nullopt;
    if (sort && *sort != MatchSort::recent) {
        m_store.setSort(*sort);
        m_store.setAscending(ascending);
    } else {
        m_store.setSort(MatchSort::recent);
    }
    m_preferences.setText(QStringLiteral("sortColumn"), rawValue(m_store.sort()));
    m_preferences.setBoolean(QStringLiteral("sortAscending"), m_store.ascending());
    refresh();
}

void App::changeView(int index)
{
    m_view = tableViewFromRawValue(index).value_or(TableView::bothWays);
    m_preferences.setInteger(QStringLiteral("tableView"), rawValue(m_view));
    refresh();
}

void App::showLocal(const QString &de, const std::optional<QString> &en)
{
    showLocal(en ? Bilingual{de, *en} : Bilingual::fromGerman(de));
}

void App::showLocal(const Bilingual &text)
{
    m_local = text;
    emit statusChanged();
}

void App::setForwardStatus(const Bilingual &text)
{
    m_forward = text;
    emit statusChanged();
}

} // namespace quorvel
