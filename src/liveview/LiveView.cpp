/*
 * Turns stored preferences into a running or stopped server and a bilingual status line. Settings
 * enter through configure(), which checks them, stores them and then calls start() or stop(); a
 * start from stored settings takes the same path. start() gets the token before it listens, and
 * url() later reads that token back from the preferences. Each change of state sets m_status first
 * and then emits changed(), so a receiver reads the new text.
 */
#include "LiveView.h"

#include "LiveSnapshotJson.h"
#include "common/Preferences.h"

#include <QNetworkInterface>

namespace quorvel {

const QString LiveView::kEnabledKey = QStringLiteral("liveViewEnabled");
const QString LiveView::kAddressKey = QStringLiteral("liveViewAddress");
const QString LiveView::kPortKey = QStringLiteral("liveViewPort");
const QString LiveView::kTokenKey = QStringLiteral("liveViewToken");

namespace {

Bilingual offText()
{
    return {QStringLiteral("Live-Ansicht aus."), QStringLiteral("Live view off.")};
}

} // namespace

LiveView::LiveView(Preferences &preferences, LiveViewServer::Limits limits, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_server(limits), m_status(offText())
{
}

bool LiveView::enabled() const
{
    return m_preferences.boolean(kEnabledKey);
}

QString LiveView::address() const
{
    return m_preferences.text(kAddressKey).value_or(QStringLiteral("127.0.0.1"));
}

quint16 LiveView::port() const
{
    // The range is checked on the wide integer, before narrowing: 65537 cast straight to quint16
    // would become 1, whereas here it gives kDefaultPort, as do 0 and negative values.
    const qint64 stored = m_preferences.integer(kPortKey);
    return stored > 0 && stored <= 65535 ? quint16(stored) : kDefaultPort;
}

void LiveView::configure(bool enabled, const QString &address, quint16 port)
{
    const QString trimmedAddress = address.trimmed();
    const auto endpoint = LiveAccess::parseEndpoint(
        (trimmedAddress.contains(u':') ? u'[' + trimmedAddress + u']' : trimmedAddress) + u':' + QString::number(port));
    if (!endpoint || port == 0) {
        // stop() writes the plain off text, so the refusal is set after it and announced by a
        // second signal.
        stop();
        m_status = {QStringLiteral("Live-Ansicht: bitte eine IP-Adresse und einen Port (1–65535) eingeben."),
                    QStringLiteral("Live view: please enter an IP address and a port (1–65535).")};
        emit changed();
        return;
    }
    {
        // Stored before the server starts, so the switch stays on even when listening fails.
        const Preferences::Batch batch(m_preferences);
        m_preferences.setBoolean(kEnabledKey, enabled);
        m_preferences.setText(kAddressKey, trimmedAddress);
        m_preferences.setInteger(kPortKey, port);
    }
    if (enabled)
        start(*endpoint);
    else
        stop();
}

void LiveView::startFromSettings()
{
    if (!enabled())
        return;
    configure(true, address(), port());
}

bool LiveView::start(const LiveAccess::Endpoint &endpoint)
{
    const QString token = tokenFor(endpoint.address);
    const bool listening = m_server.listen(endpoint, token);
    // url() is empty until the server listens, so this text can only be built after listen()
    // succeeded.
    if (listening)
        m_status = {QStringLiteral("Live-Ansicht: ") + url(), QStringLiteral("Live view: ") + url()};
    else
        m_status = {QStringLiteral("Live-Ansicht kann nicht starten: ") + m_server.errorString(),
                    QStringLiteral("Live view cannot start: ") + m_server.errorString()};
    emit changed();
    return listening;
}

void LiveView::stop()
{
    m_server.close();
    m_status = offText();
    emit changed();
}

QString LiveView::url() const
{
    if (!m_server.isListening())
        return QString();
    const LiveAccess::Endpoint bound = m_server.endpoint();
    const QString token = LiveAccess::needsToken(bound.address) ? m_preferences.text(kTokenKey).value_or(QString()) : QString();
    return LiveAccess::url(LiveAccess::shownAddress(bound, QNetworkInterface::allAddresses()), bound.port, token);
}

void LiveView::publish(const LiveSnapshot &snapshot)
{
    if (m_server.isListening())
        m_server.publish(liveSnapshotJson(snapshot));
}

QString LiveView::tokenFor(const QHostAddress &address)
{
    if (!LiveAccess::needsToken(address))
        return QString();
    QString token = m_preferences.text(kTokenKey).value_or(QString());
    // A token too short to be safe (typed in by hand) is replaced.
    if (token.size() < 22) {
        // Stored at once, because url() reads the token from the preferences and later starts
        // reuse it. A stored token of 21 characters is replaced, one of 22 is kept.
        token = LiveAccess::newToken();
        m_preferences.setText(kTokenKey, token);
    }
    return token;
}

} // namespace quorvel
