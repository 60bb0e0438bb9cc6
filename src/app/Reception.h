#pragma once

#include "SessionBands.h"
#include "common/Clock.h"
#include "common/SystemError.h"
#include "common/UIStrings.h"
#include "udp/UDPDailyLog.h"
#include "udp/UDPForwarder.h"
#include "udp/UDPInput.h"
#include "wsjtx/UDPMessage.h"

#include <QObject>

#include <optional>

namespace quorvel {

class Preferences;
struct Stations;

// The reception from WSJT-X: the UDP input, the forwarder, the daily receive log and the
// datagram pipeline that files decodes, logged QSOs and band changes into the stations. Owns the
// reception status line (the local line) and the forwarding line. The windows read and change it
// through its named operations; App opens and closes it on every start. Main thread only.
class Reception final : public QObject {
    Q_OBJECT
public:
    static const QString kFallbackKey; // the manual band's title, "Band automatisch" for none

    Reception(Stations &stations, Preferences &preferences, const Clock &clock, QObject *parent = nullptr);

    // Opens the input (and the forwarder when a port is given); on a failure neither is left open.
    std::optional<SystemError> open(quint16 port, int mode, const QString &group, const QString &interface,
                                    std::optional<quint16> forwardPort);
    void close();
    bool listening() const { return m_udp.running(); }
    quint16 listeningPort() const { return m_udp.boundPort(); }
    // Datagrams read from the socket but not yet through the pipeline.
    qint64 backlogDatagrams() const { return m_udp.backlogDatagrams(); }
    // Forgets the sessions, the current band and the decode count of the previous run.
    void startRun();

    // Datagrams from the UDP input: forwarding first, then the pipeline.
    void receive(const QByteArray &datagram, const UDPPeer &peer);
    // The pipeline alone: every datagram, in arrival order.
    void readUDP(const QByteArray &datagram, const UDPPeer &peer);
    // Sends a datagram from the listening socket (a Reply to the instance a decode came from).
    std::optional<SystemError> send(const QByteArray &datagram, const UDPPeer &peer) { return m_udp.send(datagram, peer); }

    // The manual band: decodes count on it whatever WSJT-X's dial says; none follows Status.
    const std::optional<QString> &fallbackBand() const { return m_fallbackBand; }
    // Saves the choice and forgets every decode, since they were filed on the old band.
    void setFallbackBand(const std::optional<QString> &band);
    // The band the operator is on: the manual choice, or the latest Status of WSJT-X.
    const std::optional<QString> &currentBand() const { return m_currentBand; }
    qint64 totalDecodes() const { return m_total; }

    // The daily receive log: on or off, and its folder (kept when switched off).
    bool receiveLogEnabled() const { return m_log.enabled(); }
    bool receiveLogWriting() const { return m_log.writing(); }
    const QString &receiveLogFolder() const { return m_log.directory(); }
    void setReceiveLog(bool enabled, const QString &folder) { m_log.configure(enabled, folder); }
    // Returns when every record so far is on disk.
    void flushReceiveLog() { m_log.flush(); }

    // The local status line and the forwarding line, in both languages.
    const Bilingual &status() const { return m_status; }
    void showStatus(const Bilingual &text);
    const Bilingual &forwardStatus() const { return m_forwardStatus; }
    void setForwardStatus(const Bilingual &text);
    // The tick: warns on the status line when no decode came for a minute.
    void checkQuiet(Timestamp now);

signals:
    void statusChanged();
    void decodesChanged(); // decodes or logged QSOs were filed or dropped: the table is due
    void bandReset();      // the manual band changed and every decode went: refresh now
    void datagramRead();   // the pipeline finished with a datagram

private:
    // summary: where the receive-log summary grows, or null while the log is off.
    void statusMessage(const UDPMessage::Status &status, const QString &session, QString *summary);
    bool decodeMessage(const Decode &decode, const UDPPeer &peer, const QString &session, QString *summary);
    bool readLoggedADIF(const QString &text);
    void clearSession(const QString &session);
    void recordLog(const QByteArray &datagram, const UDPPeer &peer, const QString &summary, Timestamp received);

    Stations &m_stations;
    Preferences &m_preferences;
    const Clock &m_clock;
    UDPInput m_udp;
    UDPForwarder m_forwarder;
    UDPDailyLog m_log;

    std::optional<QString> m_fallbackBand;
    Bilingual m_status;
    Bilingual m_forwardStatus;

    // Per run: emptied by every start.
    SessionBands m_sessions;
    std::optional<QString> m_currentBand;
    QString m_currentMode;
    std::optional<Timestamp> m_lastDecode;
    qint64 m_total = 0;
};

} // namespace quorvel
