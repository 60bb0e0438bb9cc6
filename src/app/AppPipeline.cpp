// The datagram pipeline: every datagram the UDP input delivers, in arrival order.

#include "App.h"

#include "AppTexts.h"
#include "dxcc/ADIFReader.h"
#include "radio/BandPlan.h"
#include "radio/MessageText.h"
#include "radio/TextRules.h"
#include "udp/ReceiveSummary.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/WireHeader.h"

#include <cmath>

namespace quorvel {

namespace {

constexpr quint32 kHeartbeatType = 0;
// Decodes older than this, or further in the future than the tolerance, are only counted.
constexpr Milliseconds kDecodeLifetime = seconds(45);
constexpr Milliseconds kFutureTolerance = seconds(5);

} // namespace

// Forwarding comes first and does not depend on parsing, so a datagram this program cannot read is
// still passed on. A failed forward only changes the forward status; the datagram is read all the
// same.
void App::receive(const QByteArray &datagram, const UDPPeer &peer)
{
    if (const auto failure = m_forwarder.send(datagram))
        setForwardStatus(UDPForwarder::failureText(*failure));
    readUDP(datagram, peer);
}

void App::readUDP(const QByteArray &datagram, const UDPPeer &peer)
{
    const Timestamp now = m_clock.now();
    // The summary is only built for the receive log, and only while it writes.
    QString summary;
    // The null pointer is the switch: statusMessage and decodeMessage append to the summary only
    // when it is set.
    QString *logSummary = m_udpLog.writing() ? &summary : nullptr;

    const auto header = WireHeader::read(datagram);
    if (!header) {
        if (logSummary)
            summary = ReceiveSummary::unparsed();
        recordLog(datagram, peer, summary, now);
        return;
    }
    // The session joins the sender's address and the id from the header, so two instances behind
    // one address keep separate bands, modes and routes.
    const QString session = peer.identifier() + u'|' + header->id;
    if (logSummary)
        summary = ReceiveSummary::header(header->type, header->id);

    // Heartbeats leave here, before the full parse, and cause no refresh because they change no
    // station.
    if (header->type == kHeartbeatType) {
        // Answered from the listening socket; a failed send is not worth a status line.
        if (const auto answer = ReplyWire::heartbeat(datagram))
            m_udp.send(*answer, peer);
        recordLog(datagram, peer, summary, now);
        return;
    }

    const auto message = UDPMessage::read(datagram, now);
    if (!message) {
        showLocal(AppTexts::unreadablePacket());
        recordLog(datagram, peer, summary, now);
        return;
    }

    if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
        statusMessage(*status, session, logSummary);
    } else if (const auto *decode = std::get_if<Decode>(&message->content)) {
        // False means the decode was too old, too far ahead or had no known band. Nothing was
        // stored then, so the refresh request below is skipped.
        if (!decodeMessage(*decode, peer, session, logSummary)) {
            recordLog(datagram, peer, summary, now);
            return;
        }
    } else if (const auto *logged = std::get_if<UDPMessage::LoggedQSO>(&message->content)) {
        if (const auto b = band(logged->frequency))
            rememberLoggedQSO(logged->call, *b);
    } else if (const auto *adif = std::get_if<UDPMessage::LoggedADIF>(&message->content)) {
        if (!readLoggedADIF(adif->text)) {
            recordLog(datagram, peer, summary, now);
            return;
        }
    } else if (std::holds_alternative<UDPMessage::Clear>(message->content)) {
        // A window byte of 1: WSJT-X cleared only its receive-frequency window.
        const bool bandActivityCleared = !(datagram.size() > header->payloadOffset && datagram[header->payloadOffset] == 1);
        // The size test guards the index. A Clear without a window byte, or with any value other
        // than 1, removes everything this session decoded.
        if (bandActivityCleared)
            clearSource(session);
    }

    requestRefresh();
    recordLog(datagram, peer, summary, now);
}

// Compares the new band and mode with the stored ones before overwriting them, because a change
// must first clear the stations decoded under the old values.
void App::statusMessage(const UDPMessage::Status &status, const QString &session, QString *summary)
{
    if (summary)
        *summary += ReceiveSummary::status(status.frequency, status.mode);
    const std::optional<QString> manual = manualBand();
    // JTDX sends a dial frequency of 0 for a moment after it is asked to call a station: that
    // Status says nothing about the band, so the instance stays on the band it had. A real
    // frequency outside the band plan (a transverter) is a retune and leaves it without a band.
    const bool carriesFrequency = status.frequency != 0;
    const std::optional<QString> b = band(status.frequency);

    const auto storedBand = m_sourceBands.constFind(session);
    const std::optional<QString> previousBand =
        storedBand == m_sourceBands.cend() ? std::nullopt : std::optional<QString>(*storedBand);
    // Under a manual band the keys carry that band whatever the radio does, so a retune clears
    // nothing. Two frequencies in a row outside the band plan compare equal, as both have no band.
    const bool bandChanged = carriesFrequency && !manual && previousBand != b;
    const auto storedMode = m_sourceModes.constFind(session);
    // The first Status of a session counts as a mode change, so stations already routed to that
    // session are cleared.
    const bool modeChanged = storedMode == m_sourceModes.cend() || *storedMode != status.mode;
    if (bandChanged || modeChanged)
        clearSource(session);

    // The session's band is stored even while a manual band is set, so decodeMessage finds it at
    // once when the choice returns to automatic.
    if (carriesFrequency) {
        if (b)
            m_sourceBands.insert(session, *b);
        else
            m_sourceBands.remove(session);
    }
    m_sourceModes.insert(session, status.mode);
    if (manual || carriesFrequency)
        m_currentBand = manual ? manual : b;
    m_currentMode = status.mode;
}

// Turns one decode into a local report, history entries and a reply route, all under one key of
// call, band and mode. A manual band goes before the session's own band.
bool App::decodeMessage(const Decode &decode, const UDPPeer &peer, const QString &session, QString *summary)
{
    const Timestamp now = m_clock.now();
    const std::optional<QString> manual = manualBand();
    std::optional<QString> decodeBand = manual;
    if (!decodeBand) {
        const auto stored = m_sourceBands.constFind(session);
        if (stored != m_sourceBands.cend())
            decodeBand = *stored;
    }
    if (summary)
        *summary += ReceiveSummary::decode(decode, decodeBand);
    // Counted before the age check, and m_lastDecode takes the arrival time: even stale decodes
    // show that reception works and hold back the warning in refresh.
    ++m_total;
    m_lastDecode = now;

    // Both limits are inclusive: a decode 45 s old or 5 s ahead is kept, one 46 s old or 6 s ahead
    // is dropped.
    if (now - decode.time() > kDecodeLifetime || decode.time() - now > kFutureTolerance)
        return false;
    if (!decodeBand) {
        showLocal(AppTexts::noFrequencyData());
        requestRefresh();
        return false;
    }

    const MessageAnalysis analysis = decode.analysis();
    // Decodes of our own call are counted and shown in the status line, but never become a
    // station.
    if (analysis.sender && *analysis.sender != m_activeCall) {
        const Key key{*analysis.sender, *decodeBand, decode.mode()};
        if (analysis.isPOTA)
            m_store.setPOTAHeard(key, decode.time());
        const auto stored = m_store.local().constFind(key);
        // Must be worked out before setLocal, which would put this decode's time in the store.
        // With a stored time of 12:00:30, a decode from 12:00:15 or a repeat from 12:00:30 is not
        // newer and leaves QSO progress and route alone.
        const bool isNewer = stored == m_store.local().cend() || stored->time < decode.time();
        const bool toMe = addressedToMe(decode.text(), m_activeCall);
        m_store.setLocal(key, Report{.time = decode.time(),
                                     .snr = decode.snr(),
                                     .isCQ = analysis.isCQ,
                                     .ending = analysis.ending,
                                     .addressedToMe = toMe,
                                     .isPOTA = analysis.isPOTA,
                                     .locator = analysis.locator,
                                     .isSOTA = analysis.isSOTA});
        m_history.addReceived(key, decode.time(), decode.snr());
        m_history.addMessage(key, decode.time(), decode.text());
        if (isNewer) {
            if (m_receivedQSOProgress.observe(key, decode, toMe))
                rememberLoggedQSO(*analysis.sender, *decodeBand);
            // When the newest decode yields no reply packet, the old route goes too; otherwise a
            // call would answer a message that is no longer the latest.
            if (auto reply = decode.replyPacket())
                m_routes.insert(key, DecodeRoute{std::move(*reply), peer, session, now});
            else
                m_routes.remove(key);
        }
    }
    showLocal(AppTexts::reception(m_total, *decodeBand, decode.mode(), manual.has_value()));
    return true;
}

bool App::readLoggedADIF(const QString &text)
{
    struct Logged {
        QString call;
        std::optional<QString> band;
        std::optional<QString> frequency;
    };
    // Records are collected first and remembered only after the whole text was read, so a text
    // that fails halfway leaves no partial result.
    QList<Logged> records;
    const auto read = readADIFRecords(QStringView(text), [&records](const ADIFRecord &record) {
        if (auto call = record.value(u"CALL"))
            records.append({std::move(*call), record.value(u"BAND"), record.value(u"FREQ")});
    });
    if (!read)
        return false;

    for (const Logged &record : records) {
        // A recognised BAND wins; a missing or unknown one falls through to FREQ.
        if (const auto known = record.band ? DXCCStore::knownBand(*record.band) : std::nullopt) {
            rememberLoggedQSO(record.call, *known);
            continue;
        }
        const auto megahertz = record.frequency ? parseDecimal(*record.frequency) : std::nullopt;
        // FREQ is taken as megahertz: 14.074 becomes 14,074,000 Hz. The range check comes before
        // the conversion to an unsigned integer, and rounding avoids losing a hertz to a fraction
        // just below the whole number.
        if (megahertz && *megahertz > 0 && *megahertz < 1000) {
            if (const auto b = band(quint64(std::llround(*megahertz * 1'000'000))))
                rememberLoggedQSO(record.call, *b);
        }
    }
    return true;
}

void App::clearSource(const QString &session)
{
    // The routes tell which stations belong to a session. Keys are gathered first because removing
    // from m_routes inside the loop would invalidate the iterator.
    QList<Key> cleared;
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it)
        if (it->session == session)
            cleared.append(it.key());
    for (const Key &key : cleared) {
        m_store.removeLocal(key);
        m_routes.remove(key);
    }
}

void App::changeFallback(int index)
{
    // Index 0 is the automatic entry, and any index outside the menu falls back to it.
    m_fallbackIndex = index > 0 && index < manualBandTitles().size() ? index : 0;
    m_preferences.setText(QStringLiteral("fallback"), manualBandTitles().at(m_fallbackIndex));
    m_currentBand = manualBand();
    // Stored keys contain the band chosen before, so everything filed under them is dropped before
    // the table is rebuilt.
    m_store.clearLocal();
    m_store.clearPOTAHeard();
    m_store.clearSOTAHeard();
    m_loggedQSOs.clear();
    m_receivedQSOProgress.reset();
    m_routes.clear();
    refresh();
}

void App::rememberLoggedQSO(const QString &call, const QString &band)
{
    // The qualifier is needed: inside the class the plain name would find this method, not the
    // free function.
    quorvel::rememberLoggedQSO(call, band, m_clock.now(), m_activeCall, m_dailyWorked, m_store, m_loggedQSOs);
}

void App::recordLog(const QByteArray &datagram, const UDPPeer &peer, const QString &summary, Timestamp received)
{
    // Every datagram ends here, whatever became of it.
    if (m_udpLog.writing())
        m_udpLog.record(datagram, peer.identifier(), summary, received);
    emit datagramRead();
}

} // namespace quorvel
