#pragma once

#include "radio/MessageText.h"
#include "radio/Time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// One fresh FT8/FT4 decode as carried by a WSJT-X Decode message, with the Reply datagram that
// asks the decoding instance to call the station. A decode read from a datagram keeps that
// datagram (shared, not copied) and builds its Reply and client id from it only when asked:
// most decodes are never answered.
class Decode final {
public:
    Decode(Timestamp time, int snr, QString mode, QString text,
           std::optional<QByteArray> replyPacket = std::nullopt, QString clientID = {})
        : m_time(time), m_snr(snr), m_mode(std::move(mode)), m_text(std::move(text)), m_clientID(std::move(clientID))
    {
        setReplyPacket(std::move(replyPacket));
    }

    // A decode read from datagram, whose header id stands at idOffset with idLength bytes.
    static Decode fromDatagram(Timestamp time, int snr, QString mode, QString text, const QByteArray &datagram,
                               qsizetype idOffset, qsizetype idLength);

    Timestamp time() const { return m_time; }
    int snr() const { return m_snr; }        // dB
    const QString &mode() const { return m_mode; } // "FT8" or "FT4"
    const QString &text() const { return m_text; } // exactly as decoded, not trimmed

    // The Reply datagram; none when the decode cannot be answered (see ReplyWire::reply).
    std::optional<QByteArray> replyPacket() const;
    void setReplyPacket(std::optional<QByteArray> packet);
    QString clientID() const;
    void setClientID(QString id);

    // The derived properties of the text; analysis() computes them all at once.
    MessageAnalysis analysis() const { return analyseMessage(m_text); }
    bool isCQ() const { return analysis().isCQ; }
    std::optional<QString> cqQualifier() const { return analysis().cqQualifier; }
    bool isPOTA() const { return analysis().isPOTA; }
    bool isSOTA() const { return analysis().isSOTA; }
    QString ending() const { return analysis().ending; }
    std::optional<Maidenhead> locator() const { return analysis().locator; }

private:
    Timestamp m_time;
    int m_snr;
    QString m_mode;
    QString m_text;
    QString m_clientID;
    // What m_bytes holds: nothing, the Reply itself, or the received datagram it is built from.
    enum class Bytes : quint8 { None, Reply, Datagram };
    QByteArray m_bytes;
    Bytes m_holds = Bytes::None;
    bool m_idFromDatagram = false; // m_clientID is still to be decoded from the datagram
    qsizetype m_idOffset = 0;
    qsizetype m_idLength = 0;
};

} // namespace quorvel
