/*
 * Takes in the UDP datagrams of WSJT-X, hands them to the forwarder and files their content in the
 * stations object it is given: decodes, reply routes, history and logged QSOs. Each datagram goes
 * through receive and readUDP, which picks the handling by message type and ends in the receive
 * log. A decode takes its band from its session, so a status message with the frequency has to
 * come first unless a fallback band is set. Results are announced by signals and by the status
 * text.
 */
#include "Reception.h"

#include "AppTexts.h"
#include "SettingsControls.h"
#include "Stations.h"
#include "common/Preferences.h"
#include "dxcc/ADIFReader.h"
#include "dxcc/DXCCStore.h"
#include "radio/BandPlan.h"
#include "radio/MessageText.h"
#include "radio/TextRules.h"
#include "udp/ReceiveSummary.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/WireHeader.h"

#include <QPointer>

#include <cmath>

namespace quorvel {

const QString Reception::kFallbackKey = QStringLiteral("fallback");

namespace {

constexpr quint32 kHeartbeatType = 0;
// Decodes older than this, or further in the future than the tolerance, are only counted.
constexpr Milliseconds kDecodeLifetime = seconds(45);
constexpr Milliseconds kFutureTolerance = seconds(5);
constexpr Milliseconds kQuietWarningAfter = seconds(60);

} // namespace

Reception::Reception(Stations &stations, Preferences &preferences, const Clock &clock, QObject *parent)
    : QObject(parent),
      m_stations(stations),
      m_preferences(preferences),
      m_clock(clock),
      m_log(&preferences),
      m_status(AppTexts::waitingForReceptionData())
{
    const QString fallback = preferences.text(kFallbackKey).value_or(QString());
    // Index 0 is the title saved when no fallback band is chosen, and −1 means the saved text is
    // unknown; neither sets a band.
    if (manualBandTitles().indexOf(fallback) > 0)
        m_fallbackBand = fallback;
    m_currentBand = m_fallbackBand;

    // Guarded: a callback that outlives the reception does nothing.
    QPointer<Reception> self(this);
    m_log.onError = [self](const QString &) {
        if (self)
            self->showStatus(UDPDailyLog::writeErrorText());
    };
    m_udp.onData = [self](const QByteArray &datagram, const UDPPeer &peer) {
        if (self)
            self->receive(datagram, peer);
    };
}

std::optional<SystemError> Reception::open(quint16 port, int mode, const QString &group, const QString &interface,
                                           std::optional<quint16> forwardPort)
{
    std::optional<SystemError> failure;
    // The forwarder starts first, and the listening socket is not tried if that fails. If the
    // socket fails instead, the forwarder is stopped again, so a failed open leaves none running.
    if (forwardPort)
        failure = m_forwarder.start(*forwardPort);
    if (!failure)
        failure = m_udp.start(port, mode, group, interface);
    if (failure)
        m_forwarder.stop();
    return failure;
}

void Reception::close()
{
    m_udp.stop();
    m_forwarder.stop();
}

// Resets only what is tracked here about a run. The fallback band is a saved setting and stays,
// and the stations' data is not touched.
void Reception::startRun()
{
    m_sessions.clear();
    m_currentBand.reset();
    m_currentMode.clear();
    m_lastDecode.reset();
    m_total = 0;
}

void Reception::receive(const QByteArray &datagram, const UDPPeer &peer)
{
    // Forwarded before it is read, so a datagram that cannot be parsed here is still passed on. A
    // failed forward shows in its own status text and does not stop the reading.
    if (const auto failure = m_forwarder.send(datagram))
        setForwardStatus(UDPForwarder::failureText(*failure));
    readUDP(datagram, peer);
}

void Reception::readUDP(const QByteArray &datagram, const UDPPeer &peer)
{
    const Timestamp now = m_clock.now();
    // The summary is only built for the receive log, and only while it writes.
    QString summary;
    QString *logSummary = m_log.writing() ? &summary : nullptr;

    const auto header = WireHeader::read(datagram);
    if (!header) {
        if (logSummary)
            summary = ReceiveSummary::unparsed();
        recordLog(datagram, peer, summary, now);
        return;
    }
    // Made of the peer and the id in the header, so two instances that share one of them remain
    // separate sessions. Bands and reply routes are filed under it.
    const QString session = peer.identifier() + u'|' + header->id;
    if (logSummary)
        summary = ReceiveSummary::header(header->type, header->id);

    // Handled before the message is parsed, and without decodesChanged, since a heartbeat changes
    // nothing about the stations.
    if (header->type == kHeartbeatType) {
        // Answered from the listening socket; a failed send is not worth a status line.
        if (const auto answer = ReplyWire::heartbeat(datagram))
            m_udp.send(*answer, peer);
        recordLog(datagram, peer, summary, now);
        return;
    }

    const auto message = UDPMessage::read(datagram, now);
    if (!message) {
        showStatus(AppTexts::unreadablePacket());
        recordLog(datagram, peer, summary, now);
        return;
    }

    if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
        statusMessage(*status, session, logSummary);
    } else if (const auto *decode = std::get_if<Decode>(&message->content)) {
        // False means that nothing was filed, so the datagram is logged without the decodesChanged
        // below.
        if (!decodeMessage(*decode, peer, session, logSummary)) {
            recordLog(datagram, peer, summary, now);
            return;
        }
    } else if (const auto *logged = std::get_if<UDPMessage::LoggedQSO>(&message->content)) {
        // A frequency that belongs to no known band leaves the QSO unremembered, because QSOs are
        // filed by call and band.
        if (const auto b = band(logged->frequency))
            m_stations.rememberLoggedQSO(logged->call, *b, m_clock.now());
    } else if (const auto *adif = std::get_if<UDPMessage::LoggedADIF>(&message->content)) {
        if (!readLoggedADIF(adif->text)) {
            recordLog(datagram, peer, summary, now);
            return;
        }
    } else if (std::holds_alternative<UDPMessage::Clear>(message->content)) {
        // A window byte of 1: WSJT-X cleared only its receive-frequency window.
        const bool bandActivityCleared = !(datagram.size() > header->payloadOffset && datagram[header->payloadOffset] == 1);
        // A message without the window byte counts as a full clear as well.
        if (bandActivityCleared)
            clearSession(session);
    }

    emit decodesChanged();
    recordLog(datagram, peer, summary, now);
}

void Reception::statusMessage(const UDPMessage::Status &status, const QString &session, QString *summary)
{
    if (summary)
        *summary += ReceiveSummary::status(status.frequency, status.mode);
    const bool manual = m_fallbackBand.has_value();
    if (m_sessions.file(session, status.frequency, status.mode, manual))
        clearSession(session);
    // The fallback band wins over the reported frequency. Without one, a frequency of 0 keeps the
    // current band, while a frequency outside the known bands empties it.
    if (manual)
        m_currentBand = m_fallbackBand;
    else if (status.frequency != 0)
        m_currentBand = band(status.frequency);
    m_currentMode = status.mode;
}

// True means that the decode passed the age and band tests, even if it then files nothing because
// it has no sender or comes from our own call.
bool Reception::decodeMessage(const Decode &decode, const UDPPeer &peer, const QString &session, QString *summary)
{
    const Timestamp now = m_clock.now();
    const bool manual = m_fallbackBand.has_value();
    const std::optional<QString> decodeBand = manual ? m_fallbackBand : m_sessions.band(session);
    if (summary)
        *summary += ReceiveSummary::decode(decode, decodeBand);
    // Counted before the age test, so decodes that are dropped as too old still hold off the
    // warning of checkQuiet. The moment kept is that of arrival, not the decode's own time.
    ++m_total;
    m_lastDecode = now;

    // Both limits are inclusive. At 12:01:00 a decode of 12:00:15 or 12:01:05 is still taken, one
    // of 12:00:14 or 12:01:06 is not.
    if (now - decode.time() > kDecodeLifetime || decode.time() - now > kFutureTolerance)
        return false;
    if (!decodeBand) {
        showStatus(AppTexts::noFrequencyData());
        // Emitted here because the caller skips its own signal when this returns false.
        emit decodesChanged();
        return false;
    }

    const MessageAnalysis analysis = decode.analysis();
    const QString &activeCall = m_stations.activeCall;
    // Our own call is left out so that we are not filed as a station to work.
    if (analysis.sender && *analysis.sender != activeCall) {
        const Key key{*analysis.sender, *decodeBand, decode.mode()};
        MatchStore &store = m_stations.store;
        if (analysis.isPOTA)
            store.setPOTAHeard(key, decode.time());
        const auto stored = store.local().constFind(key);
        // Must be settled before setLocal writes under the same key; afterwards the stored time
        // could already be this decode's, and the iterator might no longer be valid. Equal times
        // do not count as newer.
        const bool isNewer = stored == store.local().cend() || stored->time < decode.time();
        const bool toMe = addressedToMe(decode.text(), activeCall);
        store.setLocal(key, Report{.time = decode.time(),
                                   .snr = decode.snr(),
                                   .isCQ = analysis.isCQ,
                                   .ending = analysis.ending,
                                   .addressedToMe = toMe,
                                   .isPOTA = analysis.isPOTA,
                                   .locator = analysis.locator,
                                   .isSOTA = analysis.isSOTA});
        m_stations.history.addReceived(key, decode.time(), decode.snr());
        m_stations.history.addMessage(key, decode.time(), decode.text());
        // A repeated or late decode still enters the history, but must neither move the QSO's
        // progress nor replace the route of a newer decode.
        if (isNewer) {
            // When the progress reports true, the station is remembered as logged without waiting
            // for a logging message from WSJT-X.
            if (m_stations.progress.observe(key, decode, toMe))
                m_stations.rememberLoggedQSO(*analysis.sender, *decodeBand, m_clock.now());
            // Without a reply packet the earlier route is removed too, so that callStation cannot
            // answer a message older than the station's latest.
            if (auto reply = decode.replyPacket())
                m_stations.routes.insert(key, DecodeRoute{std::move(*reply), peer, session, now});
            else
                m_stations.routes.remove(key);
        }
    }
    showStatus(AppTexts::reception(m_total, *decodeBand, decode.mode(), manual));
    return true;
}

bool Reception::readLoggedADIF(const QString &text)
{
    struct Logged {
        QString call;
        std::optional<QString> band;
        std::optional<QString> frequency;
    };
    // Records are gathered first and filed only once the whole text has been read, so a text that
    // fails halfway leaves no QSO behind.
    QList<Logged> records;
    const auto read = readADIFRecords(QStringView(text), [&records](const ADIFRecord &record) {
        if (auto call = record.value(u"CALL"))
            records.append({std::move(*call), record.value(u"BAND"), record.value(u"FREQ")});
    });
    if (!read)
        return false;

    for (const Logged &record : records) {
        // The BAND field is preferred; FREQ is used only when BAND is missing or unknown.
        if (const auto known = record.band ? DXCCStore::knownBand(*record.band) : std::nullopt) {
            m_stations.rememberLoggedQSO(record.call, *known, m_clock.now());
            continue;
        }
        const auto megahertz = record.frequency ? parseDecimal(*record.frequency) : std::nullopt;
        // FREQ is in megahertz: 14.074 becomes 14074000 Hz. Rounding matters because the product
        // may fall just below the whole number, and the bounds keep zero and negative values out
        // of the unsigned conversion.
        if (megahertz && *megahertz > 0 && *megahertz < 1000) {
            if (const auto b = band(quint64(std::llround(*megahertz * 1'000'000))))
                m_stations.rememberLoggedQSO(record.call, *b, m_clock.now());
        }
    }
    return true;
}

void Reception::clearSession(const QString &session)
{
    // The keys are gathered first because removing entries from the hash would upset the iteration
    // over it. Decode and route then go together, so no reply can be sent to a decode that was
    // cleared.
    QList<Key> cleared;
    for (auto it = m_stations.routes.cbegin(); it != m_stations.routes.cend(); ++it)
        if (it->session == session)
            cleared.append(it.key());
    for (const Key &key : cleared) {
        m_stations.store.removeLocal(key);
        m_stations.routes.remove(key);
    }
}

// What was filed so far carries the band that applied at the time, which the new choice may
// contradict, so decodes, routes, QSO progress and remembered QSOs start over.
void Reception::setFallbackBand(const std::optional<QString> &band)
{
    m_fallbackBand = band && manualBandTitles().indexOf(*band) > 0 ? band : std::nullopt;
    // No fallback is saved as the first title, which the constructor reads back as none.
    m_preferences.setText(kFallbackKey, m_fallbackBand.value_or(manualBandTitles().first()));
    m_currentBand = m_fallbackBand;
    m_stations.store.clearLocal();
    m_stations.store.clearPOTAHeard();
    m_stations.store.clearSOTAHeard();
    m_stations.logged.clear();
    m_stations.progress.reset();
    m_stations.routes.clear();
    emit bandReset();
}

void Reception::showStatus(const Bilingual &text)
{
    m_status = text;
    emit statusChanged();
}

void Reception::setForwardStatus(const Bilingual &text)
{
    m_forwardStatus = text;
    emit statusChanged();
}

// There is no warning before the first decode of a run, since no moment is known to count from.
// The seconds are cut off, not rounded: 75.9 s reads as 75. The text is set directly and not
// through showStatus, so that one call gives one signal, which is sent even when nothing changed.
void Reception::checkQuiet(Timestamp now)
{
    if (m_lastDecode && now - *m_lastDecode > kQuietWarningAfter)
        m_status = AppTexts::noDecodesFor(std::chrono::duration_cast<std::chrono::seconds>(now - *m_lastDecode).count());
    emit statusChanged();
}

void Reception::recordLog(const QByteArray &datagram, const UDPPeer &peer, const QString &summary, Timestamp received)
{
    // Every datagram ends here, whatever became of it.
    if (m_log.writing())
        m_log.record(datagram, peer.identifier(), summary, received);
    // Sent whether or not the log is writing, and after any decodesChanged of the same datagram.
    emit datagramRead();
}

} // namespace quorvel
